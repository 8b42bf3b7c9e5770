// rules.h: the board, the line rule, connectivity and level generation.
#pragma once

#include <cstdint>

constexpr int32_t BOARD_SIZE = 12;
constexpr int32_t CELL_SIZE = 20;

constexpr int32_t CELL_EMPTY = 0;
constexpr int32_t CELL_BLOCK = 2;
constexpr int32_t CELL_MARK = 3;
constexpr int32_t CELL_OBSTACLE = 8;

// The board, column by column: cell (col, row) is entry col * BOARD_SIZE + row.
using Board = int32_t[BOARD_SIZE * BOARD_SIZE];
extern Board board;

// Fixed settings, kept in initialised program data and read afresh at every use.
extern int32_t LINE_LENGTH;
extern int32_t ANIMATIONS_ENABLED;

// Nonzero when removals may be animated; level generation clears it around its own placements.
extern uint8_t animateRemoval;

struct RunRecord {
    int32_t stepRow;
    int32_t stepCol;
    int32_t lastRow;
    int32_t firstRow;
    int32_t lastCol;
    int32_t firstCol;
};
extern RunRecord runRecord;
extern int32_t passCount;
extern int32_t linesFound;

struct LineDirection {
    int32_t dcol;
    int32_t drow;
};
extern const LineDirection LINE_DIRECTIONS[4];

// 1 when (col, row) is on the board and holds value; any coordinates may be passed.
int32_t CellIs(int32_t col, int32_t row, int32_t value);
// The run length plus one when the run through (col, row) along the direction reaches
// LINE_LENGTH, and runRecord then describes it; 0 otherwise. (col, row) must be on the board.
int32_t MeasureRun(int32_t col, int32_t row, int32_t dcol, int32_t drow);
// MeasureRun for the first direction in LINE_DIRECTIONS that has a line; 1 when none has.
int32_t FindLine(int32_t col, int32_t row);
// Stores value at (col, row) and removes every line through it, reporting each cell through the
// cell drawings before emptying it; the total length of the lines removed, 0 when none formed.
int32_t PlaceAndResolve(int32_t value, int32_t col, int32_t row);
// 1 when all blocks form one group (also when there is none). The board is left as it was.
int32_t AllConnected();
// The number of blocks in the largest group, 0 without blocks. The board is left as it was.
int32_t LargestGroup();
// Deals level (1 or more) from 2 * (level - 1) + 144 random draws and draws the whole board.
void GenerateLevel(int32_t level);
