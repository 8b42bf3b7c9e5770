// window_fill_test.cpp: the Windows picture fills its window exactly as the desktop's scaler
// draws it, at any size; F10 switches to whole scales with bars and back, and the pen maps back
// through the same place, so a tap lands on the cell it is seen on. At 96, 144 and 192 DPI, a
// move to a monitor of another DPI takes the size the system suggests, filled.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/picture/picture_scale.h"
#include "tests/interface/game_driver.h"
#include "tests/windows/wine_fixture.h"

namespace {

using namespace wine_fixture;

class WindowsFillTest : public WineWindowTest {
  protected:
    void TearDown() override {
        WineWindowTest::TearDown();
        if (dpiSet) {
            SetDpi(96); // the prefix is the other tests' too
        }
    }

    // The prefix's display scaling, as a Windows user sets it; Wine reads it at each start.
    void SetDpi(int32_t dpi) {
        dpiSet = true;
        XTestChild& reg = Start({"reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels",
                                 "/t", "REG_DWORD", "/d", std::to_string(dpi), "/f"});
        ASSERT_TRUE(XTestWaitExit(&reg, WAIT_MS));
        ASSERT_TRUE(ExitedWith(reg, 0)) << XTestReadErrors(&reg);
    }

    bool dpiSet = false;
};

// The window's pixels as the desktop's scaler gives them for this size and mode.
std::vector<uint32_t> Expected(const Frame& frame, ScaleMode mode, int32_t width, int32_t height) {
    ColourTables tables;
    BuildColourTables(&tables, 16, 8, 0);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xDEADBEEF);
    WindowPixels target{reinterpret_cast<uint8_t*>(pixels.data()), width * 4, width, height};
    PictureRect picture = PicturePlace(mode, width, height);
    PaintBars(picture, target);
    ScaleBand(tables, frame.data(), WHOLE_DEVICE, picture, target);
    return pixels;
}

int32_t Differences(const XTestImage& shot, const std::vector<uint32_t>& expected) {
    int32_t differing = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const uint8_t* got = &shot.rgb[3 * i];
        uint32_t pixel = (uint32_t{got[0]} << 16) | (uint32_t{got[1]} << 8) | got[2];
        differing += (pixel != (expected[i] & 0xFFFFFF)) ? 1 : 0;
    }
    return differing;
}

TEST_F(WindowsFillTest, ThePictureFillsAnySizeAsTheDesktopsScalerAndF10SwitchesWholeScales) {
    StartProgram(1);
    Frame first = Screen();
    TapIn(START_STOP_BUTTON);
    Frame started = Screen();
    EndProgram();

    XTestChild& game = StartGame({"--seed", "1"});
    int32_t factor = 0;
    uint64_t window = WaitForGameWindow(&game, &factor);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(WaitForFrame(window, factor, first, "fill-first"), 0);
    XTestImage shot;
    // Waits until the window is this size and shows these pixels; the differing ones at the end.
    auto shows = [&](int32_t width, int32_t height, const std::vector<uint32_t>& expected) {
        int32_t differing = -1;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        while (std::chrono::steady_clock::now() < deadline) {
            if (XTestScreenshot(display, window, &shot) && shot.width == width &&
                shot.height == height) {
                differing = Differences(shot, expected);
                if (differing == 0) {
                    return 0;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return differing;
    };
    struct Size {
        int32_t width;
        int32_t height;
    };
    for (const Size& size : {Size{500, 500}, Size{731, 977}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        ASSERT_TRUE(XTestResizeWindow(display, window, size.width, size.height));
        ASSERT_TRUE(XTestWaitForSize(display, window, size.width, size.height, WAIT_MS));
        EXPECT_EQ(
            shows(size.width, size.height, Expected(first, SCALE_FILL, size.width, size.height)), 0)
            << "filled";
        ASSERT_TRUE(XTestFocus(display, window));
        ASSERT_TRUE(XTestKey(display, "F10", true));
        ASSERT_TRUE(XTestKey(display, "F10", false));
        EXPECT_EQ(
            shows(size.width, size.height, Expected(first, SCALE_INTEGER, size.width, size.height)),
            0)
            << "whole scales";
        ASSERT_TRUE(XTestKey(display, "F10", true));
        ASSERT_TRUE(XTestKey(display, "F10", false));
        EXPECT_EQ(
            shows(size.width, size.height, Expected(first, SCALE_FILL, size.width, size.height)), 0)
            << "filled again";
    }
    // A tap on Start/Stop as it is seen in the filled window deals the level.
    PictureRect picture = PicturePlace(SCALE_FILL, 731, 977);
    int32_t cx = (START_STOP_BUTTON.left + START_STOP_BUTTON.right) / 2;
    int32_t cy = (START_STOP_BUTTON.top + START_STOP_BUTTON.bottom) / 2;
    ASSERT_TRUE(XTestClick(display, window, picture.x + cx * picture.width / 240,
                           picture.y + cy * picture.height / 320));
    EXPECT_EQ(shows(731, 977, Expected(started, SCALE_FILL, 731, 977)), 0) << "after the tap";
    ASSERT_TRUE(XTestCloseWindow(display, window));
    ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
    EXPECT_TRUE(ExitedWith(game, 0));
}

// The window is told it moved to a monitor of another DPI, with the rectangle the system
// suggests for it there: it takes that size, and the picture fills it.
TEST_F(WindowsFillTest, AtEachDpiAMoveToAnotherDpiTakesTheSuggestedSizeFilled) {
    StartProgram(1);
    Frame first = Screen();
    EndProgram();
    char pattern[] = "/tmp/tovrin-dpi-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string log = std::string(pattern) + "/messages.log";
    for (int32_t dpi : {96, 144, 192}) {
        SCOPED_TRACE(std::to_string(dpi) + " DPI");
        SetDpi(dpi);
        XTestChild& game = Start(
            {TOVRIN_WINDOWS_LOGGED, "--seed", "1"},
            {"TOVRIN_MESSAGE_LOG=Z:" + log, "TOVRIN_TEST_DPI_CHANGE=" + std::to_string(dpi * 2)});
        int32_t factor = 0;
        uint64_t window = WaitForGameWindow(&game, &factor);
        ASSERT_NE(window, 0u);
        XTestGeometry before = XTestWindowGeometry(display, window);
        // The client area once the change was answered.
        int32_t width = 0;
        int32_t height = 0;
        int32_t shownAt = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        while (width == 0 && std::chrono::steady_clock::now() < deadline) {
            std::ifstream lines(log);
            std::string what;
            unsigned long long a = 0;
            unsigned long long b = 0;
            long long c = 0;
            while (lines >> what >> a >> b >> c) {
                if (what == "windowdpi") {
                    shownAt = static_cast<int32_t>(a);
                }
                if (what == "dpichanged") {
                    width = static_cast<int32_t>(b);
                    height = static_cast<int32_t>(c);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_GT(width, 0) << "the change was never answered";
        EXPECT_EQ(shownAt, dpi) << "the prefix's scaling did not take";
        // The frame is the same at both ends here: the client area shrank as the suggestion.
        EXPECT_EQ(width, before.width - 100);
        EXPECT_EQ(height, before.height - 60);
        ASSERT_TRUE(XTestWaitForSize(display, window, width, height, WAIT_MS));
        XTestImage shot;
        std::vector<uint32_t> expected = Expected(first, SCALE_FILL, width, height);
        int32_t differing = -1;
        deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        while (differing != 0 && std::chrono::steady_clock::now() < deadline) {
            if (XTestScreenshot(display, window, &shot) && shot.width == width &&
                shot.height == height) {
                differing = Differences(shot, expected);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        EXPECT_EQ(differing, 0) << "not filled at the suggested size";
        ASSERT_TRUE(XTestCloseWindow(display, window));
        ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
        ASSERT_TRUE(XTestWaitForWindowGone(display, TITLE, WAIT_MS));
    }
    std::filesystem::remove_all(pattern);
}

} // namespace
