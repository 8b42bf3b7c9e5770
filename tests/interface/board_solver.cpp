// board_solver.cpp: joins the largest group to the nearest other one along the shortest path of
// cells where a block makes no line of five, one block at a time.
#include "tests/interface/board_solver.h"

#include <cstddef>
#include <deque>

#include "rules/rules.h"

namespace {

constexpr int32_t SIZE = 12;

bool OnBoard(int32_t col, int32_t row) {
    return col >= 0 && col < SIZE && row >= 0 && row < SIZE;
}

bool IsBlock(const std::vector<int32_t>& cells, int32_t col, int32_t row) {
    return OnBoard(col, row) && cells[col * SIZE + row] == CELL_BLOCK;
}

// A block here would complete no run of five in any of the four directions.
bool Safe(const std::vector<int32_t>& cells, int32_t col, int32_t row) {
    const int32_t steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (const auto& step : steps) {
        int32_t run = 1;
        for (int32_t sign : {1, -1}) {
            int32_t c = col + sign * step[0];
            int32_t r = row + sign * step[1];
            while (IsBlock(cells, c, r)) {
                ++run;
                c += sign * step[0];
                r += sign * step[1];
            }
        }
        if (run >= LINE_LENGTH) {
            return false;
        }
    }
    return true;
}

// Each block's group number, -1 elsewhere; the number of groups.
int32_t Groups(const std::vector<int32_t>& cells, std::vector<int32_t>* group) {
    group->assign(cells.size(), -1);
    int32_t count = 0;
    for (int32_t start = 0; start < SIZE * SIZE; ++start) {
        if (cells[start] != CELL_BLOCK || (*group)[start] >= 0) {
            continue;
        }
        std::deque<int32_t> open{start};
        (*group)[start] = count;
        while (!open.empty()) {
            const int32_t at = open.front();
            open.pop_front();
            const int32_t col = at / SIZE;
            const int32_t row = at % SIZE;
            const int32_t next[4][2] = {
                {col - 1, row}, {col + 1, row}, {col, row - 1}, {col, row + 1}};
            for (const auto& n : next) {
                if (IsBlock(cells, n[0], n[1]) && (*group)[n[0] * SIZE + n[1]] < 0) {
                    (*group)[n[0] * SIZE + n[1]] = count;
                    open.push_back(n[0] * SIZE + n[1]);
                }
            }
        }
        ++count;
    }
    return count;
}

// Breadth first from group `from` over safe empty cells, to the first one that touches another
// group; the path's first cell is the move.
bool PathFrom(const std::vector<int32_t>& cells, const std::vector<int32_t>& group, int32_t from,
              int32_t* col, int32_t* row) {
    std::vector<int32_t> first(cells.size(), -1);
    std::deque<int32_t> open;
    for (int32_t at = 0; at < SIZE * SIZE; ++at) {
        if (group[at] == from) {
            open.push_back(at);
        }
    }
    while (!open.empty()) {
        const int32_t at = open.front();
        open.pop_front();
        const int32_t c = at / SIZE;
        const int32_t r = at % SIZE;
        const int32_t next[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
        for (const auto& n : next) {
            if (!OnBoard(n[0], n[1])) {
                continue;
            }
            const int32_t index = n[0] * SIZE + n[1];
            if (cells[index] != CELL_EMPTY || first[index] >= 0 || !Safe(cells, n[0], n[1])) {
                continue;
            }
            first[index] = group[at] == from ? index : first[at];
            const int32_t around[4][2] = {
                {n[0] - 1, n[1]}, {n[0] + 1, n[1]}, {n[0], n[1] - 1}, {n[0], n[1] + 1}};
            for (const auto& a : around) {
                if (IsBlock(cells, a[0], a[1]) && group[a[0] * SIZE + a[1]] != from) {
                    *col = first[index] / SIZE;
                    *row = first[index] % SIZE;
                    return true;
                }
            }
            open.push_back(index);
        }
    }
    return false;
}

} // namespace

bool NextWinningMove(const std::vector<int32_t>& cells, int32_t* col, int32_t* row) {
    std::vector<int32_t> group;
    const int32_t count = Groups(cells, &group);
    if (count <= 1) {
        return false;
    }
    std::vector<int32_t> sizes(static_cast<size_t>(count), 0);
    for (int32_t g : group) {
        if (g >= 0) {
            sizes[static_cast<size_t>(g)]++;
        }
    }
    // The largest group first; when it can reach no other, any group that can.
    for (int32_t tried = 0; tried < count; ++tried) {
        int32_t best = -1;
        for (int32_t g = 0; g < count; ++g) {
            if (sizes[static_cast<size_t>(g)] >= 0 &&
                (best < 0 || sizes[static_cast<size_t>(g)] > sizes[static_cast<size_t>(best)])) {
                best = g;
            }
        }
        if (PathFrom(cells, group, best, col, row)) {
            return true;
        }
        sizes[static_cast<size_t>(best)] = -1;
    }
    return false;
}
