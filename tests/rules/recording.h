// recording.h: what the rule tests share: recorded cell drawings, scripted draws, board pictures.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

#include "rules/rules.h"

enum DrawKind : uint8_t { DRAW_BLOCK, DRAW_CELL, ANIMATE_REMOVAL };

// One call of a cell drawing, with what the cell held and the flag at the moment of the call.
struct DrawEvent {
    DrawKind kind;
    int32_t col;
    int32_t row;
    int32_t cellValue;
    uint8_t animateRemoval;
    bool operator==(const DrawEvent&) const = default;
};
std::ostream& operator<<(std::ostream& out, const DrawEvent& event);

extern std::vector<DrawEvent> drawEvents;

// RandomDraw hands these out in order, then 0 once they run out; drawsTaken counts every call.
extern std::vector<int32_t> scriptedDraws;
extern uint32_t drawsTaken;

// Empties the board and the records, and puts the settings back to the game's own.
void ResetRules();

// A board drawn row by row, each row read from column 0 to 11: '.' empty, '#' block,
// 'X' obstacle.
using BoardPicture = std::array<std::string_view, BOARD_SIZE>;
void SetBoard(const BoardPicture& picture);

// Copy of the board for before-and-after comparisons.
std::array<int32_t, BOARD_SIZE * BOARD_SIZE> BoardCopy();
