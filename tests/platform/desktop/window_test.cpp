// window_test.cpp: the desktop device in a real X window under a private Xvfb, driven through
// the window probe: the picture on screen, the pen, keys, focus, close and a second start.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/desktop/probe_pattern.h"
#include "tests/platform/desktop/x_test_client.h"

namespace {

constexpr const char* TITLE = "Tovrin Probe";
constexpr int32_t WAIT_MS = 15000;
// Xvfb's screen: 1024 / 320 and 1280 / 240 make a window of three times the device.
constexpr int32_t SCREEN_WIDTH = 1280;
constexpr int32_t SCREEN_HEIGHT = 1024;
constexpr int32_t SCALE = 3;

uint8_t Expand(uint32_t value, int bits) {
    return static_cast<uint8_t>(value << (8 - bits) | value >> (2 * bits - 8));
}

// Pixels of the shot that differ from the probe's pattern placed at (left, top) by `scale`; the
// area outside the picture must be black.
int64_t Mismatches(const XTestImage& shot, int32_t left, int32_t top, int32_t scale) {
    int64_t wrong = 0;
    for (int32_t y = 0; y < shot.height; ++y) {
        for (int32_t x = 0; x < shot.width; ++x) {
            const uint8_t* got = &shot.rgb[(static_cast<size_t>(y) * shot.width + x) * 3];
            uint8_t want[3] = {0, 0, 0};
            int32_t dx = x - left;
            int32_t dy = y - top;
            if (dx >= 0 && dy >= 0 && dx < PROBE_WIDTH * scale && dy < PROBE_HEIGHT * scale) {
                uint16_t value = ProbePixel(dx / scale, dy / scale);
                want[0] = Expand(value >> 11, 5);
                want[1] = Expand(value >> 5 & 63, 6);
                want[2] = Expand(value & 31, 5);
            }
            for (int c = 0; c < 3; ++c) {
                if (std::abs(int(got[c]) - int(want[c])) > 8) {
                    ++wrong;
                    break;
                }
            }
        }
    }
    return wrong;
}

// The picture settles once X has drawn it; retry a few times before calling it wrong.
int64_t SettledMismatches(XTestDisplay* x, uint64_t window, int32_t left, int32_t top,
                          int32_t scale, const char* name) {
    int64_t wrong = -1;
    XTestImage shot;
    for (int attempt = 0; attempt < 20 && wrong != 0; ++attempt) {
        if (XTestScreenshot(x, window, &shot)) {
            wrong = Mismatches(shot, left, top, scale);
        }
        if (wrong != 0) {
            usleep(100 * 1000);
        }
    }
    if (wrong != 0) {
        std::filesystem::create_directories(TOVRIN_TEST_OUTPUT);
        XTestWritePpm(shot, std::string(TOVRIN_TEST_OUTPUT) + "/" + name + ".ppm");
    }
    return wrong;
}

class RealWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(XTestStart(&x, SCREEN_WIDTH, SCREEN_HEIGHT)) << x.error;
        char pattern[] = "/tmp/tovrin-window-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtime = pattern;
    }
    void TearDown() override {
        for (XTestChild* child : {&first, &second}) {
            XTestKill(child);
        }
        XTestStop(&x);
        std::filesystem::remove_all(runtime);
    }
    XTestChild Start() {
        return XTestSpawn(x, {WINDOW_PROBE}, {"XDG_RUNTIME_DIR=" + runtime, "SDL_VIDEODRIVER"});
    }
    // Starts the first copy and waits for its window at its final size.
    uint64_t StartFirst() {
        first = Start();
        std::string line;
        EXPECT_TRUE(XTestReadLine(&first, WAIT_MS, &line)) << XTestReadErrors(&first);
        EXPECT_EQ(line, "ready");
        uint64_t window = XTestWaitForWindow(&x, TITLE, WAIT_MS);
        EXPECT_NE(window, 0u);
        EXPECT_TRUE(
            XTestWaitForSize(&x, window, PROBE_WIDTH * SCALE, PROBE_HEIGHT * SCALE, WAIT_MS));
        return window;
    }
    std::string NextLine(XTestChild* child) {
        std::string line;
        return XTestReadLine(child, WAIT_MS, &line) ? line : "(nothing)";
    }

    XTestDisplay x;
    std::string runtime;
    XTestChild first;
    XTestChild second;
};

} // namespace

TEST_F(RealWindowTest, ShowsThePatternAtTheLargestScaleThatFits) {
    uint64_t window = StartFirst();
    ASSERT_NE(window, 0u);
    XTestGeometry geometry = XTestWindowGeometry(&x, window);
    EXPECT_EQ(geometry.width, PROBE_WIDTH * SCALE);
    EXPECT_EQ(geometry.height, PROBE_HEIGHT * SCALE);
    EXPECT_EQ(SettledMismatches(&x, window, 0, 0, SCALE, "pattern-scale-3"), 0);
    EXPECT_EQ(XTestWindowClass(&x, window), "io.github.tovrin.Tovrin");
    int32_t iconWidth = 0;
    int32_t iconHeight = 0;
    ASSERT_TRUE(XTestWindowIconSize(&x, window, &iconWidth, &iconHeight));
    EXPECT_EQ(iconWidth, 48);
    EXPECT_EQ(iconHeight, 48);
}

TEST_F(RealWindowTest, ClicksArriveAsPenDownAndUpAtTheDevicePixel) {
    uint64_t window = StartFirst();
    ASSERT_NE(window, 0u);
    struct Case {
        int32_t x, y;
    };
    for (const Case& c : {Case{0, 0}, Case{239, 319}, Case{37, 211}}) {
        // The last window pixel of the device pixel, to catch a rounding to the next one.
        ASSERT_TRUE(XTestClick(&x, window, c.x * SCALE + SCALE - 1, c.y * SCALE + SCALE - 1));
        std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
        EXPECT_EQ(NextLine(&first), "down " + at);
        EXPECT_EQ(NextLine(&first), "up " + at);
    }
}

TEST_F(RealWindowTest, ResizedWindowKeepsTheAspectWithBarsAndThePenFollows) {
    uint64_t window = StartFirst();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(XTestResizeWindow(&x, window, 1000, 700));
    ASSERT_TRUE(XTestWaitForSize(&x, window, 1000, 700, WAIT_MS));
    // Scale 2 now: 480 x 640, centred.
    EXPECT_EQ(SettledMismatches(&x, window, 260, 30, 2, "pattern-resized"), 0);
    ASSERT_TRUE(XTestClick(&x, window, 100, 300)); // on the left bar: no pen
    ASSERT_TRUE(XTestClick(&x, window, 260 + 2 * 100, 30 + 2 * 50));
    EXPECT_EQ(NextLine(&first), "down 100 50");
    EXPECT_EQ(NextLine(&first), "up 100 50");
    // A press on the picture let go on the bar still lifts, at the nearest device pixel.
    ASSERT_TRUE(XTestButton(&x, window, 260 + 2 * 10, 30 + 2 * 40, true));
    ASSERT_TRUE(XTestButton(&x, window, 100, 30 + 2 * 40, false));
    EXPECT_EQ(NextLine(&first), "down 10 40");
    EXPECT_EQ(NextLine(&first), "up 0 40");
}

TEST_F(RealWindowTest, KeysArriveAsVirtualKeysThatTheAcceleratorsKnow) {
    uint64_t window = StartFirst();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(XTestMovePointer(&x, window, 10, 10));
    ASSERT_TRUE(XTestFocus(&x, window));
    struct Case {
        const char* key;
        const char* line;
    };
    for (const Case& c : {Case{"q", "key 81"}, Case{"7", "key 55"}, Case{"Return", "key 13"}}) {
        ASSERT_TRUE(XTestKey(&x, c.key, true));
        ASSERT_TRUE(XTestKey(&x, c.key, false));
        EXPECT_EQ(NextLine(&first), c.line) << c.key;
    }
    // With Ctrl held the letters become the game's two commands.
    ASSERT_TRUE(XTestKey(&x, "Control_L", true));
    EXPECT_EQ(NextLine(&first), "key 17");
    for (const Case& c : {Case{"a", "command 40002"}, Case{"q", "command 40000"}}) {
        ASSERT_TRUE(XTestKey(&x, c.key, true));
        ASSERT_TRUE(XTestKey(&x, c.key, false));
        EXPECT_EQ(NextLine(&first), c.line) << c.key;
    }
    ASSERT_TRUE(XTestKey(&x, "Control_L", false));
}

TEST_F(RealWindowTest, SecondStartFindsTheFirstAndDeliversWmUser) {
    uint64_t window = StartFirst();
    ASSERT_NE(window, 0u);
    second = Start();
    EXPECT_EQ(NextLine(&second), "handed over");
    ASSERT_TRUE(XTestWaitExit(&second, WAIT_MS));
    EXPECT_TRUE(WIFEXITED(second.exitStatus) && WEXITSTATUS(second.exitStatus) == 0)
        << XTestReadErrors(&second);
    EXPECT_EQ(NextLine(&first), "user 0 0");
    // The second start made no window of its own.
    EXPECT_EQ(XTestFindWindow(&x, TITLE), window);
}

TEST_F(RealWindowTest, HiddenCopyIsFoundAndComesBack) {
    uint64_t window = StartFirst();
    ASSERT_NE(window, 0u);
    // Another program takes the focus: the probe hides itself as the game does.
    ASSERT_TRUE(XTestFocus(&x, window));
    ASSERT_TRUE(XTestFocus(&x, 0));
    EXPECT_EQ(NextLine(&first), "killfocus");
    EXPECT_TRUE(XTestWaitForWindowGone(&x, TITLE, WAIT_MS));

    second = Start();
    EXPECT_EQ(NextLine(&second), "handed over");
    EXPECT_EQ(NextLine(&first), "user 0 0");
    uint64_t back = XTestWaitForWindow(&x, TITLE, WAIT_MS);
    ASSERT_EQ(back, window);
    EXPECT_EQ(SettledMismatches(&x, back, 0, 0, SCALE, "pattern-after-resume"), 0);
}

TEST_F(RealWindowTest, TitleBarCloseEndsTheProgramWithCodeZero) {
    uint64_t window = StartFirst();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(XTestCloseWindow(&x, window));
    EXPECT_EQ(NextLine(&first), "close");
    ASSERT_TRUE(XTestWaitExit(&first, WAIT_MS));
    EXPECT_TRUE(WIFEXITED(first.exitStatus) && WEXITSTATUS(first.exitStatus) == 0)
        << XTestReadErrors(&first);
    EXPECT_TRUE(XTestWaitForWindowGone(&x, TITLE, WAIT_MS));
}

TEST_F(RealWindowTest, MessageBoxIsARealDialogWithCaptionAndText) {
    first = XTestSpawn(x, {WINDOW_PROBE},
                       {"XDG_RUNTIME_DIR=" + runtime, "SDL_VIDEODRIVER", "PROBE_MESSAGE_BOX=1"});
    EXPECT_EQ(NextLine(&first), "ready");
    uint64_t box = XTestWaitForWindow(&x, "Error", WAIT_MS);
    ASSERT_NE(box, 0u) << "no dialog captioned Error";
    // The dialog draws its text: some of its pixels are neither the background nor each other.
    XTestImage shot;
    ASSERT_TRUE(XTestScreenshot(&x, box, &shot));
    size_t differing = 0;
    for (size_t i = 3; i < shot.rgb.size(); i += 3) {
        differing += shot.rgb[i] != shot.rgb[0] ? 1 : 0;
    }
    EXPECT_GT(differing, 100u) << "the dialog looks empty";
    ASSERT_TRUE(XTestMovePointer(&x, box, 5, 5));
    ASSERT_TRUE(XTestFocus(&x, box));
    ASSERT_TRUE(XTestKey(&x, "Return", true));
    ASSERT_TRUE(XTestKey(&x, "Return", false));
    EXPECT_EQ(NextLine(&first), "box 1"); // IDOK
    EXPECT_TRUE(XTestWaitForWindowGone(&x, "Error", WAIT_MS));
}

TEST(HostFailureTest, NoDisplayGivesOneLineAndExitCodeZero) {
    char pattern[] = "/tmp/tovrin-nodisplay-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string runtime = std::string("XDG_RUNTIME_DIR=") + pattern;
    struct Case {
        const char* what;
        const char* display; // DISPLAY, or null to leave it unset
    };
    // An unreachable display is the case where SDL would quietly draw nowhere instead.
    for (const Case& c : {Case{"no DISPLAY", nullptr}, Case{"unreachable DISPLAY", ":32000"}}) {
        XTestDisplay none; // no server of ours
        std::vector<std::string> environment = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", runtime};
        environment.push_back(c.display != nullptr ? std::string("DISPLAY=") + c.display
                                                   : std::string("DISPLAY"));
        XTestChild probe = XTestSpawn(none, {WINDOW_PROBE}, environment);
        ASSERT_TRUE(XTestWaitExit(&probe, WAIT_MS)) << c.what;
        std::string errors = XTestReadErrors(&probe);
        XTestKill(&probe);
        ASSERT_TRUE(WIFEXITED(probe.exitStatus)) << c.what;
        EXPECT_EQ(WEXITSTATUS(probe.exitStatus), 0) << c.what;
        ASSERT_FALSE(errors.empty()) << c.what;
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << c.what << ": " << errors;
        EXPECT_NE(errors.find("display"), std::string::npos) << c.what << ": " << errors;
    }
    std::filesystem::remove_all(pattern);
}
