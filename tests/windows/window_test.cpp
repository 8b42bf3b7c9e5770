// window_test.cpp: the Windows program under Wine on a private X server managed by openbox: its
// window shows the headless device's frames at the window's scale (a seeded game played by
// clicks, tap after tap), minimising and restoring suspend and resume it, starts hand over to
// the running copy, the message box is owned by the game's window, an idle game wakes for
// nothing, the game is told it runs on Windows 10, and the installer installs, starts and
// uninstalls silently.
//
// Wine's own start-up stays out of every wait that is measured: the Wine prefix is made once per
// test run before this program (windows.window.prefix), and one X server and one wineserver
// serve all the tests here.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/command_line/command_line.h"
#include "platform/device.h"
#include "rules/rules.h"
#include "tests/interface/game_driver.h"
#include "tests/platform/desktop/probe_pattern.h"
#include "tests/platform/desktop/x_test_client.h"
#include "tests/support/frames.h"
#include "tests/windows/listed_windows.h"
#include "tests/windows/wine_fixture.h"

namespace {

using namespace wine_fixture;

class WindowsWindowTest : public WineWindowTest {};

// The first screen as the headless device shows it, and a game of a known seed played tap by
// tap: after each tap the window settles on the headless device's frame for the same tap.
TEST_F(WindowsWindowTest, TheWindowShowsTheHeadlessFramesTapByTap) {
    constexpr uint32_t SEED = 7;
    StartProgram(SEED);
    std::vector<Frame> expected{Screen()};
    std::vector<Rect> taps{START_STOP_BUTTON};
    TapIn(START_STOP_BUTTON);
    expected.push_back(Screen());
    // Three empty cells of the level the seed deals, one after another.
    std::vector<int32_t> cells = BoardCells();
    for (int32_t at = 0; at < 144 && taps.size() < 4; ++at) {
        if (cells[at] == CELL_EMPTY) {
            taps.push_back(CellRect(at / 12, at % 12));
            TapIn(taps.back());
            expected.push_back(Screen());
            cells = BoardCells();
        }
    }
    EndProgram();
    ASSERT_EQ(taps.size(), 4u);

    XTestChild& game = StartGame({"--seed", std::to_string(SEED)});
    int32_t factor = 0;
    uint64_t window = WaitForGameWindow(&game, &factor);
    ASSERT_NE(window, 0u);
    // 1024 rows less openbox's frame hold three times 320.
    EXPECT_EQ(factor, 3);
    EXPECT_EQ(WaitForFrame(window, factor, expected[0], "startup"), 0);
    for (size_t i = 0; i < taps.size(); ++i) {
        SCOPED_TRACE("tap " + std::to_string(i + 1));
        const Rect& rect = taps[i];
        int32_t cx = (rect.left + rect.right) / 2;
        int32_t cy = (rect.top + rect.bottom) / 2;
        ASSERT_TRUE(
            XTestClick(display, window, cx * factor + factor / 2, cy * factor + factor / 2));
        std::string what = "tap-" + std::to_string(i + 1);
        ASSERT_EQ(WaitForFrame(window, factor, expected[i + 1], what.c_str()), 0);
    }
    ASSERT_TRUE(XTestCloseWindow(display, window));
    ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
    EXPECT_TRUE(ExitedWith(game, 0));
}

// Starts one after another without a seed, each dealing level 1 with Start/Stop: each deals a
// board of its own.
TEST_F(WindowsWindowTest, EveryStartDealsAFirstLevelOfItsOwn) {
    constexpr size_t STARTS = 4;
    StartProgram(1);
    const Frame first = Screen();
    EndProgram();
    const Frame one = CounterPixels(1);
    std::set<std::vector<int32_t>> boards;
    for (size_t start = 0; start < STARTS; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        XTestChild& game = StartGame();
        int32_t factor = 0;
        uint64_t window = WaitForGameWindow(&game, &factor);
        ASSERT_NE(window, 0u);
        // Ready for the click once its first screen is drawn.
        ASSERT_EQ(WaitForFrame(window, factor, first, "startup"), 0);
        int32_t cx = (START_STOP_BUTTON.left + START_STOP_BUTTON.right) / 2;
        int32_t cy = (START_STOP_BUTTON.top + START_STOP_BUTTON.bottom) / 2;
        ASSERT_TRUE(
            XTestClick(display, window, cx * factor + factor / 2, cy * factor + factor / 2));
        Frame shown;
        std::vector<int32_t> cells;
        ASSERT_TRUE(WaitForShown(
            window, factor,
            [&](const Frame& f) { return LevelCounterOn(f) == one && ReadBoard(f, &cells); },
            &shown, "level-one"))
            << "no first level";
        boards.insert(cells);
        ASSERT_TRUE(XTestCloseWindow(display, window));
        ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
        // Gone before the next start, which would otherwise hand over to it.
        ASSERT_TRUE(XTestWaitForWindowGone(display, TITLE, WAIT_MS));
    }
    EXPECT_EQ(boards.size(), STARTS) << "of " << STARTS << " starts";
}

TEST_F(WindowsWindowTest, MinimisingSuspendsAndRestoringFromTheTaskbarResumesLive) {
    StartProgram(1);
    Frame first = Screen();
    TapIn(START_STOP_BUTTON);
    Frame started = Screen();
    EndProgram();

    XTestChild& game = StartGame({"--seed", "1"});
    int32_t factor = 0;
    uint64_t window = WaitForGameWindow(&game, &factor);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(WaitForFrame(window, factor, first, "before-minimise"), 0);
    ASSERT_TRUE(XTestIconify(display, window));
    ASSERT_TRUE(XTestWaitForState(display, window, Minimised, WAIT_MS));
    // Still listed: the taskbar brings it back.
    EXPECT_EQ(ListedWindows(display, TITLE), 1);
    ASSERT_TRUE(XTestActivate(display, window));
    ASSERT_TRUE(XTestWaitForState(display, window, Shown, WAIT_MS));
    EXPECT_EQ(WaitForFrame(window, factor, first, "restored"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(WINE_RESTORE_SETTLE_MS));
    // Live: the next tap plays.
    int32_t cx = (START_STOP_BUTTON.left + START_STOP_BUTTON.right) / 2;
    int32_t cy = (START_STOP_BUTTON.top + START_STOP_BUTTON.bottom) / 2;
    ASSERT_TRUE(XTestClick(display, window, cx * factor, cy * factor));
    EXPECT_EQ(WaitForFrame(window, factor, started, "after-restore-tap"), 0);
    ASSERT_TRUE(XTestCloseWindow(display, window));
    ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
}

TEST_F(WindowsWindowTest, ASecondStartBringsTheFirstBackAndEndsWithZero) {
    XTestChild& first = StartGame();
    int32_t factor = 0;
    uint64_t window = WaitForGameWindow(&first, &factor);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(XTestIconify(display, window));
    ASSERT_TRUE(XTestWaitForState(display, window, Minimised, WAIT_MS));
    XTestChild& second = StartGame();
    ASSERT_TRUE(XTestWaitExit(&second, WAIT_MS));
    EXPECT_TRUE(ExitedWith(second, 0)) << XTestReadErrors(&second);
    EXPECT_TRUE(XTestWaitForState(display, window, Shown, WAIT_MS));
    EXPECT_EQ(ListedWindows(display, TITLE), 1);
    EXPECT_LT(first.exitStatus, 0) << "the first copy ended";
    ASSERT_TRUE(XTestCloseWindow(display, window));
    ASSERT_TRUE(XTestWaitExit(&first, WAIT_MS));
    EXPECT_TRUE(ExitedWith(first, 0));
}

// Any program of the session can post to the game's window; of the resume's message number
// only the resume itself, with both parameters 0, brings the game back.
TEST_F(WindowsWindowTest, OnlyTheResumeWithBothParametersZeroBringsTheGameBack) {
    XTestChild& game = StartGame();
    int32_t factor = 0;
    uint64_t window = WaitForGameWindow(&game, &factor);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(XTestIconify(display, window));
    ASSERT_TRUE(XTestWaitForState(display, window, Minimised, WAIT_MS));
    auto post = [&](const char* wParam, const char* lParam) {
        XTestChild& peer = Start({TOVRIN_WINDOWS_PEER, "TOVRIN", TITLE, "1024", wParam, lParam});
        EXPECT_TRUE(XTestWaitExit(&peer, WAIT_MS));
        EXPECT_TRUE(ExitedWith(peer, 0)) << "the peer found no window";
    };
    for (const auto& [wParam, lParam] :
         {std::pair{"1", "0"}, std::pair{"0", "1"}, std::pair{"4294967295", "-1"}}) {
        SCOPED_TRACE(std::string(wParam) + " " + lParam);
        post(wParam, lParam);
    }
    // Given time to act on them, the game stays minimised.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(XTestIsMinimised(XTestReadWindowState(display, window)));
    post("0", "0");
    EXPECT_TRUE(XTestWaitForState(display, window, Shown, WAIT_MS));
    ASSERT_TRUE(XTestCloseWindow(display, window));
    ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
    EXPECT_TRUE(ExitedWith(game, 0));
}

TEST_F(WindowsWindowTest, SimultaneousStartsLeaveExactlyOneWindow) {
    constexpr int32_t STARTS = 4;
    std::vector<XTestChild*> games;
    for (int32_t i = 0; i < STARTS; ++i) {
        games.push_back(&StartGame());
    }
    uint64_t window = XTestWaitForWindow(display, TITLE, WAIT_MS);
    ASSERT_NE(window, 0u);
    // Every start but one hands over and ends; the one left runs the window. Their ends are
    // waited for together, as long as any wait here: a loaded machine may take seconds over a
    // start under Wine.
    int32_t running = STARTS;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
    while (running > 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        running = 0;
        for (XTestChild* game : games) {
            running += XTestWaitExit(game, 0) ? 0 : 1;
        }
    }
    for (XTestChild* game : games) {
        if (game->exitStatus >= 0) {
            EXPECT_TRUE(ExitedWith(*game, 0)) << XTestReadErrors(game);
        }
    }
    EXPECT_EQ(running, 1);
    EXPECT_EQ(ListedWindows(display, TITLE), 1);
    ASSERT_TRUE(XTestCloseWindow(display, window));
    for (XTestChild* game : games) {
        if (game->exitStatus < 0) {
            EXPECT_TRUE(XTestWaitExit(game, WAIT_MS));
        }
    }
}

bool FullScreen(const XTestWindowState& state) {
    return state.fullScreen;
}
bool Windowed(const XTestWindowState& state) {
    return !state.fullScreen && XTestIsShown(state);
}

// The mouse is the pen, held by the window until it is let go; the game's keys arrive as its
// virtual keys; F11 and Alt+Enter switch full screen and never reach the program. (In whole
// scales, whose bars leave the picture's place plain to see; the fill has its own test.)
TEST_F(WindowsWindowTest, MouseKeysAndFullScreenReachTheProgramAsTheHandheldsInput) {
    XTestChild& probe = Start({TOVRIN_WINDOWS_PROBE, "--integer-scale"});
    std::string line;
    ASSERT_TRUE(ReadLine(&probe, &line)) << XTestReadErrors(&probe);
    ASSERT_EQ(line, "ready");
    uint64_t window = XTestWaitForWindow(display, "Tovrin Probe", WAIT_MS);
    ASSERT_NE(window, 0u);
    XTestGeometry windowed = XTestWindowGeometry(display, window);
    ASSERT_EQ(windowed.width, 720);

    struct Press {
        int32_t downX, downY; // window pixels
        int32_t upX, upY;
        const char* down; // what the program hears
        const char* up;
    };
    for (const Press& press : {
             Press{301, 151, 301, 151, "down 100 50", "up 100 50"},
             Press{3, 957, 5, 958, "down 1 319", "up 1 319"},
             // Let go beyond the window's right edge: the pen lifts at the nearest pixel.
             Press{30, 30, 850, 31, "down 10 10", "up 239 10"},
         }) {
        SCOPED_TRACE(press.down);
        ASSERT_TRUE(XTestButton(display, window, press.downX, press.downY, true));
        ASSERT_TRUE(XTestButton(display, window, press.upX, press.upY, false));
        ASSERT_TRUE(ReadLine(&probe, &line));
        EXPECT_EQ(line, press.down);
        ASSERT_TRUE(ReadLine(&probe, &line));
        EXPECT_EQ(line, press.up);
    }

    ASSERT_TRUE(XTestMovePointer(display, window, 10, 10));
    ASSERT_TRUE(XTestFocus(display, window));
    struct Key {
        const char* key;
        const char* line;
    };
    for (const Key& key : {Key{"q", "key 81"}, Key{"7", "key 55"}, Key{"Return", "key 13"},
                           Key{"BackSpace", "key 8"}, Key{"Escape", "key 27"},
                           Key{"space", "key 32"}, Key{"Control_L", "key 17"}}) {
        ASSERT_TRUE(XTestKey(display, key.key, true));
        ASSERT_TRUE(XTestKey(display, key.key, false));
        ASSERT_TRUE(ReadLine(&probe, &line));
        EXPECT_EQ(line, key.line) << key.key;
    }

    for (const std::vector<const char*>& keys :
         {std::vector<const char*>{"F11"}, std::vector<const char*>{"Alt_L", "Return"}}) {
        SCOPED_TRACE(keys.back());
        for (int round = 0; round < 2; ++round) {
            for (const char* key : keys) {
                ASSERT_TRUE(XTestKey(display, key, true));
            }
            for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
                ASSERT_TRUE(XTestKey(display, *key, false));
            }
            if (round == 0) {
                ASSERT_TRUE(XTestWaitForState(display, window, FullScreen, WAIT_MS));
                ASSERT_TRUE(XTestWaitForSize(display, window, 1280, 1024, WAIT_MS));
                // Scale 3 with bars: (1280 - 720) / 2 and (1024 - 960) / 2.
                ASSERT_TRUE(WaitForProbeAt(window, 280, 32));
                ASSERT_TRUE(XTestClick(display, window, 280 + 3 * 100, 32 + 3 * 50));
                // The keys never reached the program: the click is the next thing it heard.
                ASSERT_TRUE(ReadLine(&probe, &line));
                EXPECT_EQ(line, "down 100 50");
                ASSERT_TRUE(ReadLine(&probe, &line));
                EXPECT_EQ(line, "up 100 50");
            } else {
                ASSERT_TRUE(XTestWaitForState(display, window, Windowed, WAIT_MS));
                EXPECT_TRUE(
                    XTestWaitForSize(display, window, windowed.width, windowed.height, WAIT_MS));
                EXPECT_TRUE(WaitForProbeAt(window, 0, 0));
            }
        }
    }
    ASSERT_TRUE(XTestCloseWindow(display, window));
    ASSERT_TRUE(ReadLine(&probe, &line));
    EXPECT_EQ(line, "close");
    ASSERT_TRUE(XTestWaitExit(&probe, WAIT_MS));
    EXPECT_TRUE(ExitedWith(probe, 0));
    EXPECT_TRUE(XTestWaitForWindowGone(display, "Tovrin Probe", WAIT_MS));
}

// Without a pointer: Tab shows the focus ring on Start/Stop, drawn over the window and never
// into the game's frame; Enter taps with it as the pen does; a click takes the ring away.
TEST_F(WindowsWindowTest, KeysMoveAFocusRingThatTapsAsThePenDoes) {
    constexpr uint32_t SEED = 3;
    StartProgram(SEED);
    Frame first = Screen();
    Rect startStop{0, 0, 0, 0};
    const DeviceTargets* targets = CoreTargets();
    for (int32_t i = 0; i < targets->count; ++i) {
        const DeviceTarget& target = targets->targets[i];
        if (target.what == TARGET_START_STOP) {
            startStop =
                Rect{target.rect.left, target.rect.top, target.rect.right, target.rect.bottom};
        }
    }
    ASSERT_GT(startStop.right, startStop.left);
    TapIn(START_STOP_BUTTON);
    Frame started = Screen();
    EndProgram();

    XTestChild& game = StartGame({"--seed", std::to_string(SEED)});
    int32_t factor = 0;
    uint64_t window = WaitForGameWindow(&game, &factor);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(WaitForFrame(window, factor, first, "before-focus"), 0);
    ASSERT_TRUE(XTestMovePointer(display, window, 1, 1));
    ASSERT_TRUE(XTestFocus(display, window));
    auto press = [&](const char* key) {
        ASSERT_TRUE(XTestKey(display, key, true));
        ASSERT_TRUE(XTestKey(display, key, false));
    };
    auto ringShown = [&]() {
        XTestImage shot;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        while (std::chrono::steady_clock::now() < deadline) {
            if (XTestScreenshot(display, window, &shot) &&
                Mismatches(shot, first, factor, startStop, true) > 0) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return false;
    };
    // With Ctrl held the keys are the accelerators', as on every device: the focus stays hidden,
    // so the Tab after them shows it on Start/Stop, where it starts.
    ASSERT_TRUE(XTestKey(display, "Control_L", true));
    press("Tab");
    press("Right");
    ASSERT_TRUE(XTestKey(display, "Control_L", false));
    press("Tab");
    EXPECT_TRUE(ringShown()) << "no ring on Start/Stop";
    EXPECT_EQ(WaitForFrame(window, factor, first, "ring-shown", startStop), 0);
    press("Return");
    EXPECT_EQ(WaitForFrame(window, factor, started, "ring-tapped", startStop), 0);
    // A click on the level counter (which does nothing) is pen input: the ring goes.
    ASSERT_TRUE(XTestClick(display, window, (LEVEL_COUNTER.left + 2) * factor,
                           (LEVEL_COUNTER.top + 2) * factor));
    EXPECT_EQ(WaitForFrame(window, factor, started, "ring-gone"), 0);
    ASSERT_TRUE(XTestCloseWindow(display, window));
    ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
}

// What the program hears: a minimise is its focus loss, the restore from the taskbar its resume
// (the second start's WM_USER 0 0), and the keyboard focus moving elsewhere nothing at all.
TEST_F(WindowsWindowTest, MinimiseIsTheFocusLossRestoreTheResumeAndAFocusChangeNothing) {
    XTestChild& probe = Start({TOVRIN_WINDOWS_PROBE});
    std::string line;
    ASSERT_TRUE(ReadLine(&probe, &line)) << XTestReadErrors(&probe);
    ASSERT_EQ(line, "ready");
    uint64_t window = XTestWaitForWindow(display, "Tovrin Probe", WAIT_MS);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(XTestFocus(display, window));
    ASSERT_TRUE(XTestFocus(display, 0));
    ASSERT_TRUE(XTestFocus(display, window));
    ASSERT_TRUE(XTestIconify(display, window));
    ASSERT_TRUE(ReadLine(&probe, &line));
    EXPECT_EQ(line, "killfocus");
    ASSERT_TRUE(XTestWaitForState(display, window, Minimised, WAIT_MS));
    ASSERT_TRUE(XTestActivate(display, window));
    ASSERT_TRUE(ReadLine(&probe, &line));
    EXPECT_EQ(line, "user 0 0");
    EXPECT_TRUE(XTestWaitForState(display, window, Shown, WAIT_MS));
    std::this_thread::sleep_for(std::chrono::milliseconds(WINE_RESTORE_SETTLE_MS));
    // Nothing else came meanwhile: the next line is the click's.
    ASSERT_TRUE(XTestClick(display, window, 301, 151));
    ASSERT_TRUE(ReadLine(&probe, &line));
    EXPECT_EQ(line, "down 100 50");
    ASSERT_TRUE(XTestCloseWindow(display, window));
    ASSERT_TRUE(XTestWaitExit(&probe, WAIT_MS));
}

TEST_F(WindowsWindowTest, TheMessageBoxIsOwnedByTheGamesWindowAndAnswersOk) {
    XTestChild& probe = Start({TOVRIN_WINDOWS_PROBE}, {"PROBE_MESSAGE_BOX=1"});
    std::string line;
    ASSERT_TRUE(ReadLine(&probe, &line)) << XTestReadErrors(&probe);
    EXPECT_EQ(line, "ready");
    uint64_t owner = XTestWaitForWindow(display, "Tovrin Probe", WAIT_MS);
    ASSERT_NE(owner, 0u);
    uint64_t box = XTestWaitForWindow(display, "Error", WAIT_MS);
    ASSERT_NE(box, 0u) << "no box captioned Error";
    EXPECT_EQ(XTestTransientFor(display, box), owner);
    ASSERT_TRUE(XTestFocus(display, box));
    ASSERT_TRUE(XTestKey(display, "Return", true));
    ASSERT_TRUE(XTestKey(display, "Return", false));
    ASSERT_TRUE(ReadLine(&probe, &line));
    EXPECT_EQ(line, "box 1");
    EXPECT_TRUE(XTestWaitForWindowGone(display, "Error", WAIT_MS));
    ASSERT_TRUE(XTestCloseWindow(display, owner));
    ASSERT_TRUE(XTestWaitExit(&probe, WAIT_MS));
    EXPECT_TRUE(XTestWaitForWindowGone(display, "Tovrin Probe", WAIT_MS));
}

// Also after a device came: with no pad there, the game stops looking for one. What is counted
// is the game's own wait returning, not CPU time: Wine's threads of its own run in the same
// process, and a loaded machine moves any figure of time (make bench measures the CPU).
TEST_F(WindowsWindowTest, AnIdleGameWakesForNothingForTenSeconds) {
    XTestChild& game = StartGame();
    int32_t factor = 0;
    uint64_t window = WaitForGameWindow(&game, &factor);
    ASSERT_NE(window, 0u);
    // Settled: its first screen drawn.
    StartProgram(1);
    Frame first = Screen();
    EndProgram();
    ASSERT_EQ(WaitForFrame(window, factor, first, "idle"), 0);
    // Each question wakes the game once, and is answered after that wake was counted.
    auto wakes = [&]() {
        XTestChild& peer = Start({TOVRIN_WINDOWS_PEER, "TOVRIN", TITLE, "wakes"});
        std::string line;
        bool answered = ReadLine(&peer, &line);
        EXPECT_TRUE(XTestWaitExit(&peer, WAIT_MS));
        EXPECT_TRUE(answered && ExitedWith(peer, 0)) << "the game did not answer";
        return answered ? std::stol(line) : -1L;
    };
    long before = wakes();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    long last = wakes();
    long idle = last - before;
    EXPECT_LE(idle, 1) << "the idle game woke " << idle - 1 << " times of its own in 10 s";

    // A device came (as the system tells every window) but no pad: the game looks for one a
    // moment, then sleeps as before. Its search ends a second after it took the message, which a
    // loaded machine may hand over late: it is over once the game stops waking.
    XTestChild& peer = Start({TOVRIN_WINDOWS_PEER, "TOVRIN", TITLE, "537", "7", "0"});
    ASSERT_TRUE(XTestWaitExit(&peer, WAIT_MS));
    ASSERT_TRUE(ExitedWith(peer, 0)) << "the peer found no window";
    long posted = last;
    long questions = 0;
    bool settled = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
    while (!settled && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        long now = wakes();
        ++questions;
        settled = now - last <= 1;
        last = now;
    }
    ASSERT_TRUE(settled) << "the search for a pad goes on";
    std::printf("idle: %ld wakes of its own in 10 s; the search for a pad: %ld wakes\n", idle - 1,
                last - posted - questions - 1);
    // The message itself is one wake; the search is the rest.
    EXPECT_GT(last - posted - questions, 1) << "the game never looked for a pad";
    before = wakes();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    last = wakes();
    EXPECT_LE(last - before, 1) << "woke " << last - before - 1
                                << " times of its own in 10 s after a device came";
    ASSERT_TRUE(XTestCloseWindow(display, window));
    ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
}

// The prefix the tests run in is the system the manifest declares, Windows 10, and a program
// with the game's manifest is told so.
TEST_F(WindowsWindowTest, TheGameIsToldItRunsOnWindows10) {
    XTestChild& version = Start({TOVRIN_WINDOWS_VERSION});
    std::vector<std::string> lines;
    std::string line;
    while (ReadLine(&version, &line)) {
        lines.push_back(line);
    }
    ASSERT_TRUE(XTestWaitExit(&version, WAIT_MS));
    EXPECT_TRUE(ExitedWith(version, 0)) << XTestReadErrors(&version);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("system 10.0.", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("program 10.0.", 0), 0u) << lines[1];
}

// Started with --help, /? or --version the program prints the desktop's words where its output
// goes, and ends with 0 and no window.
TEST_F(WindowsWindowTest, HelpAndVersionPrintTheDesktopsWordsAndEndWithZero) {
    struct Case {
        const char* argument;
        std::string expected;
    };
    const Case cases[] = {
        {"--help", HelpText(true)},
        {"/?", HelpText(true)},
        {"-V", VersionText(TOVRIN_VERSION)},
    };
    for (const Case& c : cases) {
        XTestChild& child = StartGame({c.argument});
        // Line by line: Wine's server, when this start began it, holds the output open.
        std::string printed;
        std::string line;
        auto wanted = std::count(c.expected.begin(), c.expected.end(), '\n');
        for (decltype(wanted) lines = 0; lines < wanted; ++lines) {
            if (!ReadLine(&child, &line)) {
                break;
            }
            printed += line + "\n";
        }
        EXPECT_EQ(printed, c.expected) << c.argument;
        ASSERT_TRUE(XTestWaitExit(&child, WAIT_MS)) << c.argument;
        EXPECT_TRUE(ExitedWith(child, 0)) << c.argument << ": " << XTestReadErrors(&child);
        EXPECT_EQ(XTestFindWindow(display, TITLE), 0u) << c.argument;
    }
}

// The folder the installer puts the game in, under the Wine user's own profile.
std::filesystem::path InstalledFolder() {
    for (const auto& user : std::filesystem::directory_iterator(
             std::filesystem::path(TOVRIN_WINE_PREFIX) / "drive_c/users")) {
        std::filesystem::path folder = user.path() / "AppData/Local/Programs/Tovrin";
        if (std::filesystem::exists(folder)) {
            return folder;
        }
    }
    return {};
}

std::filesystem::path StartMenuShortcut() {
    for (const auto& user : std::filesystem::directory_iterator(
             std::filesystem::path(TOVRIN_WINE_PREFIX) / "drive_c/users")) {
        std::filesystem::path link =
            user.path() / "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tovrin.lnk";
        if (std::filesystem::exists(link)) {
            return link;
        }
    }
    return {};
}

TEST_F(WindowsWindowTest, TheInstallerInstallsSilentlyAndItsUninstallerTakesEveryFileAway) {
    XTestChild& installer = Start({TOVRIN_WINDOWS_INSTALLER, "/S"});
    ASSERT_TRUE(XTestWaitExit(&installer, WAIT_MS));
    ASSERT_TRUE(ExitedWith(installer, 0)) << XTestReadErrors(&installer);
    std::filesystem::path folder = InstalledFolder();
    ASSERT_FALSE(folder.empty()) << "nothing installed";
    for (const char* name : {"tovrin.exe", "LICENSE.txt", "uninstall.exe"}) {
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    }
    EXPECT_FALSE(StartMenuShortcut().empty()) << "no Start-menu shortcut";
    // The Apps & features entry, with its version.
    XTestChild& query = Start(
        {"reg", "query", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tovrin"});
    std::string entry;
    std::string line;
    while (ReadLine(&query, &line)) {
        entry += line + "\n";
    }
    ASSERT_TRUE(XTestWaitExit(&query, WAIT_MS));
    EXPECT_NE(entry.find("DisplayVersion"), std::string::npos) << entry;
    EXPECT_NE(entry.find(TOVRIN_VERSION), std::string::npos) << entry;
    EXPECT_NE(entry.find("UninstallString"), std::string::npos) << entry;

    // The installed game starts and shows its window.
    XTestChild& game = Start({(folder / "tovrin.exe").string()});
    uint64_t window = XTestWaitForWindow(display, TITLE, WAIT_MS);
    ASSERT_NE(window, 0u) << XTestReadErrors(&game);
    ASSERT_TRUE(XTestCloseWindow(display, window));
    ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
    EXPECT_TRUE(ExitedWith(game, 0));

    // The uninstaller runs from a copy of itself and returns at once: wait for its work.
    XTestChild& uninstaller = Start({(folder / "uninstall.exe").string(), "/S"});
    ASSERT_TRUE(XTestWaitExit(&uninstaller, WAIT_MS));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
    while (std::chrono::steady_clock::now() < deadline &&
           (std::filesystem::exists(folder) || !StartMenuShortcut().empty())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(std::filesystem::exists(folder)) << "the install folder is still there";
    EXPECT_TRUE(StartMenuShortcut().empty()) << "the shortcut is still there";
}

} // namespace
