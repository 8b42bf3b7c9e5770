// window_keys_test.cpp: the Windows program's keys as a Windows player meets them: F10, a lone
// Alt and Alt with the game's keys never open the system menu or take the error beep's path,
// the next arrow still moves the focus ring, and Alt+Space (the window menu) and Alt+F4 (the
// close) are the system's as ever. Wine shows neither the menu loop nor the beep, so a test build
// of the game logs what its window hands to DefWindowProcW.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/device.h"
#include "tests/interface/game_driver.h"
#include "tests/windows/wine_fixture.h"

namespace {

using namespace wine_fixture;

constexpr unsigned SYSCOMMAND = 0x0112;
constexpr unsigned KEY_MENU = 0xF100; // SC_KEYMENU
constexpr unsigned SYSKEYDOWN = 0x0104;
constexpr unsigned SYSKEYUP = 0x0105;
constexpr unsigned SYSCHAR = 0x0106;
constexpr unsigned ENTERMENULOOP = 0x0211;
constexpr unsigned ALT_DOWN = 1u << 29; // a key message's context bit

struct Logged {
    std::string what; // "def" or "sent"
    unsigned message;
    unsigned long long wParam;
    long long lParam;
};

std::vector<Logged> ReadLog(const std::string& path) {
    std::vector<Logged> lines;
    std::ifstream log(path);
    Logged line{};
    while (log >> line.what >> line.message >> line.wParam >> line.lParam) {
        lines.push_back(line);
    }
    return lines;
}

bool FullScreen(const XTestWindowState& state) {
    return state.fullScreen;
}
bool Windowed(const XTestWindowState& state) {
    return !state.fullScreen && XTestIsShown(state);
}

class WindowsKeysTest : public WineWindowTest {
  protected:
    void SetUp() override {
        WineWindowTest::SetUp();
        char pattern[] = "/tmp/tovrin-keys-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        logPath = folder + "/messages.log";
    }
    void TearDown() override {
        WineWindowTest::TearDown();
        std::filesystem::remove_all(folder);
    }

    XTestChild& StartLogged(const std::vector<std::string>& options) {
        std::vector<std::string> arguments{TOVRIN_WINDOWS_LOGGED};
        arguments.insert(arguments.end(), options.begin(), options.end());
        // Wine's drive Z: is the root of this machine's files.
        return Start(arguments, {"TOVRIN_MESSAGE_LOG=Z:" + logPath});
    }

    void Press(const std::vector<const char*>& keys) {
        for (const char* key : keys) {
            ASSERT_TRUE(XTestKey(display, key, true));
        }
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
            ASSERT_TRUE(XTestKey(display, *key, false));
        }
    }

    std::string folder;
    std::string logPath;
};

// The focus ring on Start/Stop, then the menu keys, then an arrow: the ring moves on, and not
// one of those keys reached the system's menu handling (Wine enters its menu loop now and then,
// and takes the beep's path always); Alt+Space still opens the window menu and Alt+F4 still
// closes the game.
TEST_F(WindowsKeysTest, MenuKeysNeverEnterTheMenuLoopAndTheNextArrowMovesTheFocus) {
    constexpr uint32_t SEED = 3;
    StartProgram(SEED);
    Frame first = Screen();
    Rect startStop{0, 0, 0, 0};
    const DeviceTargets* targets = CoreTargets();
    for (int32_t i = 0; i < targets->count; ++i) {
        if (targets->targets[i].what == TARGET_START_STOP) {
            const DeviceRect& r = targets->targets[i].rect;
            startStop = Rect{r.left, r.top, r.right, r.bottom};
        }
    }
    EndProgram();
    ASSERT_GT(startStop.right, startStop.left);

    XTestChild& game = StartLogged({"--seed", std::to_string(SEED)});
    int32_t factor = 0;
    uint64_t window = WaitForGameWindow(&game, &factor);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(WaitForFrame(window, factor, first, "keys-first"), 0);
    ASSERT_TRUE(XTestMovePointer(display, window, 1, 1));
    ASSERT_TRUE(XTestFocus(display, window));
    // The ring anywhere but on Start/Stop, and Start/Stop itself as the frame has it.
    auto ringOn = [&](bool onStartStop) {
        XTestImage shot;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        while (std::chrono::steady_clock::now() < deadline) {
            if (XTestScreenshot(display, window, &shot)) {
                int32_t inside = Mismatches(shot, first, factor, startStop, true);
                int32_t outside = Mismatches(shot, first, factor, startStop, false);
                if (onStartStop ? inside > 0 && outside == 0 : inside == 0 && outside > 0) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return false;
    };
    Press({"Tab"});
    ASSERT_TRUE(ringOn(true)) << "no ring on Start/Stop";

    Press({"F10"});
    Press({"F10"}); // and back: F10 switches the scale, here the same at a whole one
    Press({"Alt_L"});
    Press({"Alt_L", "Return"});
    ASSERT_TRUE(XTestWaitForState(display, window, FullScreen, WAIT_MS));
    Press({"Alt_L", "Return"});
    ASSERT_TRUE(XTestWaitForState(display, window, Windowed, WAIT_MS));
    // The window manager reports the state before the size is back.
    ASSERT_TRUE(XTestWaitForSize(display, window, 240 * factor, 320 * factor, WAIT_MS));
    Press({"Alt_L", "q"});
    // Any program may post the menu key's command; it opens nothing either.
    XTestChild& peer = Start({TOVRIN_WINDOWS_PEER, "TOVRIN", TITLE, std::to_string(SYSCOMMAND),
                              std::to_string(KEY_MENU), "0"});
    ASSERT_TRUE(XTestWaitExit(&peer, WAIT_MS));
    ASSERT_TRUE(ExitedWith(peer, 0)) << "the peer found no window";
    Press({"Right"});
    EXPECT_TRUE(ringOn(false)) << "the arrow did not move the focus on from Start/Stop";

    std::vector<Logged> log = ReadLog(logPath);
    ASSERT_FALSE(log.empty()) << "the test build wrote no log";
    EXPECT_EQ(log.front().what, "ready");
    for (const Logged& line : log) {
        SCOPED_TRACE(line.what + " " + std::to_string(line.message) + " " +
                     std::to_string(line.wParam) + " " + std::to_string(line.lParam));
        bool menuKey = line.message == SYSCOMMAND && (line.wParam & 0xFFF0) == KEY_MENU;
        EXPECT_FALSE(line.what == "def" && menuKey) << "the menu key reached DefWindowProc";
        EXPECT_FALSE(line.what == "sent" && line.message == ENTERMENULOOP) << "a menu loop";
        EXPECT_FALSE(line.what == "def" && line.message == SYSCHAR) << "the beep's path";
        bool menuKeyDown = line.wParam == 0x79 || line.wParam == 0x12; // F10, Alt
        EXPECT_FALSE(line.what == "def" &&
                     (line.message == SYSKEYDOWN || line.message == SYSKEYUP) && menuKeyDown)
            << "F10 or Alt reached DefWindowProc";
    }

    // The window menu: Alt+Space hands the system its menu key with a space, as ever. (The
    // window manager here keeps Alt+Space for its own menu: the key's character comes from a
    // peer, as the system's translation of the key would post it.)
    XTestChild& space = Start({TOVRIN_WINDOWS_PEER, "TOVRIN", TITLE, std::to_string(SYSCHAR), "32",
                               std::to_string(ALT_DOWN | 1)});
    ASSERT_TRUE(XTestWaitExit(&space, WAIT_MS));
    auto windowMenu = [&]() {
        for (const Logged& line : ReadLog(logPath)) {
            if (line.what == "def" && line.message == SYSCOMMAND &&
                (line.wParam & 0xFFF0) == KEY_MENU && line.lParam == ' ') {
                return true;
            }
        }
        return false;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
    while (!windowMenu() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(windowMenu()) << "Alt+Space never reached the window menu";
    Press({"Escape"});

    // Alt+F4 is the close, as in every window.
    ASSERT_TRUE(XTestFocus(display, window));
    Press({"Alt_L", "F4"});
    ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS)) << "Alt+F4 did not close the game";
    EXPECT_TRUE(ExitedWith(game, 0));
}

} // namespace
