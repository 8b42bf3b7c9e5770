// compose.cpp: the start-up screen, composed in the back buffer so that it reaches the display
// with one present.
#include "interface/compose.h"

#include "display/display.h"
#include "images/images.h"
#include "interface/board_view.h"
#include "rules/rules.h"
#include "shell/app_state.h"

namespace {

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
    DrawBoardPicture(IMAGE_STARTUP_PICTURE);
}
