// game_flow.cpp: the pen dispatchers; the game does not answer the pen yet.
#include "interface/game_flow.h"

void OnPenDown(int32_t, int32_t) {}
void OnPenUp(int32_t, int32_t) {}
