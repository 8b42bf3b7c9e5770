// board_view.h: turns one board cell into pixels: its ground, its block and the two animations.
#pragma once

#include <cstdint>

// DrawCell, DrawBlock and AnimateRemoval, which the rules call, are declared there.
#include "rules/cell_drawing.h"

// Plays the appearing strip on the cell, then lays the block on it (when it holds one).
void AnimateAppear(int32_t col, int32_t row);

// What a cell shows now, as the board view last drew it: the board itself may already hold
// something else (a removed line is empty at once; a lost game's board is cleared unseen).
enum ShownCell : uint8_t { SHOWN_GROUND, SHOWN_OBSTACLE, SHOWN_BLOCK, SHOWN_REMOVED };
ShownCell CellShown(int32_t col, int32_t row);
// One more whenever a cell was drawn, so a reader can tell that the board may show another
// position without looking at every cell.
uint32_t ShownVersion();

// Draws packed picture `id` (the start-up or the idle picture) over the board. While it stays
// there no cell of the board is on screen, until a cell is drawn again.
void DrawBoardPicture(uint16_t id);
// True while the board shows one of those pictures rather than its cells.
bool BoardShowsPicture();
