// cell_drawing.h: the three cell drawings the rules ask for. Declared here so that the rules need
// nothing of the screen; the board view defines them, and rule tests supply recording fakes.
#pragma once

#include <cstdint>

// Each draws one cell and presents before it returns.
void DrawBlock(int32_t col, int32_t row);      // the block, on a cell that holds one
void DrawCell(int32_t col, int32_t row);       // the cell's ground only
void AnimateRemoval(int32_t col, int32_t row); // the removal animation
