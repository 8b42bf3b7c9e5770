// played_game.cpp: the real-device journal tests' game planned on the headless device, and the
// headless replay of what they recorded.
#include "tests/journals/played_game.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/device.h"
#include "rules/rules.h"
#include "tools/journalgen/journal_games.h"

namespace {

// An empty cell where a block joins no run of five and does not join every block into one.
bool SafeCell(const std::vector<int32_t>& cells, int32_t at) {
    if (cells[at] != CELL_EMPTY) {
        return false;
    }
    std::vector<int32_t> placed = cells;
    placed[at] = CELL_BLOCK;
    int32_t blocks = 0;
    for (int32_t cell : placed) {
        blocks += cell == CELL_BLOCK ? 1 : 0;
    }
    return LongestRunOf(placed) < 5 && LargestGroupOf(placed) < blocks;
}

void PlaceBlocks(int32_t count, std::vector<PlayedStep>* steps) {
    std::vector<int32_t> cells = BoardCells();
    // Spread over the board, as a player's taps are, rather than down the first column.
    for (int32_t i = 0; i < 144 && count > 0; ++i) {
        int32_t at = (i * 37) % 144;
        if (SafeCell(cells, at)) {
            Rect rect = CellRect(at / 12, at % 12);
            TapIn(rect);
            std::vector<int32_t> after = BoardCells();
            ASSERT_EQ(after[at], CELL_BLOCK) << "cell " << at;
            steps->push_back(PlayedStep{true, rect, nullptr, true, Screen()});
            cells = after;
            --count;
        }
    }
    ASSERT_EQ(count, 0) << "no room for the blocks";
}

void Click(const Rect& rect, std::vector<PlayedStep>* steps) {
    TapIn(rect);
    steps->push_back(PlayedStep{true, rect, nullptr, true, Screen()});
}

} // namespace

std::vector<PlayedStep> PlanGame(uint32_t seed, bool keys) {
    std::vector<PlayedStep> steps;
    StartProgram(seed);
    steps.push_back(PlayedStep{false, Rect{0, 0, 0, 0}, nullptr, true, Screen()}); // the start
    Click(START_STOP_BUTTON, &steps);
    PlaceBlocks(5, &steps);
    Click(HELP_BUTTON, &steps);
    Click(CLOSE_MARK, &steps);
    Click(START_STOP_BUTTON, &steps);
    if (keys) {
        // The first key after a click only shows the focus; Escape answers the question No.
        TapIn(NO_BUTTON);
        steps.push_back(PlayedStep{false, Rect{0, 0, 0, 0}, "Tab", false, {}});
        steps.push_back(PlayedStep{false, Rect{0, 0, 0, 0}, "Escape", false, {}});
    } else {
        Click(NO_BUTTON, &steps);
    }
    PlaceBlocks(3, &steps);
    EndProgram();
    return steps;
}

JournalResult ReplayHeadless(const std::vector<uint8_t>& bytes, Frame* last, std::string* line) {
    ResetProgram(0);
    JournalReplayOptions options;
    options.fast = true;
    if (!JournalStartReplay(bytes.data(), bytes.size(), options, line)) {
        return JOURNAL_IDLE;
    }
    WinMain(&PROGRAM_MODULE, nullptr, "", SW_SHOW);
    JournalEndReplay();
    const uint8_t* shown = CoreShownFrame();
    last->assign(shown, shown + 240 * 320 * 2);
    *line = JournalReplayLine();
    ReleaseProgram();
    return JournalReplayResult();
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

int32_t CountMessages(const Journal& journal, uint32_t message, int64_t wParam) {
    int32_t count = 0;
    for (const JournalRecord& record : journal.records) {
        if (record.kind == JOURNAL_MESSAGE && record.message == message &&
            (wParam < 0 || record.wParam == static_cast<uint64_t>(wParam))) {
            ++count;
        }
    }
    return count;
}
