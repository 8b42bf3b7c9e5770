// real_window_test.cpp: the game itself on a private X server with openbox managing its window:
// the window shows the same first screen as the headless device; a second start hands over to
// the first and ends; minimising is the game's suspension and restoring its resume, while a
// focus change alone leaves it shown; the minimise button keeps a taskbar entry; --help and
// --version answer without a window.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "interface/layout.h"
#include "platform/headless.h"
#include "shell/app_state.h"
#include "shell/shell.h"
#include "tests/platform/desktop/x_test_client.h"
#include "tests/support/frames.h"

namespace {

constexpr int32_t WAIT_MS = 10000;
// Generous: a start may wait up to 10 s for a copy still opening its window before it hands over.
constexpr int32_t HAND_OVER_WAIT_MS = 30000;

// The first screen as the headless device shows it.
std::vector<uint8_t> HeadlessStartupFrame() {
    HeadlessReset();
    appState = AppState{};
    EXPECT_TRUE(StartInstance(&PROGRAM_MODULE, SW_SHOW));
    const uint8_t* memory = HeadlessDisplayMemory();
    std::vector<uint8_t> frame(memory, memory + FRAME_SIZE);
    if (appState.surface != nullptr) {
        FreeMemory(appState.surface);
    }
    appState = AppState{};
    return frame;
}

// Pixels of the screenshot that do not show their device pixel, compared in the display's own
// 5-6-5 precision so that how the desktop widens the channels plays no part.
int32_t MismatchedPixels(const XTestImage& shot, const std::vector<uint8_t>& frame,
                         int32_t factor) {
    int32_t mismatched = 0;
    for (int32_t y = 0; y < shot.height; ++y) {
        for (int32_t x = 0; x < shot.width; ++x) {
            const uint8_t* rgb = &shot.rgb[3 * (static_cast<size_t>(y) * shot.width + x)];
            uint16_t shown =
                static_cast<uint16_t>((rgb[0] >> 3) << 11 | (rgb[1] >> 2) << 5 | rgb[2] >> 3);
            size_t device = static_cast<size_t>(y / factor) * FRAME_WIDTH + x / factor;
            if (shown != PixelValue(&frame[2 * device])) {
                mismatched++;
            }
        }
    }
    return mismatched;
}

class RealWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The package check points this at the installed game instead of the built one.
        const char* underTest = std::getenv("TOVRIN_PROGRAM_UNDER_TEST");
        program = underTest != nullptr ? underTest : TOVRIN_PROGRAM;
        children.reserve(16); // StartGame hands out references into it
        ASSERT_TRUE(XTestStart(&x, 1280, 1024)) << x.error;
        ASSERT_TRUE(XTestStartWindowManager(&x)) << x.error;
        // A runtime directory of our own, so no copy of the game outside the test is found.
        char pattern[] = "/tmp/tovrin-shell-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtimeDirectory = pattern;
        chmod(runtimeDirectory.c_str(), 0700);
    }

    void TearDown() override {
        for (XTestChild& child : children) {
            if (child.exitStatus < 0) {
                XTestKill(&child);
            }
        }
        XTestStop(&x);
        XTestStop(&other);
        std::string command = "rm -rf '" + runtimeDirectory + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    XTestChild& StartGame() { return StartGameOn(x); }
    XTestChild& StartGameOn(const XTestDisplay& display) {
        return StartGameWith({program}, display);
    }
    // The game started by the given command line, which ends in the game itself.
    XTestChild& StartGameWith(const std::vector<std::string>& arguments) {
        return StartGameWith(arguments, x);
    }
    XTestChild& StartGameWith(const std::vector<std::string>& arguments,
                              const XTestDisplay& display) {
        // In a sanitized build the leak check is left to the headless tests: SDL unloads D-Bus at
        // its end, and what D-Bus kept cannot be told apart from a leak of ours any more.
        children.push_back(XTestSpawn(display, arguments,
                                      {"XDG_RUNTIME_DIR=" + runtimeDirectory,
                                       "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"}));
        return children.back();
    }

    // The one of the two that ended first, or nullptr when neither ended within timeoutMs.
    static XTestChild* WaitForOneToEnd(XTestChild* a, XTestChild* b, int32_t timeoutMs) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            for (XTestChild* child : {a, b}) {
                if (XTestWaitExit(child, 0)) {
                    return child;
                }
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return nullptr;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Waits until the window shows the headless first screen; the mismatched pixels at the end.
    int32_t WaitForStartupScreen(uint64_t window, const std::vector<uint8_t>& frame,
                                 XTestImage* shot) {
        int32_t mismatched = -1;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        while (std::chrono::steady_clock::now() < deadline) {
            if (XTestScreenshot(&x, window, shot) && shot->width % FRAME_WIDTH == 0 &&
                shot->width / FRAME_WIDTH * FRAME_HEIGHT == shot->height) {
                mismatched = MismatchedPixels(*shot, frame, shot->width / FRAME_WIDTH);
                if (mismatched == 0) {
                    return 0;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return mismatched;
    }

    // Waits until the window no longer shows `frame`.
    bool WaitForChange(uint64_t window, const std::vector<uint8_t>& frame) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        XTestImage shot;
        while (std::chrono::steady_clock::now() < deadline) {
            if (XTestScreenshot(&x, window, &shot) && shot.width % FRAME_WIDTH == 0 &&
                MismatchedPixels(shot, frame, shot.width / FRAME_WIDTH) > 0) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // A click at the centre of a rectangle of device pixels.
    bool ClickAt(uint64_t window, int32_t factor, const Rect& rect) {
        return XTestClick(&x, window, (rect.left + rect.right) / 2 * factor + factor / 2,
                          (rect.top + rect.bottom) / 2 * factor + factor / 2);
    }

    static bool ExitedWithZero(const XTestChild& child) {
        return WIFEXITED(child.exitStatus) && WEXITSTATUS(child.exitStatus) == 0;
    }

    XTestDisplay x;
    XTestDisplay other; // a second display, for the tests that need one
    std::string program;
    std::string runtimeDirectory;
    std::vector<XTestChild> children;
};

TEST_F(RealWindowTest, TheWindowShowsTheHeadlessStartupScreenScaled) {
    std::vector<uint8_t> frame = HeadlessStartupFrame();
    XTestChild& game = StartGame();
    uint64_t window = XTestWaitForWindow(&x, "Tovrin", WAIT_MS);
    ASSERT_NE(window, 0u) << XTestReadErrors(&game);

    XTestImage shot;
    int32_t mismatched = WaitForStartupScreen(window, frame, &shot);
    if (mismatched != 0) {
        std::string folder = TestOutputDirectory();
        XTestWritePpm(shot, folder + "/window.ppm");
        WriteFramePng(folder + "/expected.png", frame.data());
    }
    EXPECT_EQ(mismatched, 0) << "window " << shot.width << " x " << shot.height << "; pictures in "
                             << TestOutputDirectory();

    ASSERT_TRUE(XTestCloseWindow(&x, window));
    ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
    EXPECT_TRUE(ExitedWithZero(game)) << game.exitStatus << ": " << XTestReadErrors(&game);
}

bool Minimised(const XTestWindowState& state) {
    return XTestIsMinimised(state);
}
bool Shown(const XTestWindowState& state) {
    return XTestIsShown(state);
}

TEST_F(RealWindowTest, ASecondStartBringsTheFirstForwardAndEnds) {
    XTestChild& first = StartGame();
    uint64_t window = XTestWaitForWindow(&x, "Tovrin", WAIT_MS);
    ASSERT_NE(window, 0u) << XTestReadErrors(&first);
    pid_t firstPid = first.pid;

    for (bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "first copy minimised" : "first copy shown");
        if (minimised) {
            ASSERT_TRUE(XTestIconify(&x, window));
            ASSERT_TRUE(XTestWaitForState(&x, window, Minimised, WAIT_MS));
        }
        XTestChild& second = StartGame();
        ASSERT_TRUE(XTestWaitExit(&second, WAIT_MS));
        EXPECT_TRUE(ExitedWithZero(second))
            << second.exitStatus << ": " << XTestReadErrors(&second);

        EXPECT_TRUE(XTestWaitForState(&x, window, Shown, WAIT_MS));
        EXPECT_EQ(XTestFindWindow(&x, "Tovrin"), window) << "the second start made a window";
        EXPECT_EQ(waitpid(firstPid, nullptr, WNOHANG), 0) << "the first copy ended";
    }
}

// The gap the lock closes: a start that comes while another is still opening its window. Which
// of two starts close together gets to the link first is the scheduler's and the X server's
// choice (each start connects to the display before it looks), not the order they were started
// in: a start 30 ms later now and then gets there first, and then the earlier one hands over
// to it. The player sees the same either way, one window and a start that ends, so that is what
// each round expects; one round holds the first start back so that the later one gets there
// first every time.
TEST_F(RealWindowTest, OfTwoStartsCloseTogetherOneRunsAndTheOtherHandsOverToIt) {
    struct Round {
        const char* what;
        int32_t firstHeldBackMs;
    };
    const Round rounds[] = {
        {"the second 30 ms after the first", 0},
        {"again, after a copy ended", 0},
        {"and again", 0},
        {"the first held back until the second is on its way", 300},
    };
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.what);
        XTestChild& first = r.firstHeldBackMs == 0
                                ? StartGame()
                                : StartGameWith({"/bin/sh", "-c",
                                                 "sleep " + std::to_string(r.firstHeldBackMs) +
                                                     "e-3 && exec \"$0\"",
                                                 program});
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        XTestChild& second = StartGame();
        // The start that finds the other waits for its window and then hands over; under the
        // sanitizer on a loaded machine that takes longer than the ordinary wait. If neither
        // ends, both run a copy of their own, however long the wait. What each start said tells
        // a slow start (one gave up waiting for the other's window) from a hand-over that went
        // wrong.
        XTestChild* ended = WaitForOneToEnd(&first, &second, HAND_OVER_WAIT_MS);
        ASSERT_NE(ended, nullptr) << "both copies run; the first said: " << XTestReadErrors(&first)
                                  << "; the second said: " << XTestReadErrors(&second);
        XTestChild& running = ended == &first ? second : first;
        EXPECT_TRUE(ExitedWithZero(*ended)) << ended->exitStatus << ": " << XTestReadErrors(ended);
        uint64_t window = XTestWaitForWindow(&x, "Tovrin", WAIT_MS);
        ASSERT_NE(window, 0u) << XTestReadErrors(&running);
        EXPECT_EQ(waitpid(running.pid, nullptr, WNOHANG), 0) << "the copy with the window ended";
        ASSERT_TRUE(XTestCloseWindow(&x, window));
        ASSERT_TRUE(XTestWaitExit(&running, WAIT_MS));
        EXPECT_TRUE(ExitedWithZero(running))
            << running.exitStatus << ": " << XTestReadErrors(&running);
    }
}

// Another display is another machine: a start there runs a copy of its own, even with the same
// runtime directory, and the copy here is left alone.
TEST_F(RealWindowTest, AStartOnAnotherDisplayRunsACopyOfItsOwn) {
    ASSERT_TRUE(XTestStart(&other, 1280, 1024)) << other.error;
    XTestChild& here = StartGame();
    uint64_t window = XTestWaitForWindow(&x, "Tovrin", WAIT_MS);
    ASSERT_NE(window, 0u) << XTestReadErrors(&here);
    XTestChild& there = StartGameOn(other);
    uint64_t otherWindow = XTestWaitForWindow(&other, "Tovrin", WAIT_MS);
    EXPECT_NE(otherWindow, 0u) << there.exitStatus << ": " << XTestReadErrors(&there);
    EXPECT_EQ(waitpid(there.pid, nullptr, WNOHANG), 0) << "the start on the other display ended";
    EXPECT_EQ(waitpid(here.pid, nullptr, WNOHANG), 0) << "the first copy ended";
    if (otherWindow != 0) {
        ASSERT_TRUE(XTestCloseWindow(&other, otherWindow));
        ASSERT_TRUE(XTestWaitExit(&there, WAIT_MS));
        EXPECT_TRUE(ExitedWithZero(there)) << there.exitStatus << ": " << XTestReadErrors(&there);
    }
    // The copy here still answers a start here.
    XTestChild& second = StartGame();
    ASSERT_TRUE(XTestWaitExit(&second, WAIT_MS));
    EXPECT_TRUE(ExitedWithZero(second)) << second.exitStatus << ": " << XTestReadErrors(&second);
    EXPECT_EQ(waitpid(here.pid, nullptr, WNOHANG), 0) << "the first copy ended";
}

TEST_F(RealWindowTest, MinimisingSuspendsRestoringResumesAndAFocusChangeDoesNeither) {
    std::vector<uint8_t> frame = HeadlessStartupFrame();
    XTestChild& game = StartGame();
    uint64_t window = XTestWaitForWindow(&x, "Tovrin", WAIT_MS);
    ASSERT_NE(window, 0u) << XTestReadErrors(&game);
    XTestImage shot;
    ASSERT_EQ(WaitForStartupScreen(window, frame, &shot), 0);
    const int32_t factor = shot.width / FRAME_WIDTH;

    // Another program opens and takes the focus; then the desktop takes it: still shown.
    uint64_t another = XTestOpenOtherWindow(&x, "Another program");
    ASSERT_NE(another, 0u);
    ASSERT_TRUE(XTestWaitForState(
        &x, another, [](const XTestWindowState& state) { return state.focused; }, WAIT_MS));
    ASSERT_TRUE(XTestFocus(&x, 0));
    ASSERT_TRUE(XTestDestroyWindow(&x, another));
    ASSERT_TRUE(XTestFocus(&x, 0));
    EXPECT_TRUE(XTestIsShown(XTestReadWindowState(&x, window))) << "a focus change hid the game";

    // The two ways a desktop takes the game away and the two ways back: the title bar's
    // minimise, then the game's own minimise button; restored from the taskbar (alt-tab sends
    // the same request).
    struct Case {
        const char* what;
        bool ownButton;
    };
    for (const Case& c : {Case{"title bar", false}, Case{"minimise button", true}}) {
        SCOPED_TRACE(c.what);
        if (c.ownButton) {
            ASSERT_TRUE(ClickAt(window, factor, MINIMIZE_HIT));
        } else {
            ASSERT_TRUE(XTestIconify(&x, window));
        }
        ASSERT_TRUE(XTestWaitForState(&x, window, Minimised, WAIT_MS))
            << "not minimised: withdrawn or still shown";
        EXPECT_EQ(XTestFindListedWindow(&x, "Tovrin"), window) << "no taskbar entry";
        ASSERT_TRUE(XTestActivate(&x, window));
        ASSERT_TRUE(XTestWaitForState(&x, window, Shown, WAIT_MS));
        EXPECT_EQ(WaitForStartupScreen(window, frame, &shot), 0) << "the restored screen";
    }
    // Live after both: a click on Help brings the rules up over the first screen.
    ASSERT_TRUE(ClickAt(window, factor, HELP_HIT));
    EXPECT_TRUE(WaitForChange(window, frame)) << "the restored game takes no clicks";
    ASSERT_TRUE(XTestCloseWindow(&x, window));
    ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
    EXPECT_TRUE(ExitedWithZero(game)) << game.exitStatus << ": " << XTestReadErrors(&game);
}

} // namespace

// The program answers --help and --version itself and ends, before it looks for a display.
TEST(CommandLineTest, HelpAndVersionPrintAndEndWithoutAWindow) {
    const char* underTest = std::getenv("TOVRIN_PROGRAM_UNDER_TEST");
    const std::string program = underTest != nullptr ? underTest : TOVRIN_PROGRAM;
    struct Case {
        const char* argument;
        std::string firstLine;
    };
    const Case cases[] = {
        {"--help", "Usage: tovrin [--integer-scale] [--record FILE | --replay FILE [--fast]]"},
        {"--version", std::string("tovrin ") + TOVRIN_VERSION},
    };
    for (const Case& c : cases) {
        XTestDisplay none; // no display at all: the game itself could not start
        XTestChild child = XTestSpawn(none, {program, c.argument}, {"DISPLAY", "WAYLAND_DISPLAY"});
        std::string line;
        EXPECT_TRUE(XTestReadLine(&child, WAIT_MS, &line)) << c.argument;
        EXPECT_EQ(line, c.firstLine);
        bool ended = XTestWaitExit(&child, WAIT_MS);
        EXPECT_TRUE(ended) << c.argument;
        EXPECT_TRUE(ended && WIFEXITED(child.exitStatus) && WEXITSTATUS(child.exitStatus) == 0)
            << c.argument;
        EXPECT_EQ(XTestReadErrors(&child), "") << c.argument;
        XTestKill(&child);
    }
}
