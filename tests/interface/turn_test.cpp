// turn_test.cpp: games played through the pen on the headless device: the deal, taps on the
// board, the score, a level won and a game lost.
#include <gtest/gtest.h>

#include <algorithm>

#include "display/display.h"
#include "interface/controls.h"
#include "interface/game_flow.h"
#include "platform/headless.h"
#include "rules/rules.h"
#include "tests/interface/game_driver.h"

namespace {

// Gtest runs TearDown even after a failed ASSERT has left the test body early, so no game leaks
// into the next test. Tests that play several games in a loop also call EndProgram themselves
// before the next start, and TearDown then calls it once more.
class TurnTest : public ::testing::Test {
  protected:
    void TearDown() override { EndProgram(); }

    // A running game at level 1 with the dealt board replaced by `rows`.
    void StartWithBoard(const std::vector<std::string>& rows, bool capture = false) {
        // Recording frames is off by default. A test that reads HeadlessFrames has to pass capture
        // as true.
        StartProgram(7, capture);
        TapIn(START_STOP_BUTTON);
        ASSERT_TRUE(gameState.running);
        // The strings are rows from the top and their characters are columns, with 'o' a block,
        // '#' an obstacle and '.' an empty cell. The board array itself is indexed by column
        // first, so a block in string 3 at character 1 lies at 1 * 12 + 3 = 15.
        SetBoard(rows);
    }
};

int32_t CountCells(int32_t value) {
    const auto cells = BoardCells();
    return static_cast<int32_t>(std::count(cells.begin(), cells.end(), value));
}

// The bounding box of the pixels where two frames differ; empty (right <= left) when none does.
Rect DifferenceBox(const Frame& a, const Frame& b) {
    // The box starts inside out, so the first differing pixel sets all four sides through min and
    // max. Right and bottom are exclusive: a lone difference at (25, 47) gives {25, 47, 26, 48}.
    // With no difference the starting values stay, and right <= left tells the caller so.
    Rect box{SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0};
    for (int32_t y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int32_t x = 0; x < SCREEN_WIDTH; ++x) {
            // Frames hold two bytes per pixel, row after row; a difference in either byte counts.
            const size_t at = static_cast<size_t>(y * SCREEN_WIDTH + x) * 2;
            if (a[at] != b[at] || a[at + 1] != b[at + 1]) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
            }
        }
    }
    return box;
}

// Touching edges count as inside, which suits exclusive right and bottom sides. The inside-out box
// of two equal frames would pass against a rectangle on the screen, so the caller tests for an
// empty box first.
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// A cell after the appearing animation: the strip's last frame with the block laid over it.
void DrawPlacedBlock(Frame& frame, int32_t col, int32_t row) {
    // The strip has frames 0 to 14. The block image starts one pixel in from the cell's corner, so
    // for cell (5, 5) it is drawn at (101, 101).
    DrawStripFrame(frame, col, row, APPEAR_STRIP, 14);
    DrawImage(frame, PlainImage(137), col * 20 + 1, row * 20 + 1, true);
}

// The blocks lie at column 5, row 5 and column 8, row 8. They do not touch, so the largest group
// is 1, and it stays 1 when a test adds a third block apart from both.
const std::vector<std::string> TWO_BLOCKS = {
    "............", "............", "............", "............", "............", ".....o......",
    "............", "............", "........o...", "............", "............", "............",
};

TEST_F(TurnTest, StartDealsLevelOneCellByCellAndScoresItsLargestGroup) {
    StartProgram(11, true);
    const Frame before = Screen();
    // Dropping the frames drawn at start-up makes frames[0] the first present caused by the tap,
    // so it can be compared with `before`.
    HeadlessClearFrames();
    TapIn(START_STOP_BUTTON);

    EXPECT_TRUE(gameState.running);
    EXPECT_EQ(gameState.level, 1);
    EXPECT_EQ(gameState.bankedScore, 0);
    // Nothing is banked at level 1, so the shown score is just the largest group. A dealt board
    // must also hold no run of five, since five in a line is what loses the game.
    EXPECT_EQ(gameState.shownScore, LargestGroupOf(BoardCells()));
    EXPECT_EQ(CountCells(CELL_OBSTACLE), 0);
    EXPECT_GT(CountCells(CELL_BLOCK), 0);
    EXPECT_LT(LongestRunOf(BoardCells()), 5);

    // The expectation is built on the screen as it was before the tap, so a stray change outside
    // the board and the two counters fails the comparison too.
    Frame expected = before;
    for (int32_t col = 0; col < 12; ++col) {
        for (int32_t row = 0; row < 12; ++row) {
            DrawReferenceCell(expected, col, row, Cell(col, row));
        }
    }
    PasteRegion(expected, LEVEL_COUNTER, CounterPixels(1));
    PasteRegion(expected, SCORE_COUNTER, CounterPixels(gameState.shownScore));
    ExpectFrame(Screen(), expected, "dealt");

    // Whatever the deal removed on the way, no frame changes more than one cell or a counter.
    const auto& frames = HeadlessFrames();
    // 144 grounds, one more present per block, and the two counters: a deal with 60 blocks ends in
    // 144 + 60 + 2 = 206 presents. The recording may be longer because lines removed during the
    // deal are drawn as well, hence the lower bound.
    const size_t drawn = static_cast<size_t>(144 + CountCells(CELL_BLOCK) + 2);
    ASSERT_GE(frames.size(), drawn);
    const Frame* previous = &before;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Rect box = DifferenceBox(*previous, frames[i]);
        if (box.right > box.left) {
            // The box's top left corner picks the cell and the whole box must then fit in it. A
            // change starting at (43, 65) is held against cell (2, 3); if it spilled over into
            // column 3 it would fail, unless it lay in a counter.
            const bool oneCell = Inside(box, CellRect(box.left / 20, box.top / 20));
            EXPECT_TRUE(oneCell || Inside(box, LEVEL_COUNTER) || Inside(box, SCORE_COUNTER))
                << "frame " << i << " changes (" << box.left << ", " << box.top << ") to ("
                << box.right << ", " << box.bottom << ")";
        }
        previous = &frames[i];
    }

    // The deal ends with the board drawn column by column, each column from the top: one
    // present for every cell's ground, one more for every block, none for a cell without one;
    // then the level and the score.
    const size_t first = frames.size() - drawn;
    // The final drawing is located by counting back from the end. It starts from the frame just
    // before it, or from the screen before the tap when the deal presented nothing earlier.
    Frame shown = first > 0 ? frames[first - 1] : before;
    size_t next = first;
    for (int32_t col = 0; col < 12; ++col) {
        for (int32_t row = 0; row < 12; ++row) {
            SCOPED_TRACE(::testing::Message() << "cell (" << col << ", " << row << ")");
            const int32_t value = Cell(col, row);
            // A block's cell is first shown as empty ground and gets its block in the next
            // present. Other cells are complete after one present, so `next` moves on by two for a
            // block and by one otherwise.
            DrawReferenceCell(shown, col, row, value == CELL_BLOCK ? CELL_EMPTY : value);
            ASSERT_TRUE(frames[next++] == shown) << "ground";
            if (value == CELL_BLOCK) {
                DrawReferenceCell(shown, col, row, value);
                ASSERT_TRUE(frames[next++] == shown) << "block";
            }
        }
    }
    // After the loop `next` stands at the second to last frame, the level. The last one, with the
    // score, is the final screen already compared above.
    PasteRegion(shown, LEVEL_COUNTER, CounterPixels(1));
    ExpectFrame(frames[next++], shown, "level");
}

TEST_F(TurnTest, TapsOnOccupiedCellsOrOffTheBoardChangeNothing) {
    StartWithBoard({
        "............",
        "............",
        "............",
        "...o........",
        "............",
        "............",
        "......#.....",
        "............",
        "............",
        "............",
        "............",
        "............",
    });
    // The points sit on the borders: (60, 60) is the first pixel of cell (3, 3), 139 is the last
    // pixel of column 6 and row 6, and 240 = 12 * 20 is the first pixel beyond the board.
    struct Case {
        const char* what;
        int32_t x, y;
    } cases[] = {
        {"block", 65, 70},
        {"block corner", 60, 60},
        {"obstacle", 139, 139},
        {"right of the board", 240, 100},
        {"below the board", 100, 240},
        {"between the buttons", 105, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto cells = BoardCells();
        const GameState game = gameState;
        const Frame screen = Screen();
        // The back buffer is compared as well as the screen: something drawn but not yet presented
        // would stay unseen here and surface with a later present. The present count likewise
        // catches a redraw of an identical picture.
        const Frame back = BackBuffer();
        const uint32_t presents = HeadlessPresentCount();
        const uint32_t slept = HeadlessSleepTotal();
        Tap(c.x, c.y);
        EXPECT_EQ(BoardCells(), cells);
        EXPECT_EQ(gameState.shownScore, game.shownScore);
        EXPECT_EQ(gameState.level, game.level);
        EXPECT_FALSE(uiState.panelOpen);
        EXPECT_EQ(HeadlessPresentCount(), presents);
        EXPECT_EQ(HeadlessSleepTotal(), slept);
        EXPECT_TRUE(Screen() == screen);
        EXPECT_TRUE(BackBuffer() == back);
    }
}

TEST_F(TurnTest, ATapPlacesItsBlockInTheCellUnderThePen) {
    StartWithBoard(TWO_BLOCKS);
    // Dividing by 20 gives the cell: 19 is still in column 0, 20 is in column 1 and 239 in column
    // 11. The last point, (101, 118), falls on the block at (5, 5), so that tap must leave cells
    // and picture alone.
    struct Case {
        int32_t x, y, col, row;
    } cases[] = {{0, 0, 0, 0}, {19, 19, 0, 0}, {20, 0, 1, 0}, {239, 239, 11, 11}, {101, 118, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "tap at (" << c.x << ", " << c.y << ")");
        // The board is put back for each point, so blocks from earlier taps cannot join into a
        // larger group and raise the score above 1.
        SetBoard(TWO_BLOCKS);
        const bool wasEmpty = Cell(c.col, c.row) == CELL_EMPTY;
        auto expectedCells = BoardCells();
        // Cells are stored column by column: (1, 0) is index 12 and (11, 11) is index 143.
        expectedCells[c.col * 12 + c.row] = CELL_BLOCK;
        Frame expected = Screen();
        if (wasEmpty) {
            DrawPlacedBlock(expected, c.col, c.row);
            PasteRegion(expected, SCORE_COUNTER, CounterPixels(1));
        }
        Tap(c.x, c.y);
        EXPECT_EQ(BoardCells(), expectedCells);
        ExpectFrame(Screen(), expected, "placed");
    }
}

TEST_F(TurnTest, ABlockPlacedApartRaisesTheScoreOnlyWhenItsGroupBecomesTheLargest) {
    StartWithBoard({
        "o...........",
        "o...........",
        "o...........",
        "............",
        "............",
        "............",
        "............",
        "............",
        "............",
        "............",
        "............",
        "............",
    });
    // The steps build on one another. Column 6 grows to 1, 2 and 3 blocks, which at best ties with
    // the three at the left edge, so the score stays 3; the fourth makes it 4. The single block at
    // (9, 2) changes nothing. The column stops at four because a fifth block would lose the game.
    struct Step {
        int32_t col, row, score;
    } steps[] = {{6, 6, 3}, {6, 7, 3}, {6, 8, 3}, {6, 9, 4}, {9, 2, 4}};
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "block at (" << step.col << ", " << step.row << ")");
        TapIn(CellRect(step.col, step.row));
        EXPECT_EQ(gameState.shownScore, step.score);
        EXPECT_EQ(gameState.bankedScore, 0);
        EXPECT_TRUE(ScoreCounterOn(Screen()) == CounterPixels(step.score));
        EXPECT_FALSE(uiState.panelOpen);
    }
}

TEST_F(TurnTest, ATurnShowsTheNewScoreBeforeTheBlockAppears) {
    StartWithBoard(TWO_BLOCKS, true);
    const Frame before = Screen();
    HeadlessClearFrames();
    const uint32_t presents = HeadlessPresentCount();
    const uint32_t slept = HeadlessSleepTotal();
    TapIn(CellRect(2, 9));

    // The counter, fifteen frames of the strip with a pause after each, then the block.
    ASSERT_EQ(HeadlessPresentCount() - presents, 17u);
    // The pauses add up to 300 over fifteen strip frames, 20 for each on average.
    EXPECT_EQ(HeadlessSleepTotal() - slept, 300u);
    const auto& frames = HeadlessFrames();
    ASSERT_EQ(frames.size(), 17u);
    Frame expected = before;
    PasteRegion(expected, SCORE_COUNTER, CounterPixels(1));
    ExpectFrame(frames[0], expected, "counter");
    for (int32_t k = 0; k < 15; ++k) {
        SCOPED_TRACE(::testing::Message() << "strip frame " << k);
        // `expected` is carried from step to step, since each strip frame is drawn over the
        // previous one. Recorded frame 0 is the counter, so strip frame k is found at 1 + k and
        // the finished block at 16.
        DrawStripFrame(expected, 2, 9, APPEAR_STRIP, k);
        ExpectFrame(frames[1 + k], expected, "appear");
    }
    DrawPlacedBlock(expected, 2, 9);
    ExpectFrame(frames[16], expected, "block");
}

// The tap fills column 0 from row 0 to row 3, and the block at (1, 3) hangs on to it. That is one
// group of five whose longest straight run is four, so the turn wins instead of losing.
TEST_F(TurnTest, JoiningAllBlocksWinsTheLevelAndBanksTheScore) {
    StartWithBoard({
        "o...........",
        "o...........",
        "............",
        "oo..........",
        "............",
        "............",
        "............",
        "............",
        "............",
        "............",
        "............",
        "............",
    });
    const Frame before = Screen();
    TapIn(CellRect(0, 2));
    EXPECT_EQ(gameState.shownScore, 5);
    EXPECT_EQ(gameState.bankedScore, 5);
    EXPECT_TRUE(uiState.panelOpen);
    EXPECT_TRUE(uiState.pendingNextLevel);
    EXPECT_FALSE(uiState.pendingGameOver);
    Frame expected = before;
    DrawPlacedBlock(expected, 0, 2);
    PasteRegion(expected, SCORE_COUNTER, CounterPixels(5));
    // The picture without the panel is kept, because closing the panel must bring back exactly
    // what it covered.
    const Frame won = expected;
    DrawPanel(expected, NEW_LEVEL_PANEL);
    ExpectFrame(Screen(), expected, "new-level");

    // "OK" closes the panel at once; the next level comes with the pen-up.
    PenDown(116, 204);
    EXPECT_FALSE(uiState.panelOpen);
    ExpectFrame(Screen(), won, "closed");
    EXPECT_EQ(gameState.level, 1);
    // Splitting the tap shows the two halves of an answer: pen-down closes the panel while the
    // level is still 1, and the pending action waits for pen-up.
    PenUp(116, 204);
    EXPECT_EQ(gameState.level, 2);
    EXPECT_TRUE(gameState.running);
    EXPECT_FALSE(uiState.pendingNextLevel);
    EXPECT_EQ(CountCells(CELL_OBSTACLE), 1);
    EXPECT_EQ(gameState.bankedScore, 5);
    // Points from a won level are added to the largest group of the new board, so the score starts
    // above 5 as soon as level 2 holds a block.
    EXPECT_EQ(gameState.shownScore, 5 + LargestGroupOf(BoardCells()));
    EXPECT_TRUE(LevelCounterOn(Screen()) == CounterPixels(2));
    EXPECT_TRUE(ScoreCounterOn(Screen()) == CounterPixels(gameState.shownScore));
    EXPECT_FALSE(uiState.answerYes);
}

// One more block at (4, 5) completes a line of five, and it also leaves all blocks in a single
// group. The loss has to take precedence over the win.
const std::vector<std::string> FOUR_IN_A_ROW = {
    "............", "............", "............", "............", "............", "oooo........",
    "............", "............", "............", "............", "............", "............",
};

TEST_F(TurnTest, BankedPointsCountOnLaterLevelsAndGoWithTheGame) {
    // Two levels won, then the game ends by a lost line or by a stop; the next game banks
    // nothing from it.
    const std::vector<std::string> column = {
        "o...........", "o...........", "............", "o...........",
        "............", "............", "............", "............",
        "............", "............", "............", "............",
    };
    enum Ending { LOST, STOPPED };
    for (Ending ending : {LOST, STOPPED}) {
        SCOPED_TRACE(ending == LOST ? "lost" : "stopped");
        StartWithBoard(column);
        // Level 1 takes one random draw per cell. The same figure is expected in both passes of
        // the loop, so the count has to begin again with each program start.
        EXPECT_EQ(HeadlessRandomDraws(), 144u);
        // The cell is written straight into the array, at column 1, row 3. It adds the fifth
        // block, so the first level is worth 5 and the second, played on the plain column, 4.
        board[1 * BOARD_SIZE + 3] = CELL_BLOCK;
        TapIn(CellRect(0, 2)); // joins five
        ASSERT_TRUE(uiState.pendingNextLevel);
        EXPECT_EQ(gameState.bankedScore, 5);
        TapIn(NEW_LEVEL_OK);
        ASSERT_EQ(gameState.level, 2);
        // The obstacle accounts for the two draws beyond 144. Dealing the level a second time
        // would push the total higher.
        EXPECT_EQ(HeadlessRandomDraws(), 144u + 146u); // dealt once, with one obstacle

        SetBoard(column);
        TapIn(CellRect(0, 2)); // joins four
        ASSERT_TRUE(uiState.pendingNextLevel);
        // 5 banked from level 1 plus the group of 4 just joined.
        EXPECT_EQ(gameState.shownScore, 9);
        EXPECT_EQ(gameState.bankedScore, 9);
        EXPECT_TRUE(ScoreCounterOn(Screen()) == CounterPixels(9));
        TapIn(NEW_LEVEL_OK);
        ASSERT_EQ(gameState.level, 3);
        EXPECT_EQ(gameState.shownScore, 9 + LargestGroupOf(BoardCells()));

        if (ending == LOST) {
            SetBoard(FOUR_IN_A_ROW);
            // Read after the board is replaced and before the losing tap, because a lost turn must
            // leave the shown score untouched. Stopping the game, in the other branch, clears
            // level, bank and score to zero.
            const int32_t shown = gameState.shownScore;
            TapIn(CellRect(4, 5));
            TapIn(LOST_OK);
            EXPECT_EQ(gameState.level, 3);
            EXPECT_EQ(gameState.bankedScore, 9);
            EXPECT_EQ(gameState.shownScore, shown);
        } else {
            TapIn(START_STOP_BUTTON);
            TapIn(YES_BUTTON);
            EXPECT_EQ(gameState.level, 0);
            EXPECT_EQ(gameState.bankedScore, 0);
            EXPECT_EQ(gameState.shownScore, 0);
        }
        ASSERT_FALSE(gameState.running);

        TapIn(START_STOP_BUTTON);
        ASSERT_TRUE(gameState.running);
        EXPECT_EQ(gameState.level, 1);
        EXPECT_EQ(gameState.bankedScore, 0);
        // After a loss the bank still held 9, so this would be 9 too high if starting a game did
        // not clear it.
        EXPECT_EQ(gameState.shownScore, LargestGroupOf(BoardCells()));
        EndProgram();
    }
}

TEST_F(TurnTest, WithoutAnimationsAPlacedBlockIsLaidOnAtOnce) {
    StartWithBoard(TWO_BLOCKS, true);
    // The switch is global and outlives the test. It is set back right after the tap, before the
    // first ASSERT that could leave the function with animations still off.
    ANIMATIONS_ENABLED = 0;
    const Frame before = Screen();
    HeadlessClearFrames();
    const uint32_t slept = HeadlessSleepTotal();
    TapIn(CellRect(2, 9));
    ANIMATIONS_ENABLED = 1;

    // The counter, then the block over what the cell showed; no strip and no pause.
    EXPECT_EQ(HeadlessSleepTotal(), slept);
    const auto& frames = HeadlessFrames();
    ASSERT_EQ(frames.size(), 2u);
    Frame expected = before;
    PasteRegion(expected, SCORE_COUNTER, CounterPixels(1));
    ExpectFrame(frames[0], expected, "counter");
    // DrawPlacedBlock does not fit here, as it would draw the strip's last frame under the block.
    // The image goes straight on at (2 * 20 + 1, 9 * 20 + 1) = (41, 181).
    DrawImage(expected, PlainImage(137), 2 * 20 + 1, 9 * 20 + 1, true);
    ExpectFrame(frames[1], expected, "block");
    EXPECT_EQ(Cell(2, 9), CELL_BLOCK);
}

TEST_F(TurnTest, CompletingALineLosesTheGameAndLeavesTheLastPosition) {
    StartWithBoard(FOUR_IN_A_ROW, true);
    // The block at (10, 10) stands alone, so the score becomes the 4 of the row. The losing tap
    // must then keep that 4, although its five blocks are gone.
    TapIn(CellRect(10, 10)); // an ordinary turn first, so that there is a score to keep
    ASSERT_EQ(gameState.shownScore, 4);
    const Frame before = Screen();
    HeadlessClearFrames();
    TapIn(CellRect(4, 5));

    for (int32_t col = 0; col < 5; ++col) {
        EXPECT_EQ(Cell(col, 5), CELL_EMPTY);
    }
    EXPECT_EQ(gameState.shownScore, 4);
    EXPECT_TRUE(uiState.pendingGameOver);
    EXPECT_FALSE(uiState.pendingNextLevel);

    // The placed block is shown, then the line vanishes from its left end, cell after cell,
    // each leaving the blue ball behind.
    const auto& frames = HeadlessFrames();
    // One present for the placed block and fifteen for each of the five removals make 76. The
    // panel is drawn after them, so there may be more.
    ASSERT_GE(frames.size(), 1u + 5 * 15);
    Frame expected = before;
    // Unlike an ordinary turn, the losing one shows its block at once, with no appearing strip and
    // no counter before it.
    DrawImage(expected, PlainImage(137), 4 * 20 + 1, 5 * 20 + 1, true);
    ExpectFrame(frames[0], expected, "placed");
    for (int32_t col = 0; col < 5; ++col) {
        SCOPED_TRACE(::testing::Message() << "removal of column " << col);
        DrawStripFrame(expected, col, 5, REMOVAL_STRIP, 14);
        // Removal frames follow the placed block at index 0, so column 0 ends at index 15 and
        // column 4 at index 75.
        ExpectFrame(frames[static_cast<size_t>(15 * (col + 1))], expected, "removed");
    }
    const Frame lastPosition = expected;
    DrawPanel(expected, LOST_PANEL);
    ExpectFrame(Screen(), expected, "lost");

    Tap(112, 212); // "OK"
    EXPECT_FALSE(uiState.panelOpen);
    EXPECT_FALSE(gameState.running);
    // Cells and picture part ways here: the board is emptied in memory, while the screen keeps the
    // last position with the lone block at (10, 10).
    EXPECT_EQ(CountCells(CELL_EMPTY), 144);
    EXPECT_EQ(gameState.level, 1);
    EXPECT_EQ(gameState.shownScore, 4);
    EXPECT_EQ(gameState.bankedScore, 0);
    ExpectFrame(Screen(), lastPosition, "last-position");

    // The board no longer answers; Start/Stop deals a new game at once.
    const uint32_t presents = HeadlessPresentCount();
    // The tapped cell is empty, so what keeps it from being filled is that no game is running.
    TapIn(CellRect(3, 3));
    EXPECT_EQ(CountCells(CELL_EMPTY), 144);
    EXPECT_EQ(HeadlessPresentCount(), presents);
    TapIn(START_STOP_BUTTON);
    EXPECT_FALSE(uiState.panelOpen);
    EXPECT_TRUE(gameState.running);
    EXPECT_EQ(gameState.level, 1);
    EXPECT_EQ(gameState.bankedScore, 0);
    EXPECT_EQ(gameState.shownScore, LargestGroupOf(BoardCells()));
}

TEST_F(TurnTest, TheLostAndNewLevelPanelsAnswerOnlyOnTheirOk) {
    const std::vector<std::string> fiveToJoin = {
        "o...........", "o...........", "............", "oo..........",
        "............", "............", "............", "............",
        "............", "............", "............", "............",
    };
    // `rows` is a reference, so both boards have to outlive the table: one is a constant of the
    // file, the other a local declared above it.
    const struct {
        const char* what;
        const std::vector<std::string>& rows;
        int32_t col, row;
        Rect ok;
    } cases[] = {
        {"lost", FOUR_IN_A_ROW, 4, 5, LOST_OK},
        {"new level", fiveToJoin, 0, 2, NEW_LEVEL_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartWithBoard(c.rows);
        TapIn(CellRect(c.col, c.row));
        ASSERT_TRUE(uiState.panelOpen);
        const Frame screen = Screen();
        const int32_t midX = (c.ok.left + c.ok.right) / 2;
        const int32_t midY = (c.ok.top + c.ok.bottom) / 2;
        // One pixel beyond each side. Right and bottom are exclusive, so those values already lie
        // outside, while left and top need one subtracted. The later tap on the top left corner is
        // the nearest hit.
        const std::pair<int32_t, int32_t> misses[] = {
            {c.ok.left - 1, midY}, {c.ok.right, midY}, {midX, c.ok.top - 1}, {midX, c.ok.bottom}};
        for (const auto& [x, y] : misses) {
            SCOPED_TRACE(::testing::Message() << "tap at (" << x << ", " << y << ")");
            Tap(x, y);
            EXPECT_TRUE(uiState.panelOpen);
            EXPECT_TRUE(Screen() == screen);
        }
        Tap(c.ok.left, c.ok.top);
        EXPECT_FALSE(uiState.panelOpen);
        EndProgram();
    }
}

TEST_F(TurnTest, ALostTurnNeverOpensTheNewLevelPanel) {
    // Both leftovers could pass for a joined board once the line is gone: an empty one, and the
    // three touching blocks at (8, 8), (8, 9) and (9, 9).
    const std::vector<std::string> boards[] = {
        FOUR_IN_A_ROW, // nothing is left after the line
        {
            "............",
            "............",
            "............",
            "............",
            "............",
            "oooo........",
            "............",
            "............",
            "........o...",
            "........oo..",
            "............",
            "............",
        }, // what is left is one group
    };
    for (const auto& rows : boards) {
        StartWithBoard(rows);
        const Frame before = Screen();
        TapIn(CellRect(4, 5));
        EXPECT_TRUE(uiState.pendingGameOver);
        EXPECT_FALSE(uiState.pendingNextLevel);
        EXPECT_EQ(gameState.bankedScore, 0);
        Frame expected = before;
        for (int32_t col = 0; col < 5; ++col) {
            // The strip's last frame is enough for column 4 too; the placed block leaves no trace
            // under it.
            DrawStripFrame(expected, col, 5, REMOVAL_STRIP, 14);
        }
        DrawPanel(expected, LOST_PANEL);
        ExpectFrame(Screen(), expected, "lost");
        Tap(112, 212);
        EXPECT_FALSE(gameState.running);
        EXPECT_EQ(gameState.level, 1);
        EndProgram();
    }
}

TEST_F(TurnTest, PendingActionsRunInTheirOrderNextLevelFirstAndGameOverLast) {
    // The lost panel is answered but its pen-up is lost; the turn that follows wins the level.
    StartWithBoard({
        "............",
        "............",
        "............",
        "............",
        "............",
        "oooo........",
        "............",
        "............",
        "........o...",
        "............",
        "........o...",
        "............",
    });
    // The line of five vanishes and leaves blocks at (8, 8) and (8, 10), with the gap between them
    // for the winning tap.
    TapIn(CellRect(4, 5));
    ASSERT_TRUE(uiState.pendingGameOver);
    PenDown(112, 212);     // "OK" of the lost panel
    TapIn(CellRect(8, 9)); // joins what is left
    ASSERT_TRUE(uiState.pendingNextLevel);
    TapIn(NEW_LEVEL_OK);

    // The next level is dealt, and then the game-over reset empties the board and ends the game.
    EXPECT_EQ(gameState.level, 2);
    // The result proves the order. Had the reset run first, the deal after it would have left a
    // filled board and a running game; level 2 with 144 empty cells needs the deal first.
    EXPECT_FALSE(gameState.running);
    EXPECT_EQ(CountCells(CELL_EMPTY), 144);
    EXPECT_FALSE(uiState.pendingNextLevel || uiState.pendingGameOver);
    EXPECT_TRUE(LevelCounterOn(Screen()) == CounterPixels(2));
}

TEST_F(TurnTest, TheBoardIgnoresTapsBeforeTheFirstGame) {
    StartProgram(3);
    const Frame screen = Screen();
    const uint32_t presents = HeadlessPresentCount();
    Tap(120, 120);
    Tap(5, 5);
    // The program is started but Start/Stop is not tapped, so the board is empty and both cells
    // are free, yet the taps place nothing and cause no present.
    EXPECT_EQ(CountCells(CELL_EMPTY), 144);
    EXPECT_EQ(HeadlessPresentCount(), presents);
    EXPECT_TRUE(Screen() == screen);
}

} // namespace
