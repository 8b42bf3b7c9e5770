// screenshots.cpp: plays a short seeded game on the headless device and writes what the display
// shows at four moments (start-up, a game under way, a panel, the idle screen) as PNG pictures
// at twice the size, each device pixel a 2 x 2 square.
#include <cstdio>
#include <string>

#include "display/display.h"
#include "interface/controls.h"
#include "interface/game_flow.h"
#include "platform/headless.h"
#include "rules/rules.h"
#include "shell/shell.h"
#include "tools/frame_png/frame_png.h"

namespace {

constexpr int32_t SCALE = 2;
constexpr uint32_t SEED = 2026;
constexpr int32_t TURNS = 9;

bool WritePng(const std::string& path, const uint8_t* frame) {
    if (!WriteFramePicture(path, frame, SCALE)) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

void Tap(int32_t x, int32_t y) {
    HeadlessPenDown(x, y);
    HeadlessPump();
    HeadlessPenUp(x, y);
    HeadlessPump();
}

// A cell a player would choose: its block completes no line, wins nothing yet and makes the
// largest group grow. Tried on the board itself and taken back at once.
bool ChooseCell(int32_t* col, int32_t* row) {
    const int32_t before = LargestGroup();
    for (int32_t c = 0; c < BOARD_SIZE; ++c) {
        for (int32_t r = 0; r < BOARD_SIZE; ++r) {
            int32_t& cell = board[c * BOARD_SIZE + r];
            if (cell != CELL_EMPTY) {
                continue;
            }
            cell = CELL_BLOCK;
            const bool good =
                FindLine(c, r) <= LINE_LENGTH && AllConnected() == 0 && LargestGroup() > before;
            cell = CELL_EMPTY;
            if (good) {
                *col = c;
                *row = r;
                return true;
            }
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "docs/screenshots";
    HeadlessReset();
    if (!StartInstance(&PROGRAM_MODULE, SW_SHOW)) {
        std::fprintf(stderr, "screenshots: the program did not start\n");
        return 1;
    }
    HeadlessPump();
    bool written = WritePng(folder + "/startup.png", HeadlessDisplayMemory());

    SeedRandom(SEED);
    Tap(55, 257); // Start/Stop
    for (int32_t turn = 0; turn < TURNS; ++turn) {
        int32_t col = 0;
        int32_t row = 0;
        if (!ChooseCell(&col, &row)) {
            break;
        }
        Tap(col * CELL_SIZE + CELL_SIZE / 2, row * CELL_SIZE + CELL_SIZE / 2);
    }
    written = WritePng(folder + "/game.png", HeadlessDisplayMemory()) && written;

    Tap(55, 282); // Help
    written = WritePng(folder + "/panel.png", HeadlessDisplayMemory()) && written;
    Tap(205, 230); // the rules panel's X

    Tap(55, 257); // Start/Stop while the game runs: the stop question
    Tap(68, 203); // "Yes"
    written = WritePng(folder + "/idle.png", HeadlessDisplayMemory()) && written;

    if (!written || uiState.panelOpen || gameState.running) {
        std::fprintf(stderr, "screenshots: the pictures could not all be made\n");
        return 1;
    }
    std::printf("screenshots: written to %s\n", folder.c_str());
    return 0;
}
