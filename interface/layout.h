// layout.h: where everything lies on the 240 x 320 screen, and the sprites that stay bound for the
// whole run.
#pragma once

#include <cstdint>

#include "images/images.h"
#include "platform/platform.h"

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

// Bound once by ComposeScreen and kept: all plain images, so their pixels stay valid for the run.
extern Sprite blockSprite;    // 137
extern Sprite appearFrames;   // 168
extern Sprite removalFrames;  // 169
extern Sprite digitSprite;    // 170
extern Sprite obstacleSprite; // 171
extern Sprite tileSprite;     // 136
