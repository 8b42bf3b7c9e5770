// long_turn_game.cpp: the real game on the desktop device, started as the game starts, with
// level 1 dealt and its board arranged for the longest losing turn: four lines of eight blocks
// (a row, a column and both diagonals) cross at the empty cell (5, 5), so a tap there removes
// four lines of nine, one animation after another, and then slides the lost panel in.
//
// It reports on standard output, one line each: "ready" once the board is on screen, "tap"
// when it takes the pen-down, "turn over" when that handler has returned and "resume" when it
// takes a second start's request.
#include <cstdio>
#include <initializer_list>

#include "interface/game_flow.h"
#include "platform/link/link.h"
#include "rules/cell_drawing.h"
#include "rules/rules.h"
#include "shell/shell.h"

// The desktop device's own steps around the program's run (platform/desktop/desktop.h, which
// needs SDL's headers).
void DesktopKeyLink();
void DesktopCloseWindow();

namespace {

constexpr int32_t CENTRE = 5;

void Report(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void ArrangeLongestTurn() {
    for (int32_t& cell : board) {
        cell = CELL_EMPTY;
    }
    const int32_t directions[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (const auto& direction : directions) {
        for (int32_t step = 1; step <= 4; ++step) {
            for (int32_t sign : {-1, 1}) {
                int32_t col = CENTRE + sign * step * direction[0];
                int32_t row = CENTRE + sign * step * direction[1];
                board[col * BOARD_SIZE + row] = CELL_BLOCK;
            }
        }
    }
    for (int32_t col = 0; col < BOARD_SIZE; ++col) {
        for (int32_t row = 0; row < BOARD_SIZE; ++row) {
            DrawCell(col, row);
            if (board[col * BOARD_SIZE + row] == CELL_BLOCK) {
                DrawBlock(col, row);
            }
        }
    }
}

} // namespace

int main() {
    DesktopKeyLink();
    int32_t code = 0;
    if (StartInstance(&PROGRAM_MODULE, SW_SHOWNORMAL)) {
        StartGame();
        ArrangeLongestTurn();
        Report("ready");
        AcceleratorHandle accelerators = LoadAccelerators(&PROGRAM_MODULE, ACCELERATORS_MAIN);
        Message message{};
        while (GetMessage(&message, nullptr, 0, 0) != 0) {
            bool tap = message.message == WM_LBUTTONDOWN;
            if (tap || message.message == WM_RESUME) {
                Report(tap ? "tap" : "resume");
            }
            if (TranslateAccelerator(message.window, accelerators, &message) == 0) {
                TranslateMessage(&message);
                DispatchMessage(&message);
            }
            if (tap) {
                Report("turn over");
            }
        }
        code = static_cast<int32_t>(message.wParam);
    }
    LinkShutdown();
    DesktopCloseWindow();
    return code;
}
