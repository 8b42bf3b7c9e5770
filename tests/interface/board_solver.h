// board_solver.h: a player for the tests that must win a level they did not deal: the next
// block to place so that every block ends in one group, without ever making a line of five.
#pragma once

#include <cstdint>
#include <vector>

// `cells` is the board column by column (col * 12 + row) with the rules' cell values. True with
// the cell to play next; false when the blocks already form one group or no safe way is left.
bool NextWinningMove(const std::vector<int32_t>& cells, int32_t* col, int32_t* row);
