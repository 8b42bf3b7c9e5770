// copy_test.cpp: the real game and its second starts on a private X server with openbox: a
// start in the middle of the longest turn, a start beside a stopped copy, the signals that end
// the game and those it was started with ignored, a start short of descriptors, and the display
// the single-copy rule keys on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/desktop/x_test_client.h"

namespace {

constexpr int32_t WAIT_MS = 15000;
constexpr int32_t SCALE = 3; // a 1280 x 1024 screen holds three times the device
// The empty centre of the arranged board, cell (5, 5), in window pixels.
constexpr int32_t CENTRE_X = (5 * 20 + 10) * SCALE;
constexpr int32_t CENTRE_Y = (5 * 20 + 10) * SCALE;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool ExitedWithZero(const XTestChild& child) {
    return WIFEXITED(child.exitStatus) && WEXITSTATUS(child.exitStatus) == 0;
}

// The test's own descriptors (its X connection, the pipes of earlier children) would count
// against a child's limit; none of them reaches a child started after this.
void KeepDescriptorsFromChildren() {
    std::vector<int> open;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        open.push_back(std::atoi(entry.path().filename().c_str()));
    }
    for (int fd : open) {
        if (fd > 2) {
            fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
        }
    }
}

bool Shown(const XTestWindowState& state) {
    return XTestIsShown(state);
}
bool Minimised(const XTestWindowState& state) {
    return XTestIsMinimised(state);
}
bool ShownInFront(const XTestWindowState& state) {
    return XTestIsShown(state) && state.focused;
}

class CopyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        children.reserve(16); // Start hands out references into it
        ASSERT_TRUE(XTestStart(&x, 1280, 1024)) << x.error;
        ASSERT_TRUE(XTestStartWindowManager(&x)) << x.error;
        // A runtime directory of our own, so no copy of the game outside the test is found.
        char pattern[] = "/tmp/tovrin-copy-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtimeDirectory = pattern;
        chmod(runtimeDirectory.c_str(), 0700);
        // A SIGQUIT writes no core file.
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    }

    void TearDown() override {
        for (XTestChild& child : children) {
            if (child.exitStatus < 0) {
                kill(child.pid, SIGCONT);
                XTestKill(&child);
            }
        }
        XTestStop(&x);
        XTestStop(&other);
        std::filesystem::remove_all(runtimeDirectory);
    }

    XTestChild& Start(const std::string& program, const XTestDisplay& display,
                      std::vector<std::string> environment = {}) {
        environment.push_back("XDG_RUNTIME_DIR=" + runtimeDirectory);
        environment.push_back("SDL_AUDIODRIVER=dummy");
        // SDL unloads D-Bus at its end, and what D-Bus kept cannot be told from a leak of ours.
        environment.push_back("ASAN_OPTIONS=detect_leaks=0");
        children.push_back(XTestSpawn(display, {program}, environment));
        return children.back();
    }
    XTestChild& StartGame() { return Start(TOVRIN_PROGRAM, x); }

    // The arranged game, its window on screen and its board drawn.
    XTestChild& StartLongTurnGame(uint64_t* window) {
        XTestChild& game = Start(LONG_TURN_GAME, x);
        std::string line;
        EXPECT_TRUE(XTestReadLine(&game, WAIT_MS, &line) && line == "ready") << line;
        *window = XTestWaitForWindow(&x, "Tovrin", WAIT_MS);
        EXPECT_TRUE(XTestWaitForSize(&x, *window, 240 * SCALE, 320 * SCALE, WAIT_MS));
        return game;
    }

    // Taps the empty centre and waits until the game has taken the tap: the turn has begun.
    bool BeginTheLongestTurn(XTestChild* game, uint64_t window) {
        std::string line;
        return XTestClick(&x, window, CENTRE_X, CENTRE_Y) && XTestReadLine(game, WAIT_MS, &line) &&
               line == "tap";
    }

    std::vector<std::string> Sockets() const {
        std::vector<std::string> found;
        std::error_code error;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(runtimeDirectory, error)) {
            if (entry.is_socket()) {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }

    XTestDisplay x;
    XTestDisplay other;
    std::string runtimeDirectory;
    std::vector<XTestChild> children;
};

// A second start in the middle of the longest turn hands over at once, and the first copy
// comes forward as soon as the turn is over.
TEST_F(CopyTest, ASecondStartDuringTheLongestTurnHandsOverAndTheFirstComesForwardAfterIt) {
    uint64_t window = 0;
    XTestChild& first = StartLongTurnGame(&window);
    ASSERT_NE(window, 0u) << XTestReadErrors(&first);
    ASSERT_TRUE(BeginTheLongestTurn(&first, window));
    int64_t tapped = NowMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));

    int64_t started = NowMs();
    XTestChild& second = StartGame();
    ASSERT_TRUE(XTestWaitExit(&second, WAIT_MS)) << "the second start runs on";
    int64_t handedOver = NowMs() - started;
    std::printf("the second start ended after %lld ms, %lld ms into the turn\n",
                static_cast<long long>(handedOver), static_cast<long long>(started - tapped));
    EXPECT_TRUE(ExitedWithZero(second)) << second.exitStatus << ": " << XTestReadErrors(&second);
    EXPECT_EQ(XTestReadErrors(&second), "");
    // An order, not a speed: the second start is over while the first copy's turn is not.
    std::string early;
    EXPECT_FALSE(XTestReadLine(&first, 1, &early))
        << "the second start waited for the turn to end: " << early;

    // The request waits in the queue until the turn is over, then brings the game forward.
    std::string line;
    ASSERT_TRUE(XTestReadLine(&first, 2 * WAIT_MS, &line));
    EXPECT_EQ(line, "turn over");
    ASSERT_TRUE(XTestReadLine(&first, WAIT_MS, &line));
    EXPECT_EQ(line, "resume");
    EXPECT_TRUE(XTestWaitForState(&x, window, Shown, WAIT_MS));
    EXPECT_EQ(waitpid(first.pid, nullptr, WNOHANG), 0) << "the first copy ended";
    ASSERT_TRUE(XTestCloseWindow(&x, window));
    ASSERT_TRUE(XTestWaitExit(&first, WAIT_MS));
    EXPECT_TRUE(ExitedWithZero(first)) << first.exitStatus << ": " << XTestReadErrors(&first);
}

// A stopped copy cannot answer: a start beside it leaves its request, says so in one line and
// ends, and never opens a second window. Once the copy runs again it takes the request and
// comes forward, and later starts find it as before.
TEST_F(CopyTest, AStartBesideAStoppedCopyLeavesItsRequestAndEnds) {
    XTestChild& first = StartGame();
    uint64_t window = XTestWaitForWindow(&x, "Tovrin", WAIT_MS);
    ASSERT_NE(window, 0u) << XTestReadErrors(&first);
    // Minimised, so that its coming forward shows. The start brings the window to the front
    // once it has placed it, and on a loaded machine that may come after a minimise made as soon
    // as the window is seen: the minimise is asked again until it holds.
    bool minimised = false;
    for (int attempt = 0; attempt < 5 && !minimised; ++attempt) {
        ASSERT_TRUE(XTestWaitForState(&x, window, ShownInFront, WAIT_MS));
        ASSERT_TRUE(XTestIconify(&x, window));
        minimised = XTestWaitForState(&x, window, Minimised, WAIT_MS / 5);
    }
    ASSERT_TRUE(minimised);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the game hears of it
    ASSERT_EQ(kill(first.pid, SIGSTOP), 0);

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1) + " beside the stopped copy");
        int64_t started = NowMs();
        XTestChild& second = StartGame();
        ASSERT_TRUE(XTestWaitExit(&second, WAIT_MS)) << "the start waits for the stopped copy";
        std::printf("a start beside the stopped copy ended after %lld ms\n",
                    static_cast<long long>(NowMs() - started));
        EXPECT_TRUE(ExitedWithZero(second)) << second.exitStatus;
        std::string errors = XTestReadErrors(&second);
        EXPECT_NE(errors.find("is stopped"), std::string::npos) << errors;
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "more than one line: " << errors;
        EXPECT_EQ(XTestFindListedWindow(&x, "Tovrin"), window) << "a second window";
    }

    ASSERT_EQ(kill(first.pid, SIGCONT), 0);
    EXPECT_TRUE(XTestWaitForState(&x, window, Shown, WAIT_MS)) << "the left request was lost";
    XTestChild& later = StartGame();
    ASSERT_TRUE(XTestWaitExit(&later, WAIT_MS));
    EXPECT_TRUE(ExitedWithZero(later)) << later.exitStatus;
    EXPECT_EQ(XTestReadErrors(&later), "");
    EXPECT_EQ(waitpid(first.pid, nullptr, WNOHANG), 0) << "the first copy ended";
}

// SIGHUP, SIGTERM and SIGINT are the close, at once, also in the middle of the longest turn;
// SIGQUIT still ends the game by its default action. None leaves its socket behind.
TEST_F(CopyTest, SignalsEndTheGameAtOnceAndLeaveNoSocket) {
    struct Case {
        int signal;
        const char* name;
        bool closes; // the close and exit code 0; else the default action of the signal
    };
    const Case cases[] = {
        {SIGHUP, "SIGHUP", true},
        {SIGTERM, "SIGTERM", true},
        {SIGINT, "SIGINT", true},
        {SIGQUIT, "SIGQUIT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t window = 0;
        XTestChild& game = StartLongTurnGame(&window);
        ASSERT_NE(window, 0u) << XTestReadErrors(&game);
        ASSERT_EQ(Sockets().size(), 1u);
        ASSERT_TRUE(BeginTheLongestTurn(&game, window));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        int64_t sent = NowMs();
        ASSERT_EQ(kill(game.pid, c.signal), 0);
        ASSERT_TRUE(XTestWaitExit(&game, 2 * WAIT_MS));
        int64_t took = NowMs() - sent;
        std::printf("%s ended the game after %lld ms\n", c.name, static_cast<long long>(took));
        if (c.closes) {
            EXPECT_TRUE(ExitedWithZero(game)) << game.exitStatus;
        } else {
            EXPECT_TRUE(WIFSIGNALED(game.exitStatus) && WTERMSIG(game.exitStatus) == c.signal)
                << game.exitStatus;
        }
        EXPECT_TRUE(Sockets().empty()) << Sockets().front();
        EXPECT_TRUE(XTestWaitForWindowGone(&x, "Tovrin", WAIT_MS));
    }
}

// A signal the game was started with ignored (nohup, a service manager) stays ignored: the game
// runs on and still answers a second start, and the other close signals still close it.
TEST_F(CopyTest, ASignalIgnoredAtTheStartStaysIgnored) {
    struct Case {
        int signal;
        const char* name; // as the shell's trap names it
        int closing;      // a close signal the game still takes afterwards
    };
    const Case cases[] = {
        {SIGHUP, "HUP", SIGTERM},
        {SIGTERM, "TERM", SIGINT},
        {SIGINT, "INT", SIGHUP},
        {SIGQUIT, "QUIT", SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("SIG") + c.name + " ignored");
        // As nohup does: the disposition is set before the game is executed and kept across it.
        std::string command = std::string("trap '' ") + c.name + " && exec \"$0\"";
        children.push_back(XTestSpawn(x, {"/bin/sh", "-c", command, LONG_TURN_GAME},
                                      {"XDG_RUNTIME_DIR=" + runtimeDirectory,
                                       "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"}));
        XTestChild& game = children.back();
        std::string line;
        ASSERT_TRUE(XTestReadLine(&game, WAIT_MS, &line) && line == "ready") << line;
        uint64_t window = XTestWaitForWindow(&x, "Tovrin", WAIT_MS);
        ASSERT_NE(window, 0u) << XTestReadErrors(&game);
        ASSERT_EQ(kill(game.pid, c.signal), 0);

        // The game can only take the request after the signal reached it.
        XTestChild& second = StartGame();
        ASSERT_TRUE(XTestWaitExit(&second, WAIT_MS))
            << "the second start runs on: no game to hand over to";
        EXPECT_TRUE(ExitedWithZero(second))
            << second.exitStatus << ": " << XTestReadErrors(&second);
        ASSERT_TRUE(XTestReadLine(&game, WAIT_MS, &line)) << "the game did not answer";
        EXPECT_EQ(line, "resume");
        EXPECT_EQ(waitpid(game.pid, nullptr, WNOHANG), 0) << "the ignored signal ended the game";

        ASSERT_EQ(kill(game.pid, c.closing), 0);
        ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
        EXPECT_TRUE(ExitedWithZero(game)) << game.exitStatus;
        EXPECT_TRUE(Sockets().empty()) << Sockets().front();
        EXPECT_TRUE(XTestWaitForWindowGone(&x, "Tovrin", WAIT_MS));
    }
}

// Short of descriptors the window still gets its title, so a search by name finds it, and one
// line says that the link is off.
TEST_F(CopyTest, ShortOfDescriptorsTheWindowHasItsTitleAndOneLineSaysWhatIsOff) {
    for (int limit : {6, 7}) {
        SCOPED_TRACE("ulimit -n " + std::to_string(limit));
        std::string command = "ulimit -n " + std::to_string(limit) + " && exec \"$0\"";
        KeepDescriptorsFromChildren();
        children.push_back(XTestSpawn(x, {"/bin/sh", "-c", command, TOVRIN_PROGRAM},
                                      {"XDG_RUNTIME_DIR=" + runtimeDirectory,
                                       "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"}));
        XTestChild& game = children.back();
        uint64_t window = XTestWaitForWindow(&x, "Tovrin", WAIT_MS);
        if (window == 0) {
            XTestKill(&game);
            FAIL() << "no window titled Tovrin: " << XTestReadErrors(&game);
        }
        ASSERT_TRUE(XTestCloseWindow(&x, window));
        ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
        EXPECT_TRUE(ExitedWithZero(game)) << game.exitStatus;
        std::string errors = XTestReadErrors(&game);
        EXPECT_NE(errors.find("the link to a running copy is off"), std::string::npos) << errors;
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "more than one line: " << errors;
        ASSERT_TRUE(XTestWaitForWindowGone(&x, "Tovrin", WAIT_MS));
    }
}

// In a Wayland session both displays are named; a game SDL shows on an X display meets only
// copies on that X display.
TEST_F(CopyTest, TheLinkKeysOnTheDisplayTheWindowIsOn) {
    ASSERT_TRUE(XTestStart(&other, 1280, 1024)) << other.error;
    const std::vector<std::string> wayland = {"WAYLAND_DISPLAY=tovrin-test-no-such-wayland"};
    XTestChild& here = Start(TOVRIN_PROGRAM, x, wayland);
    uint64_t window = XTestWaitForWindow(&x, "Tovrin", WAIT_MS);
    ASSERT_NE(window, 0u) << XTestReadErrors(&here);
    XTestChild& there = Start(TOVRIN_PROGRAM, other, wayland);
    uint64_t otherWindow = XTestWaitForWindow(&other, "Tovrin", WAIT_MS);
    EXPECT_NE(otherWindow, 0u) << "handed over to the copy on the other display";
    EXPECT_EQ(waitpid(there.pid, nullptr, WNOHANG), 0) << XTestReadErrors(&there);
    // A start on the first display still finds the copy there.
    XTestChild& second = Start(TOVRIN_PROGRAM, x, wayland);
    ASSERT_TRUE(XTestWaitExit(&second, WAIT_MS));
    EXPECT_TRUE(ExitedWithZero(second)) << second.exitStatus;
    EXPECT_EQ(waitpid(here.pid, nullptr, WNOHANG), 0) << "the first copy ended";
}

} // namespace
