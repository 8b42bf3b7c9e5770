// generated_levels_test.cpp: levels dealt by the real generator over many seeds never hold a line.
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/platform.h"
#include "rules/cell_drawing.h"
#include "rules/rules.h"

// Generation draws every cell; these tests look only at the board.
void DrawBlock(int32_t, int32_t) {}
void DrawCell(int32_t, int32_t) {}
void AnimateRemoval(int32_t, int32_t) {}

namespace {

// The longest straight run of blocks anywhere on the board, walking each direction from every
// cell that starts one.
int32_t LongestRun() {
    const int32_t steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    auto isBlock = [](int32_t col, int32_t row) {
        return col >= 0 && col < BOARD_SIZE && row >= 0 && row < BOARD_SIZE &&
               board[col * BOARD_SIZE + row] == CELL_BLOCK;
    };
    int32_t longest = 0;
    for (int32_t col = 0; col < BOARD_SIZE; ++col) {
        for (int32_t row = 0; row < BOARD_SIZE; ++row) {
            for (const auto& step : steps) {
                int32_t length = 0;
                while (isBlock(col + length * step[0], row + length * step[1])) {
                    ++length;
                }
                longest = std::max(longest, length);
            }
        }
    }
    return longest;
}

TEST(GeneratedLevels, NeverHoldARunOfFiveAndReplayFromTheSeed) {
    const int32_t levels[] = {1, 2, 3, 5, 8, 13, 21, 40, 80};
    int32_t blocksSeen = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        for (const int32_t level : levels) {
            HeadlessReset();
            SeedRandom(seed);
            GenerateLevel(level);
            ASSERT_EQ(HeadlessRandomDraws(), static_cast<uint32_t>(2 * (level - 1) + 144))
                << "seed " << seed << " level " << level;
            ASSERT_LT(LongestRun(), LINE_LENGTH) << "seed " << seed << " level " << level;
            int32_t obstacles = 0;
            for (const int32_t cell : board) {
                ASSERT_TRUE(cell == CELL_EMPTY || cell == CELL_BLOCK || cell == CELL_OBSTACLE);
                obstacles += cell == CELL_OBSTACLE ? 1 : 0;
                blocksSeen += cell == CELL_BLOCK ? 1 : 0;
            }
            ASSERT_LE(obstacles, level - 1);

            const std::vector<int32_t> first(std::begin(board), std::end(board));
            HeadlessReset();
            SeedRandom(seed);
            GenerateLevel(level);
            ASSERT_EQ(std::vector<int32_t>(std::begin(board), std::end(board)), first)
                << "seed " << seed << " level " << level;
        }
    }
    // About a third of the free cells get a block; a generator stuck low would pass the rest.
    EXPECT_GT(blocksSeen, 300 * 9 * 30);
}

} // namespace
