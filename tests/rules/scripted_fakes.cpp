// scripted_fakes.cpp: recording cell drawings and a scripted random generator for the rule tests.
#include "tests/rules/recording.h"

#include <algorithm>

#include "platform/platform.h"
#include "rules/cell_drawing.h"

// These three records are globals that outlive a single test, so leftovers from one test reach the
// next unless ResetRules runs in between.
std::vector<DrawEvent> drawEvents;
std::vector<int32_t> scriptedDraws;
uint32_t drawsTaken = 0;

namespace {

void Record(DrawKind kind, int32_t col, int32_t row) {
    // Both coordinates are checked, because a bad row alone can still index inside the board:
    // column 3, row 12 gives 48, which is column 4, row 0. Off-board calls are recorded with -1
    // instead.
    const bool onBoard = col >= 0 && col < BOARD_SIZE && row >= 0 && row < BOARD_SIZE;
    drawEvents.push_back(
        {kind, col, row, onBoard ? board[col * BOARD_SIZE + row] : -1, animateRemoval});
}

} // namespace

void DrawBlock(int32_t col, int32_t row) {
    Record(DRAW_BLOCK, col, row);
}
void DrawCell(int32_t col, int32_t row) {
    Record(DRAW_CELL, col, row);
}
void AnimateRemoval(int32_t col, int32_t row) {
    Record(ANIMATE_REMOVAL, col, row);
}

// Ignoring the seed keeps the scripted order independent of any seeding by the rules.
void SeedRandom(uint32_t) {}

int32_t RandomDraw() {
    // Counting goes on past the script's end: with two scripted draws, the third call returns 0
    // and leaves drawsTaken at 3.
    const uint32_t index = drawsTaken++;
    return index < scriptedDraws.size() ? scriptedDraws[index] : 0;
}

std::ostream& operator<<(std::ostream& out, const DrawEvent& event) {
    // Indexed by DrawKind, so the order must match the enum.
    static const char* const NAMES[] = {"DrawBlock", "DrawCell", "AnimateRemoval"};
    return out << NAMES[event.kind] << "(" << event.col << ", " << event.row
               << ") cell=" << event.cellValue << " animate=" << int{event.animateRemoval};
}

void ResetRules() {
    std::fill(std::begin(board), std::end(board), CELL_EMPTY);
    LINE_LENGTH = 5;
    ANIMATIONS_ENABLED = 1;
    animateRemoval = 1;
    runRecord = {};
    drawEvents.clear();
    scriptedDraws.clear();
    drawsTaken = 0;
}

void SetBoard(const BoardPicture& picture) {
    for (int32_t row = 0; row < BOARD_SIZE; ++row) {
        for (int32_t col = 0; col < BOARD_SIZE; ++col) {
            // at() throws std::out_of_range when a row is too short, including rows left out of
            // the picture.
            const char mark = picture[row].at(col);
            // The board is stored column by column: column 3 of row 2 lands at 3 * 12 + 2 = 38.
            board[col * BOARD_SIZE + row] = mark == '#'   ? CELL_BLOCK
                                            : mark == 'X' ? CELL_OBSTACLE
                                                          : CELL_EMPTY;
        }
    }
}

std::array<int32_t, BOARD_SIZE * BOARD_SIZE> BoardCopy() {
    std::array<int32_t, BOARD_SIZE * BOARD_SIZE> copy{};
    std::copy(std::begin(board), std::end(board), copy.begin());
    return copy;
}
