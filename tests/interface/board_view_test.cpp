// board_view_test.cpp: the board view's single-cell drawings on every kind of cell, checked on the
// headless device picture by picture and present by present.
#include <gtest/gtest.h>

#include "interface/board_view.h"
#include "platform/headless.h"
#include "rules/rules.h"
#include "tests/interface/game_driver.h"

namespace {

class BoardViewTest : public ::testing::Test {
  protected:
    void TearDown() override { EndProgram(); }
};

// A cell under the start-up picture, so that every drawing has something to replace.
constexpr int32_t COL = 3;
constexpr int32_t ROW = 4;

TEST_F(BoardViewTest, DrawCellPaintsTheGroundAndDrawBlockActsOnlyOnABlock) {
    const struct {
        const char* what;
        int32_t value;
    } cases[] = {
        {"empty", CELL_EMPTY},
        {"block", CELL_BLOCK},
        {"mark", CELL_MARK},
        {"obstacle", CELL_OBSTACLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartProgram(1);
        board[COL * BOARD_SIZE + ROW] = c.value;
        Frame expected = Screen();

        uint32_t presents = HeadlessPresentCount();
        DrawCell(COL, ROW);
        // A block's cell shows the bare tile until its block is laid on it.
        DrawReferenceCell(expected, COL, ROW, c.value == CELL_BLOCK ? CELL_EMPTY : c.value);
        EXPECT_EQ(HeadlessPresentCount(), presents + 1);
        ExpectFrame(Screen(), expected, "ground");

        presents = HeadlessPresentCount();
        DrawBlock(COL, ROW);
        if (c.value == CELL_BLOCK) {
            DrawReferenceCell(expected, COL, ROW, CELL_BLOCK);
            EXPECT_EQ(HeadlessPresentCount(), presents + 1);
        } else {
            EXPECT_EQ(HeadlessPresentCount(), presents);
        }
        ExpectFrame(BackBuffer(), expected, "block");
        EndProgram();
    }
}

TEST_F(BoardViewTest, AnimateAppearOnACellWithoutABlockEndsOnTheStripsLastFrame) {
    StartProgram(1);
    Frame expected = Screen();
    const uint32_t presents = HeadlessPresentCount();
    AnimateAppear(COL, ROW);
    EXPECT_EQ(HeadlessPresentCount(), presents + 15);
    DrawStripFrame(expected, COL, ROW, APPEAR_STRIP, 14);
    ExpectFrame(Screen(), expected, "appeared");
}

} // namespace
