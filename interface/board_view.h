// board_view.h: turns one board cell into pixels: its ground, its block and the two animations.
#pragma once

#include <cstdint>

// DrawCell, DrawBlock and AnimateRemoval, which the rules call, are declared there.
#include "rules/cell_drawing.h"

// Plays the appearing strip on the cell, then lays the block on it (when it holds one).
void AnimateAppear(int32_t col, int32_t row);
