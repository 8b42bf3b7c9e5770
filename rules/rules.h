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

int32_t CellIs(int32_t col, int32_t row, int32_t value);
int32_t MeasureRun(int32_t col, int32_t row, int32_t dcol, int32_t drow);
int32_t FindLine(int32_t col, int32_t row);
int32_t PlaceAndResolve(int32_t value, int32_t col, int32_t row);
int32_t AllConnected();
int32_t LargestGroup();
void GenerateLevel(int32_t level);
