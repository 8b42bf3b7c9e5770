// board.cpp: the board, its fixed settings and the line rule that removes runs of five or more.
#include "rules/cell_drawing.h"
#include "rules/rules.h"

Board board = {};

// Kept together and in this order in initialised data; never constant-folded, every use reads
// them again.
int32_t LINE_LENGTH = 5;
int32_t ANIMATIONS_ENABLED = 1;

uint8_t animateRemoval = 0;

RunRecord runRecord = {};
int32_t passCount = 0;
int32_t linesFound = 0;

// Forward walks of MeasureRun in their order of trial: row, column, rising and falling diagonal.
// Each walks towards the cell a removal starts from.
const LineDirection LINE_DIRECTIONS[4] = {{-1, 0}, {0, -1}, {-1, 1}, {-1, -1}};

int32_t CellIs(int32_t col, int32_t row, int32_t value) {
    // The bounds test is what stops a run from wrapping from the bottom of one column to the
    // top of the next in the column-major array.
    if (col < 0 || row < 0 || col > BOARD_SIZE - 1 || row > BOARD_SIZE - 1) {
        return 0;
    }
    return board[col * BOARD_SIZE + row] == value ? 1 : 0;
}

int32_t MeasureRun(int32_t col, int32_t row, int32_t dcol, int32_t drow) {
    const int32_t value = board[col * BOARD_SIZE + row];
    int32_t forward = 0;
    while (CellIs(col + (forward + 1) * dcol, row + (forward + 1) * drow, value)) {
        ++forward;
    }
    int32_t backward = 0;
    while (CellIs(col - (backward + 1) * dcol, row - (backward + 1) * drow, value)) {
        ++backward;
    }
    // Both halves count the centre, so this is the run length plus one.
    const int32_t sum = (forward + 1) + (backward + 1);
    if (sum < LINE_LENGTH + 1) {
        return 0;
    }
    runRecord.stepRow = -drow;
    runRecord.stepCol = -dcol;
    runRecord.lastRow = row - backward * drow;
    runRecord.firstRow = row + forward * drow;
    runRecord.lastCol = col - backward * dcol;
    runRecord.firstCol = col + forward * dcol;
    return sum;
}

int32_t FindLine(int32_t col, int32_t row) {
    for (const LineDirection& direction : LINE_DIRECTIONS) {
        const int32_t measured = MeasureRun(col, row, direction.dcol, direction.drow);
        if (measured >= LINE_LENGTH + 1) {
            return measured;
        }
    }
    return 1;
}

int32_t PlaceAndResolve(int32_t value, int32_t col, int32_t row) {
    int32_t sum = 0;
    linesFound = 0;
    passCount = 0;
    // One line at most per pass; the value goes back into the emptied centre each time, so the
    // next pass finds the next direction that still holds a line.
    for (int32_t pass = 0; pass < LINE_LENGTH - 1; ++pass) {
        board[col * BOARD_SIZE + row] = value;
        const int32_t found = FindLine(col, row);
        if (found >= LINE_LENGTH + 1) {
            const int32_t length = found - 1;
            DrawBlock(col, row);
            ++linesFound;
            sum += length;
            int32_t c = runRecord.firstCol;
            int32_t r = runRecord.firstRow;
            for (int32_t i = 0; i < length; ++i) {
                // The board view is told before the cell empties, so it can still see the block.
                if (animateRemoval != 0 && ANIMATIONS_ENABLED != 0) {
                    AnimateRemoval(c, r);
                } else {
                    DrawCell(c, r);
                }
                board[c * BOARD_SIZE + r] = CELL_EMPTY;
                c += runRecord.stepCol;
                r += runRecord.stepRow;
            }
        }
        ++passCount;
    }
    if (linesFound != 0) {
        board[col * BOARD_SIZE + row] = CELL_EMPTY;
    }
    return sum;
}
