// game_flow.h: the pen dispatchers the window procedure calls, the turn and the game flow.
#pragma once

#include <cstdint>

// The game's program-wide record; all zero when the program starts.
struct GameState {
    int32_t level;       // 0 before the first game and after a stopped one
    int32_t bankedScore; // points banked by the levels won in this game
    int32_t shownScore;  // what the score counter shows: banked plus the largest group
    bool running;        // board taps count only while a game runs
};

extern GameState gameState;

// Pen position in screen pixels (unsigned 16-bit values widened to int32).
void OnPenDown(int32_t x, int32_t y);
void OnPenUp(int32_t x, int32_t y);

// 1 when (x, y) lies on the board (and plays the tapped cell while a game runs), 0 otherwise.
int32_t TapBoard(int32_t x, int32_t y);
// The turn for an empty cell; does nothing on a block or an obstacle.
void PlayTurn(int32_t col, int32_t row);
// The Start/Stop release: starts a game, or asks before stopping the running one.
void ReleaseStartStop();
void StartGame();

// Pending actions, run at a pen-up with no panel open; each returns at once unless its own
// pending flag is set.
void StartNextLevel();
void FinishExit();
void FinishStop();
void FinishGameOver();
