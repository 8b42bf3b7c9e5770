// board_view.cpp: draws single board cells and presents after each, so a redrawn board builds up
// on screen one cell at a time.
#include "interface/board_view.h"

#include "display/display.h"
#include "images/images.h"
#include "interface/layout.h"
#include "rules/rules.h"
#include "shell/app_state.h"

namespace {

// What each cell shows, column by column as the board; only for describing the screen.
ShownCell shownCells[BOARD_SIZE * BOARD_SIZE];
uint32_t shownVersion = 0;
bool pictureShown = false;

void NoteShown(int32_t col, int32_t row, ShownCell shown) {
    if (col >= 0 && col < BOARD_SIZE && row >= 0 && row < BOARD_SIZE) {
        shownCells[col * BOARD_SIZE + row] = shown;
        ++shownVersion;
        pictureShown = false;
    }
}

int32_t CellValue(int32_t col, int32_t row) {
    return board[col * BOARD_SIZE + row];
}

// The cell pitch comes from the tile, whichever image is drawn on the cell.
int32_t CellLeft(int32_t col) {
    return BOARD_PLACE.x + col * tileSprite.width;
}
int32_t CellTop(int32_t row) {
    return BOARD_PLACE.y + row * tileSprite.height;
}

// The tile gives the cell pitch: without a tile no cell has a place, and nothing is drawn.
bool CellsHavePlaces() {
    return SpriteCovers(tileSprite, 1, 1);
}

// Each frame is composed on the clean tile; a partial frame at the strip's end is dropped. A
// strip without width has no frames, and a tile smaller than a frame cannot be its ground.
void PlayCellStrip(int32_t col, int32_t row, const Sprite& strip) {
    if (strip.width <= 0 || !SpriteCovers(tileSprite, strip.width, strip.width)) {
        return;
    }
    const int32_t frames = strip.height / strip.width;
    PlayStrip(appState.surface, CellLeft(col), CellTop(row), strip.pixels, tileSprite.pixels,
              strip.width, strip.width, frames);
}

} // namespace

void DrawCell(int32_t col, int32_t row) {
    if (!CellsHavePlaces()) {
        return;
    }
    const bool obstacle = CellValue(col, row) == CELL_OBSTACLE;
    const Sprite& ground = obstacle ? obstacleSprite : tileSprite;
    NoteShown(col, row, obstacle ? SHOWN_OBSTACLE : SHOWN_GROUND);
    DrawSprite(appState.surface, CellLeft(col), CellTop(row), ground.pixels, ground.width,
               ground.height);
    Present(appState.surface);
}

void DrawBlock(int32_t col, int32_t row) {
    if (CellValue(col, row) != CELL_BLOCK || !CellsHavePlaces()) {
        return;
    }
    // Laid over whatever the cell shows, one pixel in from its top-left corner.
    NoteShown(col, row, SHOWN_BLOCK);
    DrawSprite(appState.surface, CellLeft(col) + 1, CellTop(row) + 1, blockSprite.pixels,
               blockSprite.width, blockSprite.height);
    Present(appState.surface);
}

void AnimateAppear(int32_t col, int32_t row) {
    PlayCellStrip(col, row, appearFrames);
    DrawBlock(col, row);
}

// No redraw follows: the blue ball of the last frame stays until the board is redrawn.
void AnimateRemoval(int32_t col, int32_t row) {
    PlayCellStrip(col, row, removalFrames);
    NoteShown(col, row, SHOWN_REMOVED);
}

void DrawBoardPicture(uint16_t id) {
    Sprite picture{};
    LoadPackedSprite(appState.instance, id, &picture);
    DrawSprite(appState.surface, PICTURE_PLACE.x, PICTURE_PLACE.y, picture.pixels, picture.width,
               picture.height);
    // A picture without pixels leaves the grid in sight.
    pictureShown = picture.width > 0 && picture.height > 0;
}

bool BoardShowsPicture() {
    return pictureShown;
}

uint32_t ShownVersion() {
    return shownVersion;
}

ShownCell CellShown(int32_t col, int32_t row) {
    return shownCells[col * BOARD_SIZE + row];
}
