// screenshots.cpp: plays a short seeded game on the headless device and writes what the display
// shows at four moments (start-up, a game under way, a panel, the idle screen) as PNG pictures
// at twice the size, each device pixel a 2 x 2 square.
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/display.h"
#include "interface/controls.h"
#include "interface/game_flow.h"
#include "platform/headless.h"
#include "rules/rules.h"
#include "shell/shell.h"

namespace {

constexpr int32_t SCALE = 2;
constexpr uint32_t SEED = 2026;
constexpr int32_t TURNS = 9;

bool WritePng(const std::string& path, const uint8_t* frame) {
    const int32_t width = SCREEN_WIDTH * SCALE;
    const int32_t height = SCREEN_HEIGHT * SCALE;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* pixel = frame + ((y / SCALE) * SCREEN_WIDTH + x / SCALE) * 2;
            const uint32_t value = pixel[0] | pixel[1] << 8;
            const uint32_t red = (value >> 11) & 0x1F;
            const uint32_t green = (value >> 5) & 0x3F;
            const uint32_t blue = value & 0x1F;
            uint8_t* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            // Each channel's bits repeated into its low bits, so full white stays white.
            out[0] = static_cast<uint8_t>(red << 3 | red >> 2);
            out[1] = static_cast<uint8_t>(green << 2 | green >> 4);
            out[2] = static_cast<uint8_t>(blue << 3 | blue >> 2);
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::fprintf(stderr, "screenshots: cannot encode %s\n", path.c_str());
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
        png_write_row(png, &rgb[static_cast<size_t>(y) * width * 3]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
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
