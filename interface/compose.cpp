// compose.cpp: the start-up screen, composed in the back buffer so that it reaches the display
// with one present.
#include "interface/compose.h"

#include "display/display.h"
#include "images/images.h"
#include "rules/rules.h"
#include "shell/app_state.h"

namespace {

// The pictures the first screen is made of, and the board's own sprites.
constexpr uint16_t IMAGE_TILE = 136;
constexpr uint16_t IMAGE_BLOCK = 137;
constexpr uint16_t IMAGE_CONTROL_PANEL = 138; // packed
constexpr uint16_t IMAGE_START_STOP_UP = 141;
constexpr uint16_t IMAGE_HELP_UP = 144;
constexpr uint16_t IMAGE_ABOUT_UP = 146;
constexpr uint16_t IMAGE_LEVEL_LABEL = 149;
constexpr uint16_t IMAGE_SCORE_LABEL = 150;
constexpr uint16_t IMAGE_COUNTER_BOX = 151;
constexpr uint16_t IMAGE_MINIMIZE_UP = 152;
constexpr uint16_t IMAGE_CLOSE_UP = 154;
constexpr uint16_t IMAGE_TITLE_LABEL = 162;
constexpr uint16_t IMAGE_STARTUP_PICTURE = 167; // packed
constexpr uint16_t IMAGE_APPEAR_STRIP = 168;
constexpr uint16_t IMAGE_REMOVAL_STRIP = 169;
constexpr uint16_t IMAGE_DIGITS = 170;
constexpr uint16_t IMAGE_OBSTACLE = 171;

void DrawImage(const Sprite& sprite, ScreenPlace place) {
    DrawSprite(appState.surface, place.x, place.y, sprite.pixels, sprite.width, sprite.height);
}

// Plain images are bound right before they are drawn; binding one copies nothing.
void DrawPlainImage(uint16_t id, ScreenPlace place) {
    Sprite sprite{};
    LoadSprite(appState.instance, id, &sprite);
    DrawImage(sprite, place);
}

// A packed image is only valid until the next one is unpacked, so it is drawn at once.
void DrawPackedImage(uint16_t id, ScreenPlace place) {
    Sprite sprite{};
    LoadPackedSprite(appState.instance, id, &sprite);
    DrawImage(sprite, place);
}

} // namespace

void ComposeScreen() {
    const InstanceHandle instance = appState.instance;
    LoadSprite(instance, IMAGE_BLOCK, &blockSprite);
    LoadSprite(instance, IMAGE_APPEAR_STRIP, &appearFrames);
    LoadSprite(instance, IMAGE_REMOVAL_STRIP, &removalFrames);
    LoadSprite(instance, IMAGE_DIGITS, &digitSprite);
    LoadSprite(instance, IMAGE_OBSTACLE, &obstacleSprite);

    DrawPackedImage(IMAGE_CONTROL_PANEL, CONTROL_PANEL_PLACE);

    DrawPlainImage(IMAGE_START_STOP_UP, START_STOP_PLACE);
    DrawPlainImage(IMAGE_HELP_UP, HELP_PLACE);
    DrawPlainImage(IMAGE_ABOUT_UP, ABOUT_PLACE);

    DrawPlainImage(IMAGE_LEVEL_LABEL, LEVEL_LABEL_PLACE);
    DrawPlainImage(IMAGE_SCORE_LABEL, SCORE_LABEL_PLACE);

    // No digits yet: the counters show only when a game starts.
    DrawPlainImage(IMAGE_COUNTER_BOX, LEVEL_BOX_PLACE);
    DrawPlainImage(IMAGE_COUNTER_BOX, SCORE_BOX_PLACE);

    DrawPlainImage(IMAGE_MINIMIZE_UP, MINIMIZE_PLACE);
    DrawPlainImage(IMAGE_CLOSE_UP, CLOSE_PLACE);

    DrawPlainImage(IMAGE_TITLE_LABEL, TITLE_LABEL_PLACE);

    LoadSprite(instance, IMAGE_TILE, &tileSprite);
    for (int32_t row = 0; row < BOARD_SIZE; ++row) {
        for (int32_t col = 0; col < BOARD_SIZE; ++col) {
            DrawImage(tileSprite, {BOARD_PLACE.x + col * tileSprite.width,
                                   BOARD_PLACE.y + row * tileSprite.height});
        }
    }

    // Over the middle of the board, leaving a band of the grid along every edge.
    DrawPackedImage(IMAGE_STARTUP_PICTURE, PICTURE_PLACE);
}
