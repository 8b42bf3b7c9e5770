// layout.h: where everything lies on the 240 x 320 screen, and the sprites that stay bound for the
// whole run.
#pragma once

#include <cstdint>

#include "images/images.h"
#include "platform/platform.h"

// The game's pictures, by resource id. Packed ones are unpacked right before their one use.
constexpr uint16_t IMAGE_TILE = 136;
constexpr uint16_t IMAGE_BLOCK = 137;
constexpr uint16_t IMAGE_CONTROL_PANEL = 138; // packed
constexpr uint16_t IMAGE_START_STOP_UP = 141;
constexpr uint16_t IMAGE_START_STOP_DOWN = 143;
constexpr uint16_t IMAGE_HELP_UP = 144;
constexpr uint16_t IMAGE_HELP_DOWN = 145;
constexpr uint16_t IMAGE_ABOUT_UP = 146;
constexpr uint16_t IMAGE_ABOUT_DOWN = 148;
constexpr uint16_t IMAGE_LEVEL_LABEL = 149;
constexpr uint16_t IMAGE_SCORE_LABEL = 150;
constexpr uint16_t IMAGE_COUNTER_BOX = 151;
constexpr uint16_t IMAGE_MINIMIZE_UP = 152;
constexpr uint16_t IMAGE_MINIMIZE_DOWN = 153;
constexpr uint16_t IMAGE_CLOSE_UP = 154;
constexpr uint16_t IMAGE_CLOSE_DOWN = 155;
constexpr uint16_t IMAGE_RULES_PANEL = 156;     // packed
constexpr uint16_t IMAGE_ABOUT_PANEL = 157;     // packed
constexpr uint16_t IMAGE_LOST_PANEL = 158;      // packed
constexpr uint16_t IMAGE_NEW_LEVEL_PANEL = 159; // packed
constexpr uint16_t IMAGE_EXIT_PANEL = 160;      // packed
constexpr uint16_t IMAGE_STOP_PANEL = 161;      // packed
constexpr uint16_t IMAGE_TITLE_LABEL = 162;
constexpr uint16_t IMAGE_STARTUP_PICTURE = 167; // packed
constexpr uint16_t IMAGE_APPEAR_STRIP = 168;
constexpr uint16_t IMAGE_REMOVAL_STRIP = 169;
constexpr uint16_t IMAGE_DIGITS = 170;
constexpr uint16_t IMAGE_OBSTACLE = 171;
constexpr uint16_t IMAGE_IDLE_PICTURE = 172; // packed

// The counters' digit glyphs: 0 to 9, then the blank, one above the other in image 170.
constexpr int32_t GLYPH_WIDTH = 14;
constexpr int32_t GLYPH_HEIGHT = 24;
constexpr int32_t GLYPH_COUNT = 11;

// Top-left corners of the pictures.
struct ScreenPlace {
    int32_t x;
    int32_t y;
};
constexpr ScreenPlace BOARD_PLACE = {0, 0};
constexpr ScreenPlace PICTURE_PLACE = {10, 10}; // start-up and idle picture, over the board
constexpr ScreenPlace CONTROL_PANEL_PLACE = {0, 240};
constexpr ScreenPlace START_STOP_PLACE = {5, 245};
constexpr ScreenPlace HELP_PLACE = {5, 270};
constexpr ScreenPlace ABOUT_PLACE = {5, 295};
constexpr ScreenPlace LEVEL_LABEL_PLACE = {110, 244};
constexpr ScreenPlace SCORE_LABEL_PLACE = {175, 244};
constexpr ScreenPlace LEVEL_BOX_PLACE = {110, 266};
constexpr ScreenPlace SCORE_BOX_PLACE = {175, 266};
constexpr ScreenPlace LEVEL_DIGITS_PLACE = {112, 268}; // two pixels into its box
constexpr ScreenPlace SCORE_DIGITS_PLACE = {177, 268};
constexpr ScreenPlace TITLE_LABEL_PLACE = {110, 297};
constexpr ScreenPlace MINIMIZE_PLACE = {182, 295};
constexpr ScreenPlace CLOSE_PLACE = {211, 295};

// Hit rectangles; each button's is exactly the area of its image, and the right column and the
// bottom row lie outside (PointInRect).
constexpr Rect BOARD_HIT = {0, 0, 240, 240};
constexpr Rect START_STOP_HIT = {5, 245, 105, 269};
constexpr Rect HELP_HIT = {5, 270, 105, 294};
constexpr Rect ABOUT_HIT = {5, 295, 105, 319};
constexpr Rect MINIMIZE_HIT = {182, 295, 206, 319};
constexpr Rect CLOSE_HIT = {211, 295, 235, 319};

// The hot rectangles of the message panels at their resting place, each over the button or mark
// drawn in the panel's picture. The two questions (exit, stop) share their "Yes" and "No".
constexpr Rect QUESTION_YES = {34, 191, 103, 215};
constexpr Rect QUESTION_NO = {142, 191, 211, 215};
constexpr Rect CLOSE_MARK = {180, 220, 230, 240}; // the X of the rules and about panels
constexpr Rect LOST_OK = {79, 200, 146, 225};
constexpr Rect NEW_LEVEL_OK = {83, 194, 149, 215};

// Bound once by ComposeScreen and kept: all plain images, so their pixels stay valid for the run.
extern Sprite blockSprite;    // 137
extern Sprite appearFrames;   // 168
extern Sprite removalFrames;  // 169
extern Sprite digitSprite;    // 170
extern Sprite obstacleSprite; // 171
extern Sprite tileSprite;     // 136
