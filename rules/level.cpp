// level.cpp: deals a level's obstacles and blocks from the random draws and draws the new board.
#include <cstring>

#include "platform/platform.h"
#include "rules/cell_drawing.h"
#include "rules/rules.h"

namespace {

// A free cell gets a block when its draw is above this: 10923 of the 32768 draws.
constexpr int32_t BLOCK_THRESHOLD = 21844;

// The float whose bits these are. A copy rather than std::bit_cast, which the browser build's
// standard library (Emscripten 3.1.6) lacks.
float FloatFromBits(uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Turns a draw 0..32767 into a column or row the way the game always has, in single precision:
// the result is floor(12 * draw / 32767), which is 12 for the single draw 32767.
int32_t ObstacleCoordinate(int32_t draw) {
    const float scale = FloatFromBits(0x38000100u);  // nearest float to 1 / 32767
    const float factor = FloatFromBits(0xC1400000u); // -12.0
    const float scaled = static_cast<float>(draw) * scale;
    const float product = scaled * factor;
    const int32_t coordinate = -static_cast<int32_t>(product);
    // 12 names no cell; such an obstacle goes to the last column or row instead.
    return coordinate > BOARD_SIZE - 1 ? BOARD_SIZE - 1 : coordinate;
}

} // namespace

void GenerateLevel(int32_t level) {
    for (int32_t& cell : board) {
        cell = CELL_EMPTY;
    }

    // An obstacle may fall where one already stands, so a level can hold fewer than level - 1.
    for (int32_t i = 1; i < level; ++i) {
        const int32_t colDraw = RandomDraw();
        const int32_t rowDraw = RandomDraw();
        const int32_t col = ObstacleCoordinate(colDraw);
        const int32_t row = ObstacleCoordinate(rowDraw);
        board[col * BOARD_SIZE + row] = CELL_OBSTACLE;
    }

    // Every cell uses up one draw, whatever it holds, so a level always costs the same draws.
    // A block that completes a run takes the run off at once, shown without animation.
    for (int32_t col = 0; col < BOARD_SIZE; ++col) {
        for (int32_t row = 0; row < BOARD_SIZE; ++row) {
            const int32_t draw = RandomDraw();
            if (draw > BLOCK_THRESHOLD && board[col * BOARD_SIZE + row] == CELL_EMPTY) {
                animateRemoval = 0;
                PlaceAndResolve(CELL_BLOCK, col, row);
                animateRemoval = 1;
            }
        }
    }

    for (int32_t col = 0; col < BOARD_SIZE; ++col) {
        for (int32_t row = 0; row < BOARD_SIZE; ++row) {
            DrawCell(col, row);
            DrawBlock(col, row);
        }
    }
}
