// access_words.cpp: the sentences a screen reader says about the game, from the description.
#include "platform/words/access_words.h"

#include <cstdint>

namespace {

// "row 3, column 5", counted from 1 as a player counts.
void AppendPlace(const DeviceTarget& cell, bool capital, std::string* words) {
    *words += capital ? "Row " : "row ";
    // Rows and columns are stored from 0, so a cell at row 2, column 4 is spoken as "row 3, column
    // 5".
    AppendDecimal(cell.row + 1, words);
    *words += ", column ";
    AppendDecimal(cell.column + 1, words);
}

void AppendScore(int32_t score, std::string* words) {
    *words += "Score ";
    AppendDecimal(score, words);
    *words += '.';
}

void AppendSentence(const std::string& sentence, std::string* words) {
    // An empty sentence leaves `words` untouched, so no stray space is left at its end.
    if (sentence.empty()) {
        return;
    }
    if (!words->empty()) {
        *words += ' ';
    }
    *words += sentence;
}

// The cell at (row, column) of a description, or null: a description without a board (a panel
// is open, or the program has not drawn yet) has none.
const DeviceTarget* FindCell(const DeviceTargets& targets, int32_t row, int32_t column) {
    // The search stops at the array's capacity even if `count` claims more, so no index runs past
    // `targets`.
    const int32_t count = targets.count < DEVICE_MAX_TARGETS ? targets.count : DEVICE_MAX_TARGETS;
    // Cells come first, row by row: the usual place is checked before anything is searched.
    const int32_t usual = row * DEVICE_BOARD_CELLS + column;
    // The computed index is only a guess: kind, row and column must all agree before it is
    // trusted, and otherwise the loop below looks at every target.
    if (usual < count && targets.targets[usual].kind == TARGET_CELL &&
        targets.targets[usual].row == row && targets.targets[usual].column == column) {
        return &targets.targets[usual];
    }
    for (int32_t i = 0; i < count; ++i) {
        const DeviceTarget& target = targets.targets[i];
        if (target.kind == TARGET_CELL && target.row == row && target.column == column) {
            return &target;
        }
    }
    return nullptr;
}

} // namespace

// Digits by hand: the page's program then carries no number formatting of the library's.
void AppendDecimal(int32_t value, std::string* text) {
    // The longest value, -2147483648, needs ten digits and a sign, 11 characters; no terminator is
    // stored.
    char digits[12];
    int32_t count = 0;
    // Negating in unsigned arithmetic keeps the lowest int32_t defined: its magnitude, 2147483648,
    // does not fit the signed type.
    uint32_t rest = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // The body runs once even for 0, which therefore gives "0" and not an empty text.
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0) {
        digits[count++] = '-';
    }
    // The digits were collected lowest first, with the sign last: 120 is held as '0', '2', '1',
    // and reading backwards puts it right.
    while (count > 0) {
        text->append(&digits[--count], 1);
    }
}

// The words are string literals: they outlive the call and the caller frees nothing.
const char* CellStateWords(DeviceTargetWhat what) {
    switch (what) {
    case TARGET_BLOCK:
        return "block";
    case TARGET_OBSTACLE:
        return "obstacle";
    case TARGET_REMOVED:
        return "removed";
    default:
        return "empty";
    }
}

std::string TargetWords(const DeviceTarget& target) {
    if (target.kind != TARGET_CELL) {
        // A std::string must not be built from a null pointer, so a target without a name gives an
        // empty text.
        return target.name != nullptr ? target.name : "";
    }
    std::string words;
    AppendPlace(target, true, &words);
    words += ", ";
    words += CellStateWords(target.what);
    return words;
}

const char* PanelNameWords(DevicePanel panel) {
    switch (panel) {
    case DEVICE_PANEL_RULES:
        return "Rules";
    case DEVICE_PANEL_ABOUT:
        return "About";
    case DEVICE_PANEL_LOST:
        return "Game over";
    case DEVICE_PANEL_NEW_LEVEL:
        return "Level won";
    case DEVICE_PANEL_EXIT:
        return "Exit";
    case DEVICE_PANEL_STOP:
        return "Stop";
    default:
        return "";
    }
}

const char* BoardNameWords() {
    return "Board";
}

const char* PressWords() {
    return "Press";
}

std::string PanelWords(const char* panelText) {
    std::string words;
    if (panelText == nullptr) {
        return words;
    }
    // False until the current line has its first character. The joining space waits for that
    // character, so "A\n\nB" becomes "A B", and line breaks at either end add nothing.
    bool lineStarted = false;
    for (const char* c = panelText; *c != '\0'; ++c) {
        if (*c == '\n') {
            lineStarted = false;
            continue;
        }
        // Empty lines (between paragraphs) add nothing; every other line break is one space.
        if (!lineStarted && !words.empty()) {
            words += ' ';
        }
        lineStarted = true;
        words += *c;
    }
    return words;
}

std::string StatusWords(const DeviceTargets& targets) {
    if (targets.level <= 0) {
        return "No game.";
    }
    std::string words = "Level ";
    AppendDecimal(targets.level, &words);
    words += ". ";
    AppendScore(targets.score, &words);
    return words;
}

// The checks run from the most important change to the least and the first that applies is the
// only one spoken: an open panel, a level's beginning, a stopped game, then a placed block.
std::string NewsWords(const DeviceTargets& before, const DeviceTargets& after) {
    std::string words;
    if (after.panel != DEVICE_PANEL_NONE) {
        // A panel that stays open is news only once, even if its text or the score has changed
        // since.
        if (before.panel == after.panel) {
            return words;
        }
        if (after.panel == DEVICE_PANEL_LOST) {
            words = "Five in a row: the game is lost.";
        } else if (after.panel == DEVICE_PANEL_NEW_LEVEL) {
            words = "Level ";
            AppendDecimal(after.level, &words);
            words += " won. ";
            AppendScore(after.score, &words);
        }
        // For the other panels `words` is still empty here, so their text stands alone without a
        // leading space.
        AppendSentence(PanelWords(after.panelText), &words);
        return words;
    }
    // A different level number counts as a beginning even when both descriptions are of a game in
    // play.
    if (after.phase == DEVICE_PLAYING &&
        (before.phase != DEVICE_PLAYING || before.level != after.level)) {
        words = "Level ";
        AppendDecimal(after.level, &words);
        words += " begins. ";
        AppendScore(after.score, &words);
        return words;
    }
    if (after.phase == DEVICE_NO_GAME && before.phase != DEVICE_NO_GAME) {
        return "The game is stopped.";
    }
    if (after.phase != DEVICE_PLAYING) {
        return words;
    }
    const int32_t count = after.count < DEVICE_MAX_TARGETS ? after.count : DEVICE_MAX_TARGETS;
    for (int32_t i = 0; i < count; ++i) {
        const DeviceTarget& cell = after.targets[i];
        if (cell.kind != TARGET_CELL || cell.what != TARGET_BLOCK) {
            continue;
        }
        // The earlier cell is found by its place, not by its index. Null means that the earlier
        // description had no such cell, as when a panel hid the board; its blocks are then not
        // taken for new ones.
        const DeviceTarget* was = FindCell(before, cell.row, cell.column);
        // Only a change from empty to block counts, and the first one in target order ends the
        // search, so one change of description names at most one block.
        if (was != nullptr && was->what == TARGET_EMPTY) {
            words = "Block placed at ";
            AppendPlace(cell, false, &words);
            words += ". ";
            AppendScore(after.score, &words);
            return words;
        }
    }
    return words;
}
