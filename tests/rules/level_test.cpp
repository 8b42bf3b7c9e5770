// level_test.cpp: level generation from scripted draws: draw counts, obstacles, blocks, drawing.
#include <algorithm>

#include <gtest/gtest.h>

#include "rules/rules.h"
#include "tests/rules/recording.h"

namespace {

class Level : public ::testing::Test {
  protected:
    void SetUp() override { ResetRules(); }
    void TearDown() override { ResetRules(); }
};

// A draw that gives coordinate k (0..11) for an obstacle.
int32_t DrawFor(int32_t k) {
    return 2731 * k;
}

int32_t CountCells(int32_t value) {
    return static_cast<int32_t>(std::count(std::begin(board), std::end(board), value));
}

// The redraw that ends every generation: ground then block, cell by cell in index order.
std::vector<DrawEvent> Redraw() {
    std::vector<DrawEvent> events;
    for (int32_t col = 0; col < BOARD_SIZE; ++col) {
        for (int32_t row = 0; row < BOARD_SIZE; ++row) {
            const int32_t value = board[col * BOARD_SIZE + row];
            events.push_back({DRAW_CELL, col, row, value, animateRemoval});
            events.push_back({DRAW_BLOCK, col, row, value, animateRemoval});
        }
    }
    return events;
}

TEST_F(Level, MakesTwoDrawsPerObstacleAndOnePerCell) {
    for (const int32_t level : {1, 2, 3, 10, 50, 400}) {
        ResetRules();
        GenerateLevel(level);
        EXPECT_EQ(drawsTaken, static_cast<uint32_t>(2 * (level - 1) + 144)) << "level " << level;
        // Every draw past the script is 0, so all obstacles fall on (0, 0).
        EXPECT_EQ(CountCells(CELL_OBSTACLE), level > 1 ? 1 : 0) << "level " << level;
    }
}

TEST_F(Level, ObstacleCoordinateIsTwelveTimesTheDrawOverItsRangeKeptOnTheBoard) {
    for (int32_t draw = 0; draw <= 32767; ++draw) {
        ResetRules();
        scriptedDraws = {draw, draw};
        GenerateLevel(2);
        // Exact in integers; the single draw 32767 would give 12 and is kept to the last cell.
        const int32_t k = std::min(12 * draw / 32767, BOARD_SIZE - 1);
        ASSERT_EQ(board[k * BOARD_SIZE + k], CELL_OBSTACLE) << "draw " << draw;
        ASSERT_EQ(CountCells(CELL_OBSTACLE), 1) << "draw " << draw;
    }
    // The first draw is the column, the second the row.
    ResetRules();
    scriptedDraws = {DrawFor(3), DrawFor(7)};
    GenerateLevel(2);
    EXPECT_EQ(board[3 * BOARD_SIZE + 7], CELL_OBSTACLE);
}

TEST_F(Level, ObstaclesOnTheSameCellLeaveOne) {
    scriptedDraws = {DrawFor(4), DrawFor(6), DrawFor(4), DrawFor(6)};
    GenerateLevel(3);
    EXPECT_EQ(CountCells(CELL_OBSTACLE), 1);
    EXPECT_EQ(board[4 * BOARD_SIZE + 6], CELL_OBSTACLE);
}

TEST_F(Level, ObstaclesKeepFallingOnAFullBoardAndTakeNoBlocks) {
    for (int32_t col = 0; col < BOARD_SIZE; ++col) {
        for (int32_t row = 0; row < BOARD_SIZE; ++row) {
            scriptedDraws.push_back(DrawFor(col));
            scriptedDraws.push_back(DrawFor(row));
        }
    }
    const int32_t level = 200;
    scriptedDraws.resize(2 * (level - 1), DrawFor(5));
    scriptedDraws.resize(scriptedDraws.size() + 144, 32767);
    animateRemoval = 0;
    GenerateLevel(level);
    EXPECT_EQ(drawsTaken, static_cast<uint32_t>(2 * (level - 1) + 144));
    EXPECT_EQ(CountCells(CELL_OBSTACLE), 144);
    EXPECT_EQ(animateRemoval, 0) << "no block was placed";
}

TEST_F(Level, BlockThreshold) {
    struct Case {
        int32_t draw;
        int32_t level;
        int32_t expected; // what cell (0, 0) holds afterwards
    };
    const Case cases[] = {
        {0, 1, CELL_EMPTY},     {21844, 1, CELL_EMPTY},    {21845, 1, CELL_BLOCK},
        {32767, 1, CELL_BLOCK}, {32767, 2, CELL_OBSTACLE}, {21845, 2, CELL_OBSTACLE},
    };
    for (const Case& c : cases) {
        ResetRules();
        // At level 2 the obstacle draws (0 and 0) put the obstacle on (0, 0) first.
        scriptedDraws.assign(2 * (c.level - 1), 0);
        scriptedDraws.push_back(c.draw);
        GenerateLevel(c.level);
        EXPECT_EQ(board[0], c.expected) << "draw " << c.draw << " level " << c.level;
        EXPECT_EQ(CountCells(CELL_BLOCK), c.expected == CELL_BLOCK ? 1 : 0);
    }
}

TEST_F(Level, AnimateRemovalIsKeptWhenNoBlockIsPlacedAndOneOtherwise) {
    for (const uint8_t before : {uint8_t{0}, uint8_t{1}, uint8_t{7}}) {
        ResetRules();
        animateRemoval = before;
        scriptedDraws.assign(144, 21844);
        GenerateLevel(1);
        EXPECT_EQ(animateRemoval, before);

        ResetRules();
        animateRemoval = before;
        scriptedDraws.assign(144, 0);
        scriptedDraws[77] = 30000;
        GenerateLevel(1);
        EXPECT_EQ(animateRemoval, 1);
    }
}

TEST_F(Level, RunsArePlainlyRemovedAtOnceAndTheBoardIsRedrawnCellByCell) {
    // The first six cells of column 0 draw blocks; the fifth completes a column of five, and
    // the sixth starts afresh on the emptied column. (1, 3) holds an obstacle from level 2.
    scriptedDraws = {DrawFor(1), DrawFor(3)};
    for (int32_t row = 0; row < 6; ++row) {
        scriptedDraws.push_back(30000);
    }
    scriptedDraws.resize(2 + 12, 0);
    scriptedDraws.push_back(0);
    scriptedDraws.push_back(0);
    scriptedDraws.push_back(0);
    scriptedDraws.push_back(32767); // (1, 3): the obstacle takes no block
    animateRemoval = 1;
    GenerateLevel(2);

    std::vector<DrawEvent> expected = {{DRAW_BLOCK, 0, 4, CELL_BLOCK, 0}};
    for (int32_t row = 0; row < 5; ++row) {
        expected.push_back({DRAW_CELL, 0, row, CELL_BLOCK, 0});
    }
    for (const DrawEvent& event : Redraw()) {
        expected.push_back(event);
    }
    EXPECT_EQ(drawEvents, expected);
    for (int32_t row = 0; row < 5; ++row) {
        EXPECT_EQ(board[row], CELL_EMPTY) << "row " << row;
    }
    EXPECT_EQ(board[5], CELL_BLOCK);
    EXPECT_EQ(board[1 * BOARD_SIZE + 3], CELL_OBSTACLE);
    EXPECT_EQ(CountCells(CELL_BLOCK), 1);
    EXPECT_EQ(CountCells(CELL_OBSTACLE), 1);
    EXPECT_EQ(animateRemoval, 1);
}

TEST_F(Level, StartsFromAnEmptyBoard) {
    std::fill(std::begin(board), std::end(board), CELL_BLOCK);
    GenerateLevel(1);
    EXPECT_EQ(CountCells(CELL_EMPTY), 144);
    EXPECT_EQ(drawEvents, Redraw());
}

} // namespace
