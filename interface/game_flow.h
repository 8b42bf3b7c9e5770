// game_flow.h: the pen dispatchers the window procedure calls, and the turn and game flow.
#pragma once

#include <cstdint>

// Pen position in screen pixels (unsigned 16-bit values widened to int32).
void OnPenDown(int32_t x, int32_t y);
void OnPenUp(int32_t x, int32_t y);
