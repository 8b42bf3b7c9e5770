// soak_test.cpp: a long seeded run of random pen-downs and pen-ups on the headless device,
// checking after every message that the board, the counters and the panels stay sound.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "display/display.h"
#include "interface/controls.h"
#include "interface/game_flow.h"
#include "platform/headless.h"
#include "rules/rules.h"
#include "shell/app_state.h"
#include "tests/interface/game_driver.h"
#include "tests/support/frames.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr auto RUN_TIME = std::chrono::seconds(4);
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr auto RUN_TIME = std::chrono::seconds(4);
#else
constexpr auto RUN_TIME = std::chrono::seconds(15);
#endif
#else
constexpr auto RUN_TIME = std::chrono::seconds(15);
#endif
constexpr int32_t MAX_MESSAGES = 30000;

// make soak asks for a number of messages of its own in TOVRIN_SOAK_MESSAGES and gets exactly
// that many, however long they take; without it the run is bounded in time and in count. 0 when
// none is asked for.
int32_t RequestedMessages() {
    const char* value = std::getenv("TOVRIN_SOAK_MESSAGES");
    if (value == nullptr || *value == '\0') {
        return 0;
    }
    char* end = nullptr;
    const long long count = std::strtoll(value, &end, 10);
    if (*end != '\0' || count <= 0 || count > INT32_MAX) {
        ADD_FAILURE() << "TOVRIN_SOAK_MESSAGES must be a positive count, not \"" << value << "\"";
        return 0;
    }
    return static_cast<int32_t>(count);
}

struct Target {
    Rect rect;
    int32_t weight;
};

// Where the pen goes: mostly the board, often a button or a panel's hot rectangle, sometimes
// anywhere on the screen or just off it.
const Target TARGETS[] = {
    {BOARD_AREA, 40},     {START_STOP_BUTTON, 5}, {HELP_BUTTON, 3},  {ABOUT_BUTTON, 3},
    {MINIMIZE_BUTTON, 1}, {CLOSE_BUTTON, 1},      {YES_BUTTON, 6},   {NO_BUTTON, 6},
    {CLOSE_MARK, 6},      {LOST_OK, 6},           {NEW_LEVEL_OK, 6}, {{0, 0, 241, 321}, 10},
};

// How many separate groups of joined blocks the board holds.
int32_t GroupCount(const std::vector<int32_t>& cells) {
    std::vector<int32_t> rest = cells;
    int32_t groups = 0;
    for (int32_t start = 0; start < 144; ++start) {
        if (rest[start] != CELL_BLOCK) {
            continue;
        }
        ++groups;
        std::vector<int32_t> stack{start};
        rest[start] = CELL_EMPTY;
        while (!stack.empty()) {
            const int32_t at = stack.back();
            stack.pop_back();
            const int32_t col = at / 12;
            const int32_t row = at % 12;
            const int32_t next[4][2] = {
                {col - 1, row}, {col + 1, row}, {col, row - 1}, {col, row + 1}};
            for (const auto& n : next) {
                if (n[0] >= 0 && n[0] < 12 && n[1] >= 0 && n[1] < 12 &&
                    rest[n[0] * 12 + n[1]] == CELL_BLOCK) {
                    rest[n[0] * 12 + n[1]] = CELL_EMPTY;
                    stack.push_back(n[0] * 12 + n[1]);
                }
            }
        }
    }
    return groups;
}

struct Soak {
    std::mt19937 random{20261218};
    bool countersShown = false; // the counters show digits once a game has started
    bool panelWasOpen = false;
    Frame savedWhenOpened;
    int32_t messages = 0;
    int32_t games = 0;
    int32_t levelsWon = 0;
    int32_t gamesLost = 0;
    int32_t panels = 0;
    int32_t restarts = 0;

    int32_t Uniform(int32_t low, int32_t high) { // low <= value < high
        return std::uniform_int_distribution<int32_t>(low, high - 1)(random);
    }

    void PickPoint(int32_t& x, int32_t& y) {
        int32_t total = 0;
        for (const Target& t : TARGETS) {
            total += t.weight;
        }
        int32_t pick = Uniform(0, total);
        for (const Target& t : TARGETS) {
            if (pick < t.weight) {
                x = Uniform(t.rect.left, t.rect.right);
                y = Uniform(t.rect.top, t.rect.bottom);
                return;
            }
            pick -= t.weight;
        }
    }

    // A tap a player aiming to win would make: an empty cell that joins groups without
    // completing a line. Random taps alone almost never win a level.
    bool PickJoiningCell(int32_t& x, int32_t& y) {
        auto cells = BoardCells();
        int32_t best = GroupCount(cells);
        std::vector<int32_t> choices;
        for (int32_t at = 0; at < 144; ++at) {
            if (cells[at] != CELL_EMPTY) {
                continue;
            }
            cells[at] = CELL_BLOCK;
            if (LongestRunOf(cells) < 5) {
                const int32_t groups = GroupCount(cells);
                if (groups < best) {
                    best = groups;
                    choices.clear();
                }
                if (groups == best) {
                    choices.push_back(at);
                }
            }
            cells[at] = CELL_EMPTY;
        }
        if (choices.empty()) {
            return false;
        }
        const int32_t at =
            choices[static_cast<size_t>(Uniform(0, static_cast<int32_t>(choices.size())))];
        x = (at / 12) * 20 + Uniform(0, 20);
        y = (at % 12) * 20 + Uniform(0, 20);
        return true;
    }

    void Restart() {
        ++restarts;
        StartProgram(static_cast<uint32_t>(random()));
        countersShown = false;
        panelWasOpen = false;
    }

    void Check() {
        const auto cells = BoardCells();
        ASSERT_LT(LongestRunOf(cells), 5) << "after message " << messages;
        for (int32_t cell : cells) {
            ASSERT_NE(cell, CELL_MARK) << "after message " << messages;
        }
        if (gameState.running) {
            countersShown = true;
        }
        if (countersShown) {
            const Frame screen = Screen();
            ASSERT_TRUE(LevelCounterOn(screen) == CounterPixels(gameState.level))
                << "level " << gameState.level << " after message " << messages;
            ASSERT_TRUE(ScoreCounterOn(screen) == CounterPixels(gameState.shownScore))
                << "score " << gameState.shownScore << " after message " << messages;
        }
        if (!panelWasOpen && uiState.panelOpen) {
            ++panels;
            const uint8_t* saved = appState.surface->savedScreen;
            savedWhenOpened.assign(saved, saved + FRAME_BYTES);
        } else if (panelWasOpen && !uiState.panelOpen) {
            ASSERT_TRUE(BackBuffer() == savedWhenOpened) << "after message " << messages;
        }
        panelWasOpen = uiState.panelOpen;
    }
};

// Plays until `limit` messages (or the run's time, when none were asked for); a fault ends it.
void Play(Soak& soak, int32_t requested, int32_t limit,
          std::chrono::steady_clock::time_point deadline) {
    bool down = false;
    while (soak.messages < limit &&
           (requested > 0 || std::chrono::steady_clock::now() < deadline)) {
        // Mostly pen-downs and pen-ups in turn; now and then one of them is lost.
        if (soak.Uniform(0, 10) != 0) {
            down = !down;
        }
        int32_t x = 0;
        int32_t y = 0;
        const bool aim = down && gameState.running && !uiState.panelOpen && soak.Uniform(0, 10) < 8;
        if (!aim || !soak.PickJoiningCell(x, y)) {
            soak.PickPoint(x, y);
        }
        const bool wasRunning = gameState.running;
        const bool wasLost = uiState.pendingGameOver;
        const int32_t level = gameState.level;
        if (down) {
            PenDown(x, y);
        } else {
            PenUp(x, y);
        }
        ++soak.messages;
        if (HeadlessQuitPosted()) {
            soak.Restart(); // the exit question was answered "Yes"
            continue;
        }
        if (!HeadlessWindowVisible(HeadlessMainWindow())) {
            EXPECT_EQ(WinMain(&PROGRAM_MODULE, nullptr, "", SW_SHOW), 0); // a second start
            HeadlessPump();
        }
        soak.games += !wasRunning && gameState.running;
        soak.levelsWon += gameState.level == level + 1 && wasRunning;
        soak.gamesLost += !wasLost && uiState.pendingGameOver;
        ASSERT_NO_FATAL_FAILURE(soak.Check());
    }
}

TEST(SoakTest, RandomPenInputKeepsBoardCountersAndPanelsSound) {
    const int32_t requested = RequestedMessages();
    if (::testing::Test::HasFailure()) {
        return;
    }
    const int32_t limit = requested > 0 ? requested : MAX_MESSAGES;
    Soak soak;
    // The running program's journal: a fault leaves the game that shows it, to be replayed.
    std::vector<uint8_t> journal;
    RecordEachStart(&journal);
    StartProgram(99);
    const auto start = std::chrono::steady_clock::now();
    Play(soak, requested, limit, start + RUN_TIME);
    RecordEachStart(nullptr);
    if (::testing::Test::HasFailure()) {
        const std::string path = TestOutputDirectory() + "/soak.journal";
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(journal.data(), 1, journal.size(), file);
            std::fclose(file);
            std::printf("the game of the fault: %s (tools/replay plays it)\n", path.c_str());
        }
        return;
    }
    EndProgram();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int32_t perSecond = static_cast<int32_t>(soak.messages / seconds);
    ::testing::Test::RecordProperty("messages", soak.messages);
    ::testing::Test::RecordProperty("messagesPerSecond", perSecond);
    ::testing::Test::RecordProperty("games", soak.games);
    ::testing::Test::RecordProperty("levelsWon", soak.levelsWon);
    ::testing::Test::RecordProperty("gamesLost", soak.gamesLost);
    ::testing::Test::RecordProperty("panels", soak.panels);
    ::testing::Test::RecordProperty("restarts", soak.restarts);
    std::printf("%d messages in %.1f s, %d messages per second; %d games, %d levels won, "
                "%d games lost, %d panels, %d restarts\n",
                soak.messages, seconds, perSecond, soak.games, soak.levelsWon, soak.gamesLost,
                soak.panels, soak.restarts);
}

} // namespace
