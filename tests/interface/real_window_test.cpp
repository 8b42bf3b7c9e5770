// real_window_test.cpp: the real program in a window on a private X server managed by openbox,
// played with X test clicks and read back through X screenshots: start, a turn, the rules, the
// exit; a minimise and restore in the middle of a game; taps that reach the minimised game; a
// close behind a queue of taps.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "display/display.h"
#include "rules/rules.h"
#include "tests/interface/game_driver.h"
#include "tests/platform/desktop/x_test_client.h"
#include "tests/support/frames.h"

namespace {

constexpr int32_t WAIT_MS = 15000;

class RealWindowGameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(XTestStart(&x, 1280, 1024)) << x.error;
        ASSERT_TRUE(XTestStartWindowManager(&x)) << x.error;
        // A runtime directory of our own, so that no copy of the game outside the test is found.
        char pattern[] = "/tmp/tovrin-gameplay-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtimeDirectory = pattern;
        chmod(runtimeDirectory.c_str(), 0700);
        trace = runtimeDirectory + "/trace";
        ASSERT_NO_FATAL_FAILURE(StartGame());
    }

    // Starts the game and waits for its window at a whole multiple of the screen.
    void StartGame() {
        game = XTestSpawn(x, {TOVRIN_PROGRAM},
                          {"XDG_RUNTIME_DIR=" + runtimeDirectory, "SDL_AUDIODRIVER=dummy",
                           "TOVRIN_TRACE=" + trace});
        window = XTestWaitForWindow(&x, "Tovrin", WAIT_MS);
        ASSERT_NE(window, 0u) << XTestReadErrors(&game);
        // The window may be resized after it is mapped: wait for a whole multiple of the screen.
        factor = 0;
        const auto deadline = Deadline();
        while (std::chrono::steady_clock::now() < deadline) {
            const XTestGeometry g = XTestWindowGeometry(&x, window);
            if (g.width >= 240 && g.width % 240 == 0 && g.width / 240 * 320 == g.height) {
                factor = g.width / 240;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_GT(factor, 0);
    }

    void TearDown() override {
        if (game.exitStatus < 0) {
            XTestKill(&game);
        }
        XTestStop(&x);
        const std::string command = "rm -rf '" + runtimeDirectory + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    static std::chrono::steady_clock::time_point Deadline() {
        return std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
    }

    // The window's picture brought back to device pixels in 5-6-5 form.
    bool Shot(Frame* frame) {
        XTestImage image;
        if (!XTestScreenshot(&x, window, &image) || image.width != 240 * factor ||
            image.height != 320 * factor) {
            return false;
        }
        *frame = RgbToFrame(image.rgb.data(), image.width, factor);
        return true;
    }

    // Waits until the window shows what `wanted` accepts; the last picture taken stays in *shot.
    bool WaitFor(const std::function<bool(const Frame&)>& wanted, Frame* shot, const char* what) {
        const auto deadline = Deadline();
        while (std::chrono::steady_clock::now() < deadline) {
            if (Shot(shot) && wanted(*shot)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        if (!shot->empty()) {
            WriteFramePng(TestOutputDirectory() + "/" + what + ".png", shot->data());
        }
        ADD_FAILURE() << "the window never showed " << what << "; last picture in "
                      << TestOutputDirectory();
        return false;
    }

    // A click in the middle of a rectangle of device pixels.
    void ClickIn(const Rect& rect) {
        const int32_t cx = (rect.left + rect.right) / 2;
        const int32_t cy = (rect.top + rect.bottom) / 2;
        ASSERT_TRUE(XTestClick(&x, window, cx * factor + factor / 2, cy * factor + factor / 2));
    }

    // The game's own account of what it took and when it waits (TOVRIN_TRACE): how many pen
    // events it was handed, and whether its last word is a wait for input with no end.
    void ReadTrace(int32_t* pens, bool* waiting) {
        *pens = 0;
        *waiting = false;
        FILE* file = std::fopen(trace.c_str(), "r");
        if (file == nullptr) {
            return;
        }
        char line[256];
        while (std::fgets(line, sizeof line, file) != nullptr) {
            *pens += std::strstr(line, " pen ") != nullptr ? 1 : 0;
            *waiting = std::strstr(line, " sleep -1") != nullptr;
        }
        std::fclose(file);
    }

    XTestDisplay x;
    std::string runtimeDirectory;
    std::string trace;
    XTestChild game;
    uint64_t window = 0;
    int32_t factor = 0;
};

bool RegionIs(const Frame& shot, const Rect& rect, const Frame& pixels) {
    return Region(shot, rect) == pixels;
}

// Empty cells to play one after another, each leaving no run of five and more than one group,
// so that none of the turns ends the level or the game; at most `count` of them. `cells` is
// left with their blocks placed.
std::vector<int32_t> QuietTurns(std::vector<int32_t>* cells, int32_t count) {
    std::vector<int32_t> turns;
    for (int32_t at = 0; at < 144 && static_cast<int32_t>(turns.size()) < count; ++at) {
        if ((*cells)[at] != CELL_EMPTY) {
            continue;
        }
        std::vector<int32_t> after = *cells;
        after[at] = CELL_BLOCK;
        const int32_t blocks =
            static_cast<int32_t>(std::count(after.begin(), after.end(), CELL_BLOCK));
        if (LongestRunOf(after) < 5 && LargestGroupOf(after) < blocks) {
            turns.push_back(at);
            *cells = after;
        }
    }
    return turns;
}

bool Minimised(const XTestWindowState& state) {
    return XTestIsMinimised(state);
}
bool Shown(const XTestWindowState& state) {
    return XTestIsShown(state);
}

// Starts one after another, each dealing level 1 with Start/Stop: each deals a board of its own.
TEST_F(RealWindowGameTest, EveryStartDealsAFirstLevelOfItsOwn) {
    constexpr size_t STARTS = 4;
    const Frame one = CounterPixels(1);
    std::set<std::vector<int32_t>> boards;
    for (size_t start = 0; start < STARTS; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        if (start > 0) {
            // The last copy gone first, or the new start would hand over to it.
            ASSERT_TRUE(XTestWaitForWindowGone(&x, "Tovrin", WAIT_MS));
            ASSERT_NO_FATAL_FAILURE(StartGame());
        }
        Frame shot;
        std::vector<int32_t> cells;
        ClickIn(START_STOP_BUTTON);
        ASSERT_TRUE(WaitFor(
            [&](const Frame& f) { return RegionIs(f, LEVEL_COUNTER, one) && ReadBoard(f, &cells); },
            &shot, "level-one"));
        boards.insert(cells);
        ASSERT_TRUE(XTestCloseWindow(&x, window));
        ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS)) << "the game did not end";
    }
    EXPECT_EQ(boards.size(), STARTS) << "of " << STARTS << " starts";
}

TEST_F(RealWindowGameTest, AfterMinimiseAndRestoreTheCurrentBoardIsShownAndPlaysOn) {
    Frame shot;
    const Frame one = CounterPixels(1);
    ClickIn(START_STOP_BUTTON);
    std::vector<int32_t> cells;
    ASSERT_TRUE(WaitFor(
        [&](const Frame& f) { return RegionIs(f, LEVEL_COUNTER, one) && ReadBoard(f, &cells); },
        &shot, "level-one"));
    const std::vector<int32_t> turns = QuietTurns(&cells, 2);
    ASSERT_EQ(turns.size(), 2u);

    // A block placed while shown: the screen holds the current board with it.
    Frame placed(FRAME_BYTES, 0); // the two cells once their blocks have appeared
    for (int32_t at : turns) {
        const Rect cell = CellRect(at / 12, at % 12);
        DrawStripFrame(placed, at / 12, at % 12, APPEAR_STRIP, 14);
        DrawImage(placed, PlainImage(137), cell.left + 1, cell.top + 1, true);
    }
    const Rect first = CellRect(turns[0] / 12, turns[0] % 12);
    ClickIn(first);
    ASSERT_TRUE(WaitFor([&](const Frame& f) { return RegionIs(f, first, Region(placed, first)); },
                        &shot, "first-block"));
    // The last present may still be on its way: take the picture once it has stood still for
    // 300 ms, however late a loaded machine shows it.
    Frame settled;
    auto changed = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor(
        [&](const Frame& f) {
            if (f != settled) {
                settled = f;
                changed = std::chrono::steady_clock::now();
                return false;
            }
            return std::chrono::steady_clock::now() - changed >= std::chrono::milliseconds(300);
        },
        &shot, "settled"));
    const Frame current = settled;

    ASSERT_TRUE(XTestIconify(&x, window));
    ASSERT_TRUE(XTestWaitForState(&x, window, Minimised, WAIT_MS));
    ASSERT_TRUE(XTestActivate(&x, window));
    ASSERT_TRUE(XTestWaitForState(&x, window, Shown, WAIT_MS));
    ASSERT_TRUE(WaitFor([&](const Frame& f) { return f == current; }, &shot, "restored"));

    // Live: the next tap shows its block.
    const Rect second = CellRect(turns[1] / 12, turns[1] % 12);
    ClickIn(second);
    ASSERT_TRUE(WaitFor([&](const Frame& f) { return RegionIs(f, second, Region(placed, second)); },
                        &shot, "second-block"));
}

TEST_F(RealWindowGameTest, TapsThatReachTheMinimisedGameCostNoTimeAndShowNoSlideLater) {
    // The start picture, once it stands still.
    Frame before;
    Frame shot;
    const auto settle = Deadline();
    while (!(Shot(&shot) && shot == before)) {
        ASSERT_LT(std::chrono::steady_clock::now(), settle) << "the picture never stood still";
        before = shot;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ASSERT_TRUE(XTestIconify(&x, window));
    ASSERT_TRUE(XTestWaitForState(&x, window, Minimised, WAIT_MS));
    // The game has given up its display; twenty taps still reach it and open and close the
    // rules ten times: 23 s of slides, drawn nowhere.
    int32_t pens = 0;
    bool waiting = false;
    ReadTrace(&pens, &waiting);
    const int32_t pensBefore = pens;
    for (int32_t i = 0; i < 10; ++i) {
        for (const Rect& rect : {HELP_BUTTON, CLOSE_MARK}) {
            const int32_t cx = ((rect.left + rect.right) / 2) * factor + factor / 2;
            const int32_t cy = ((rect.top + rect.bottom) / 2) * factor + factor / 2;
            ASSERT_TRUE(XTestSendButton(&x, window, cx, cy, true));
            ASSERT_TRUE(XTestSendButton(&x, window, cx, cy, false));
        }
    }
    // All of them taken and the game waiting again, long before the slides could have played:
    // the work left is a few milliseconds, the deadline 15 s.
    const auto deadline = Deadline();
    for (;;) {
        ReadTrace(&pens, &waiting);
        if (pens >= pensBefore + 40 && waiting) {
            break;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << "the minimised game was still busy: " << pens - pensBefore << " pen events taken";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Back on the screen, as it was left, and it stays so: no slide of a queued tap follows.
    ASSERT_TRUE(XTestActivate(&x, window));
    ASSERT_TRUE(XTestWaitForState(&x, window, Shown, WAIT_MS));
    ASSERT_TRUE(WaitFor([&](const Frame& f) { return f == before; }, &shot, "restored"));
    for (int32_t look = 0; look < 10; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(Shot(&shot));
        ASSERT_EQ(shot, before) << "the picture changed after the restore";
    }
}

TEST_F(RealWindowGameTest, TheTitleBarCloseEndsWithinTheAnimationNotAfterTheQueuedTaps) {
    Frame shot;
    const Frame one = CounterPixels(1);
    ClickIn(START_STOP_BUTTON);
    std::vector<int32_t> cells;
    ASSERT_TRUE(WaitFor(
        [&](const Frame& f) { return RegionIs(f, LEVEL_COUNTER, one) && ReadBoard(f, &cells); },
        &shot, "level-one"));
    // Every tap plays a 14-frame appearing strip of 20 ms a frame: 30 queue up over 8 s.
    const std::vector<int32_t> turns = QuietTurns(&cells, 30);
    ASSERT_GE(turns.size(), 20u);
    for (int32_t at : turns) {
        ClickIn(CellRect(at / 12, at % 12));
    }
    // What the board shows when the close is sent, and the last picture before the window goes.
    Frame atClose;
    ASSERT_TRUE(Shot(&atClose));
    ASSERT_TRUE(XTestCloseWindow(&x, window));
    Frame last = atClose;
    const auto deadline = Deadline();
    while (!XTestWaitExit(&game, 20)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the game did not end";
        Frame now;
        if (Shot(&now)) {
            last = now;
        }
    }
    EXPECT_TRUE(WIFEXITED(game.exitStatus) && WEXITSTATUS(game.exitStatus) == 0)
        << "status " << game.exitStatus;
    // The block under way may finish, and at most one more tap may have been taken with it;
    // played in order, the queued taps would have filled every one of their cells first.
    int32_t played = 0;
    for (int32_t at : turns) {
        const Rect cell = CellRect(at / 12, at % 12);
        played += Region(last, cell) != Region(atClose, cell) ? 1 : 0;
    }
    if (played > 2) {
        WriteFramePng(TestOutputDirectory() + "/at-close.png", atClose.data());
        WriteFramePng(TestOutputDirectory() + "/last.png", last.data());
    }
    EXPECT_LE(played, 2) << "the close waited for the queued taps; pictures in "
                         << TestOutputDirectory();
}

TEST_F(RealWindowGameTest, StartATurnTheRulesAndTheExitInTheRealWindow) {
    Frame shot;
    const Frame one = CounterPixels(1);
    ClickIn(START_STOP_BUTTON);
    std::vector<int32_t> cells;
    ASSERT_TRUE(WaitFor(
        [&](const Frame& f) { return RegionIs(f, LEVEL_COUNTER, one) && ReadBoard(f, &cells); },
        &shot, "level-one"));
    EXPECT_LT(LongestRunOf(cells), 5);

    // An empty cell whose block completes no line and leaves more than one group.
    int32_t target = -1;
    for (int32_t at = 0; at < 144 && target < 0; ++at) {
        if (cells[at] != CELL_EMPTY) {
            continue;
        }
        std::vector<int32_t> after = cells;
        after[at] = CELL_BLOCK;
        const int32_t blocks =
            static_cast<int32_t>(std::count(after.begin(), after.end(), CELL_BLOCK));
        if (LongestRunOf(after) < 5 && LargestGroupOf(after) < blocks) {
            target = at;
            cells = after;
        }
    }
    ASSERT_GE(target, 0);
    const int32_t col = target / 12;
    const int32_t row = target % 12;
    Frame placed(FRAME_BYTES, 0);
    DrawStripFrame(placed, col, row, APPEAR_STRIP, 14);
    DrawImage(placed, PlainImage(137), col * 20 + 1, row * 20 + 1, true);
    const Frame score = CounterPixels(LargestGroupOf(cells));
    ClickIn(CellRect(col, row));
    ASSERT_TRUE(WaitFor(
        [&](const Frame& f) {
            return RegionIs(f, CellRect(col, row), Region(placed, CellRect(col, row))) &&
                   RegionIs(f, SCORE_COUNTER, score);
        },
        &shot, "placed"));
    const Frame beforeRules = shot;

    Frame rules = beforeRules;
    DrawPanel(rules, RULES_PANEL);
    ClickIn(HELP_BUTTON);
    ASSERT_TRUE(WaitFor([&](const Frame& f) { return f == rules; }, &shot, "rules"));
    ClickIn(CLOSE_MARK);
    ASSERT_TRUE(WaitFor([&](const Frame& f) { return f == beforeRules; }, &shot, "rules-closed"));

    Frame question = beforeRules;
    DrawPanel(question, EXIT_PANEL);
    ClickIn(CLOSE_BUTTON);
    ASSERT_TRUE(WaitFor([&](const Frame& f) { return f == question; }, &shot, "exit-question"));
    ClickIn(YES_BUTTON);
    ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS)) << "the game did not end after \"Yes\"";
    EXPECT_TRUE(WIFEXITED(game.exitStatus) && WEXITSTATUS(game.exitStatus) == 0)
        << "status " << game.exitStatus;
}

} // namespace
