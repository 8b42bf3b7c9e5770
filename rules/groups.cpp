// groups.cpp: whether all blocks form one group, and the size of the largest group.
//
// Both flood by marking blocks on the board itself, with no queue or second array, and turn
// every mark back into a block before they return.
#include "rules/rules.h"

namespace {

// Repeats full passes in index order until one marks nothing. A mark counts at once for the
// cells visited after it, so a pass spreads freely downwards and to the right but climbs
// upwards or leftwards by only one cell.
void Flood() {
    int32_t changed = 1;
    while (changed != 0) {
        changed = 0;
        for (int32_t col = 0; col < BOARD_SIZE; ++col) {
            for (int32_t row = 0; row < BOARD_SIZE; ++row) {
                int32_t& cell = board[col * BOARD_SIZE + row];
                if (cell != CELL_BLOCK) {
                    continue;
                }
                int32_t touches = 0;
                if (col > 0 && CellIs(col - 1, row, CELL_MARK)) {
                    touches = 1;
                }
                if (row > 0 && CellIs(col, row - 1, CELL_MARK)) {
                    touches = 1;
                }
                if (col < BOARD_SIZE - 1 && CellIs(col + 1, row, CELL_MARK)) {
                    touches = 1;
                }
                if (row < BOARD_SIZE - 1 && CellIs(col, row + 1, CELL_MARK)) {
                    touches = 1;
                }
                if (touches != 0) {
                    cell = CELL_MARK;
                    changed = 1;
                }
            }
        }
    }
}

void UnmarkAll() {
    for (int32_t& cell : board) {
        if (cell == CELL_MARK) {
            cell = CELL_BLOCK;
        }
    }
}

} // namespace

int32_t AllConnected() {
    for (int32_t& cell : board) {
        if (cell == CELL_BLOCK) {
            cell = CELL_MARK;
            Flood();
            break;
        }
    }
    // Every cell is looked at, not only up to the first block left over.
    int32_t result = 1;
    for (const int32_t cell : board) {
        if (cell == CELL_BLOCK) {
            result = 0;
        }
    }
    UnmarkAll();
    return result;
}

int32_t LargestGroup() {
    int32_t best = 0;
    // Every block floods its own group, so a group of n blocks is counted n times.
    for (int32_t& cell : board) {
        if (cell != CELL_BLOCK) {
            continue;
        }
        cell = CELL_MARK;
        Flood();
        int32_t count = 0;
        for (const int32_t other : board) {
            if (other == CELL_MARK) {
                ++count;
            }
        }
        if (count > best) {
            best = count;
        }
        UnmarkAll();
    }
    return best;
}
