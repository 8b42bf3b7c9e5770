// line_rule_test.cpp: cell tests, run measuring and the removal of lines around a placed block.
#include <ostream>

#include <gtest/gtest.h>

#include "rules/rules.h"
#include "tests/rules/recording.h"

namespace {

// Tests the line rules from the bottom up: single cells, then the run through a cell, then a whole
// placement with its removals. A test loads a picture into the global board, calls one rule
// function, and compares the return value and the globals it leaves, such as runRecord, drawEvents
// and linesFound. Each picture string is a row and each character a column, while the board is
// indexed as col * BOARD_SIZE + row. Because all this state is global, both fixtures reset it
// before and after every test.
class LineRule : public ::testing::Test {
  protected:
    void SetUp() override { ResetRules(); }
    // GoogleTest also calls this after a failed ASSERT has ended the test body, so the reset does
    // not depend on the body reaching its end.
    void TearDown() override { ResetRules(); }
};

TEST_F(LineRule, CellIsOffTheBoardIsNeverTrue) {
    // Every entry holds a block, so an unguarded read anywhere would answer 1.
    std::fill(std::begin(board), std::end(board), CELL_BLOCK);
    // The one entry that differs, at (11, 11), shows that the value is compared as well as the
    // range.
    board[BOARD_SIZE * BOARD_SIZE - 1] = CELL_OBSTACLE;
    struct Case {
        int32_t col, row, value, expected;
    };
    // Some of these positions still give an index inside the array: (3, 12) gives 3 * 12 + 12 =
    // 48, which is cell (4, 0), and (4, -1) gives 47, which is (3, 11). Checking only the final
    // index would therefore answer 1 for both.
    const Case cases[] = {
        {-1, 0, CELL_BLOCK, 0},  {0, -1, CELL_BLOCK, 0},     {12, 0, CELL_BLOCK, 0},
        {0, 12, CELL_BLOCK, 0},  {3, 12, CELL_BLOCK, 0},     {4, -1, CELL_BLOCK, 0},
        {-1, 12, CELL_BLOCK, 0}, {12, 11, CELL_BLOCK, 0},    {0, 0, CELL_BLOCK, 1},
        {11, 11, CELL_BLOCK, 0}, {11, 11, CELL_OBSTACLE, 1}, {11, 10, CELL_BLOCK, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CellIs(c.col, c.row, c.value), c.expected)
            << "(" << c.col << ", " << c.row << ") value " << c.value;
    }
}

// A block at the centre of four lines of five, one in each direction.
const BoardPicture CROSSING = {
    "............", "............", "............", "...#.#.#....", "....###.....", "...##.##....",
    "....###.....", "...#.#.#....", "............", "............", "............", "............",
};

TEST_F(LineRule, MeasureRunDescribesTheRunFromItsFirstCell) {
    SetBoard(CROSSING);
    // The picture leaves the centre empty, so it is filled here to complete all four lines.
    board[5 * BOARD_SIZE + 5] = CELL_BLOCK;
    struct Case {
        const char* name;
        int32_t dcol, drow;
        RunRecord expected; // stepRow, stepCol, lastRow, firstRow, lastCol, firstCol
    };
    // The recorded step is the opposite of the direction passed in, because it leads from the
    // first cell to the last. For "rising", (-1, 1) is passed, and the record starts at column 3,
    // row 7 and steps by column +1, row -1 to column 7, row 3.
    const Case cases[] = {
        {"row", -1, 0, {0, 1, 5, 5, 7, 3}},
        {"column", 0, -1, {1, 0, 7, 3, 5, 5}},
        {"rising", -1, 1, {-1, 1, 3, 7, 7, 3}},
        {"falling", -1, -1, {1, 1, 7, 3, 7, 3}},
    };
    for (const Case& c : cases) {
        // Cleared for each direction so that values left by the previous one cannot satisfy the
        // checks.
        runRecord = {};
        // The result is one more than the number of cells: 6 for a run of five. PlaceAndResolve,
        // tested further down, returns 5 for such a line.
        EXPECT_EQ(MeasureRun(5, 5, c.dcol, c.drow), 6) << c.name;
        const RunRecord& r = runRecord;
        const RunRecord& e = c.expected;
        EXPECT_EQ(r.stepRow, e.stepRow) << c.name;
        EXPECT_EQ(r.stepCol, e.stepCol) << c.name;
        EXPECT_EQ(r.lastRow, e.lastRow) << c.name;
        EXPECT_EQ(r.firstRow, e.firstRow) << c.name;
        EXPECT_EQ(r.lastCol, e.lastCol) << c.name;
        EXPECT_EQ(r.firstCol, e.firstCol) << c.name;
    }
    // FindLine stops at the first direction in order, the row.
    runRecord = {};
    EXPECT_EQ(FindLine(5, 5), 6);
    EXPECT_EQ(runRecord.stepCol, 1);
    EXPECT_EQ(runRecord.stepRow, 0);
}

TEST_F(LineRule, ShortRunsMeasureNothingAndLeaveTheRecord) {
    // Four in a row, four in a column; the diagonals hold only the centre.
    SetBoard({
        "............",
        "............",
        "............",
        "............",
        "....#.......",
        ".####.......",
        "....#.......",
        "....#.......",
        "............",
        "............",
        "............",
        "............",
    });
    // Six distinct values that no real run on this board would produce, so any write to a checked
    // field shows up.
    const RunRecord sentinel{11, 22, 33, 44, 55, 66};
    runRecord = sentinel;
    EXPECT_EQ(MeasureRun(4, 5, -1, 0), 0);
    EXPECT_EQ(MeasureRun(4, 5, 0, -1), 0);
    // Finding no line gives 1 here, not 0, although MeasureRun gives 0 for a short run. A caller
    // must not treat every nonzero result as a line.
    EXPECT_EQ(FindLine(4, 5), 1);
    EXPECT_EQ(runRecord.stepRow, sentinel.stepRow);
    EXPECT_EQ(runRecord.firstCol, sentinel.firstCol);
    EXPECT_EQ(runRecord.lastRow, sentinel.lastRow);
}

// Cell i of a line is the first cell plus i steps; a rising line has stepRow -1.
struct Line {
    int32_t firstCol, firstRow, stepCol, stepRow, length;
};

struct PlaceCase {
    const char* name;
    BoardPicture before;
    int32_t col, row;
    // Cells removed, added up line by line, so the placed block counts once for each line through
    // it. Four crossing lines of five give 20, although only 17 different cells are emptied.
    int32_t expected;
    std::vector<Line> lines; // in the order they must be removed
};

// The lines of a case are listed in search order: row, column, rising diagonal, falling diagonal.
// In the wrap case, the placed block makes column 3 hold rows 8 to 11, entries 44 to 47 of the
// board, and column 4 continues at 48 and 49. That is six blocks side by side in memory but only
// four in a line, so nothing may go.
const PlaceCase PLACE_CASES[] = {
    {"four in a row and the fifth",
     {"............", "............", "............", "............", "............",
      "..####......", "............", "............", "............", "............",
      "............", "............"},
     6,
     5,
     5,
     {{2, 5, 1, 0, 5}}},
    {"four bounded by an obstacle and the edge",
     {"###.X##.....", "............", "............", "............", "............",
      "............", "............", "............", "............", "............",
      "............", "............"},
     3,
     0,
     0,
     {}},
    {"no wrap from the bottom of one column to the top of the next",
     {"....#.......", "....#.......", "............", "............", "............",
      "............", "............", "............", "............", "...#........",
      "...#........", "...#........"},
     3,
     8,
     0,
     {}},
    {"row of six",
     {"............", "............", "............", "............", "............",
      "............", "............", "............", "............", "............",
      "............", "#####......."},
     5,
     11,
     6,
     {{0, 11, 1, 0, 6}}},
    {"gap between two runs of four",
     {"............", "............", "............", "####.####...", "............",
      "............", "............", "............", "............", "............",
      "............", "............"},
     4,
     3,
     9,
     {{0, 3, 1, 0, 9}}},
    {"row and column crossing in the corner",
     {".####.......", "#...........", "#...........", "#...........", "#...........",
      "............", "............", "............", "............", "............",
      "............", "............"},
     0,
     0,
     10,
     {{0, 0, 1, 0, 5}, {0, 0, 0, 1, 5}}},
    {"column of five and falling diagonal of six, with bystanders",
     {"..........##", ".#...#......", "..#..#......", "...#.#......", "....##......",
      "......X.....", "......#.....", "............", "#...........", "............",
      "............", "...........#"},
     5,
     5,
     11,
     {{5, 1, 0, 1, 5}, {1, 1, 1, 1, 6}}},
    {"four crossing lines",
     {"............", "............", "............", "...#.#.#....", "....###.....",
      "...##.##....", "....###.....", "...#.#.#....", "............", "............",
      "............", "............"},
     5,
     5,
     20,
     {{3, 5, 1, 0, 5}, {5, 3, 0, 1, 5}, {3, 7, 1, -1, 5}, {3, 3, 1, 1, 5}}},
};

// Names each case in test listings and failures.
void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

class PlaceAndResolveCases : public ::testing::TestWithParam<PlaceCase> {
  protected:
    void SetUp() override { ResetRules(); }
    void TearDown() override { ResetRules(); }
};

TEST_P(PlaceAndResolveCases, RemovesEveryLineInOrderAndNothingElse) {
    const PlaceCase& c = GetParam();
    SetBoard(c.before);
    auto expectedBoard = BoardCopy();
    // With no line the placed block stays on the board; otherwise the loop below empties its cell
    // again.
    expectedBoard[c.col * BOARD_SIZE + c.row] = CELL_BLOCK;
    std::vector<DrawEvent> expectedEvents;
    for (const Line& line : c.lines) {
        // The placed block is drawn again before each line is removed and is expected to be on the
        // board each time, even though the previous line has just emptied its cell. Without any
        // line, no drawing at all is expected.
        expectedEvents.push_back({DRAW_BLOCK, c.col, c.row, CELL_BLOCK, 1});
        for (int32_t i = 0; i < line.length; ++i) {
            const int32_t col = line.firstCol + i * line.stepCol;
            const int32_t row = line.firstRow + i * line.stepRow;
            // Each cell is reported while it still holds its block.
            expectedEvents.push_back({ANIMATE_REMOVAL, col, row, CELL_BLOCK, 1});
            // Emptied in the expected board only; a cell shared by two lines is simply emptied
            // twice.
            expectedBoard[col * BOARD_SIZE + row] = CELL_EMPTY;
        }
    }

    EXPECT_EQ(PlaceAndResolve(CELL_BLOCK, c.col, c.row), c.expected);
    EXPECT_EQ(drawEvents, expectedEvents);
    EXPECT_EQ(BoardCopy(), expectedBoard);
    // One less than the line length of five, and the same whether no line or four lines are found.
    EXPECT_EQ(passCount, 4);
    EXPECT_EQ(linesFound, static_cast<int32_t>(c.lines.size()));
}

INSTANTIATE_TEST_SUITE_P(Boards, PlaceAndResolveCases, ::testing::ValuesIn(PLACE_CASES));

TEST_F(LineRule, RemovalIsAnimatedOnlyWhenBothFlagsAreSet) {
    struct Case {
        uint8_t animate;
        int32_t enabled;
        DrawKind expected;
    };
    // Either flag at 0 replaces the animation with a plain cell redraw; the count and order of
    // events stay the same.
    const Case cases[] = {
        {1, 1, ANIMATE_REMOVAL},
        {0, 1, DRAW_CELL},
        {1, 0, DRAW_CELL},
        {0, 0, DRAW_CELL},
    };
    for (const Case& c : cases) {
        // The six events expected below are for one placement, so nothing recorded for the
        // previous case may remain.
        ResetRules();
        SetBoard(PLACE_CASES[0].before);
        animateRemoval = c.animate;
        ANIMATIONS_ENABLED = c.enabled;
        EXPECT_EQ(PlaceAndResolve(CELL_BLOCK, 6, 5), 5);
        // One draw of the placed block and five removed cells. The assertion also protects the
        // indexed read that follows.
        ASSERT_EQ(drawEvents.size(), 6u);
        EXPECT_EQ(drawEvents[0].kind, DRAW_BLOCK);
        for (size_t i = 1; i < drawEvents.size(); ++i) {
            EXPECT_EQ(drawEvents[i].kind, c.expected)
                << "animateRemoval " << int{c.animate} << ", ANIMATIONS_ENABLED " << c.enabled;
        }
    }
}

TEST_F(LineRule, LineLengthIsReadAtEveryPlacement) {
    SetBoard({
        "............",
        "............",
        "............",
        "............",
        "............",
        "...###......",
        "............",
        "............",
        "............",
        "............",
        "............",
        "............",
    });
    // The placed block makes a run of four, columns 3 to 6, which is one short of a line.
    EXPECT_EQ(PlaceAndResolve(CELL_BLOCK, 6, 5), 0);
    // Nothing was removed, so the block is still there; it is taken away to repeat the same move
    // under the new length.
    board[6 * BOARD_SIZE + 5] = CELL_EMPTY;
    LINE_LENGTH = 4;
    EXPECT_EQ(PlaceAndResolve(CELL_BLOCK, 6, 5), 4);
    // Follows the line length: 3 for a length of four, where the cases above expect 4 for five.
    EXPECT_EQ(passCount, 3);
    EXPECT_EQ(CellIs(3, 5, CELL_EMPTY), 1);
}

} // namespace
