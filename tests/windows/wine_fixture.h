// wine_fixture.h: what the Windows window tests share: the game or a probe started under Wine
// on a private X server managed by openbox, its lines read, and its window compared with frames.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/interface/game_driver.h"
#include "tests/platform/desktop/probe_pattern.h"
#include "tests/platform/desktop/x_test_client.h"
#include "tests/support/frames.h"

namespace wine_fixture {
inline constexpr int32_t WAIT_MS = 20000;
inline constexpr const char* TITLE = "Tovrin";
// Wine reports a restored window's restore before it has taken the window's place on the screen
// back from the window manager: a click in between lands where Wine still has the window off
// the screen, and is lost. A real system moves the window back in the same step.
inline constexpr int32_t WINE_RESTORE_SETTLE_MS = 500;

// How the window widens the display's 5-6-5 pixels to the screen's 8-8-8: each channel's bits
// repeated into the low bits, so that black stays black and the brightest value is 255.
inline void Expand565(uint16_t pixel, uint8_t* rgb) {
    uint32_t red = pixel >> 11;
    uint32_t green = (pixel >> 5) & 0x3F;
    uint32_t blue = pixel & 0x1F;
    rgb[0] = static_cast<uint8_t>(red << 3 | red >> 2);
    rgb[1] = static_cast<uint8_t>(green << 2 | green >> 4);
    rgb[2] = static_cast<uint8_t>(blue << 3 | blue >> 2);
}

// Screen pixels that are not their device pixel, expanded, at the given whole scale; with
// `skip`, only those outside it (or, with `inside`, only those within it).
inline int32_t Mismatches(const XTestImage& shot, const Frame& frame, int32_t factor,
                          const Rect& skip = Rect{0, 0, 0, 0}, bool inside = false) {
    if (shot.width != 240 * factor || shot.height != 320 * factor) {
        return -1;
    }
    int32_t mismatched = 0;
    for (int32_t y = 0; y < shot.height; ++y) {
        for (int32_t x = 0; x < shot.width; ++x) {
            int32_t dx = x / factor;
            int32_t dy = y / factor;
            bool within = dx >= skip.left && dx < skip.right && dy >= skip.top && dy < skip.bottom;
            if (within != inside) {
                continue;
            }
            size_t device = static_cast<size_t>(dy) * 240 + dx;
            uint8_t wanted[3];
            Expand565(static_cast<uint16_t>(frame[2 * device] | frame[2 * device + 1] << 8),
                      wanted);
            const uint8_t* got = &shot.rgb[3 * (static_cast<size_t>(y) * shot.width + x)];
            if (got[0] != wanted[0] || got[1] != wanted[1] || got[2] != wanted[2]) {
                mismatched++;
            }
        }
    }
    return mismatched;
}

inline bool Minimised(const XTestWindowState& state) {
    return XTestIsMinimised(state);
}
inline bool Shown(const XTestWindowState& state) {
    return XTestIsShown(state);
}

// The next line a Windows program wrote, without the carriage return its C library adds.
inline bool ReadLine(XTestChild* child, std::string* line) {
    if (!XTestReadLine(child, WAIT_MS, line)) {
        return false;
    }
    if (!line->empty() && line->back() == '\r') {
        line->pop_back();
    }
    return true;
}

inline bool ExitedWith(const XTestChild& child, int code) {
    return WIFEXITED(child.exitStatus) && WEXITSTATUS(child.exitStatus) == code;
}

class WineWindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        display = new XTestDisplay;
        started = XTestStart(display, 1280, 1024) && XTestStartWindowManager(display);
    }

    static void TearDownTestSuite() {
        std::string command = std::string("WINEPREFIX='") + TOVRIN_WINE_PREFIX +
                              "' /usr/lib/wine/wineserver -k 2>/dev/null";
        (void)std::system(command.c_str());
        XTestStop(display);
        delete display;
    }

    void SetUp() override {
        ASSERT_TRUE(started) << display->error;
        children.reserve(16); // Start hands out references into it
    }

    void TearDown() override {
        for (XTestChild& child : children) {
            if (child.exitStatus < 0) {
                XTestKill(&child);
            }
        }
        // Every window of this test gone before the next one starts.
        EXPECT_TRUE(XTestWaitForWindowGone(display, TITLE, WAIT_MS));
    }

    XTestChild& Start(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment = {}) {
        std::vector<std::string> command{TOVRIN_WINE_RUN, TOVRIN_WINE_PREFIX};
        command.insert(command.end(), arguments.begin(), arguments.end());
        children.push_back(XTestSpawn(*display, command, environment));
        return children.back();
    }

    XTestChild& StartGame(const std::vector<std::string>& options = {}) {
        std::vector<std::string> arguments{TOVRIN_WINDOWS_PROGRAM};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return Start(arguments);
    }

    // The game's window, once it is mapped at a whole scale; its scale in *factor.
    uint64_t WaitForGameWindow(XTestChild* game, int32_t* factor) {
        uint64_t window = XTestWaitForWindow(display, TITLE, WAIT_MS);
        EXPECT_NE(window, 0u) << XTestReadErrors(game);
        XTestGeometry g = XTestWindowGeometry(display, window);
        *factor = g.width / 240;
        return window;
    }

    // Waits until the window shows `frame` exactly; the mismatched pixels at the end.
    int32_t WaitForFrame(uint64_t window, int32_t factor, const Frame& frame, const char* what,
                         const Rect& skip = Rect{0, 0, 0, 0}) {
        XTestImage shot;
        int32_t mismatched = -1;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        while (std::chrono::steady_clock::now() < deadline) {
            if (XTestScreenshot(display, window, &shot)) {
                mismatched = Mismatches(shot, frame, factor, skip);
                if (mismatched == 0) {
                    return 0;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        std::filesystem::create_directories(TestOutputDirectory());
        XTestWritePpm(shot, TestOutputDirectory() + "/windows-" + what + ".ppm");
        WriteFramePng(TestOutputDirectory() + "/windows-" + what + "-expected.png", frame.data());
        return mismatched;
    }

    // Waits until the window shows a frame `wanted` accepts, which it leaves in *shown.
    bool WaitForShown(uint64_t window, int32_t factor,
                      const std::function<bool(const Frame&)>& wanted, Frame* shown,
                      const char* what) {
        XTestImage shot;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        while (std::chrono::steady_clock::now() < deadline) {
            if (XTestScreenshot(display, window, &shot) && shot.width == 240 * factor &&
                shot.height == 320 * factor) {
                *shown = RgbToFrame(shot.rgb.data(), shot.width, factor);
                if (wanted(*shown)) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        std::filesystem::create_directories(TestOutputDirectory());
        XTestWritePpm(shot, TestOutputDirectory() + "/windows-" + what + ".ppm");
        return false;
    }

    // Waits until the window shows the probe's pattern at (left, top) in the window, three
    // times its size, with black around it: the program has drawn at the window's new size.
    bool WaitForProbeAt(uint64_t window, int32_t left, int32_t top) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        while (std::chrono::steady_clock::now() < deadline) {
            XTestImage shot;
            if (XTestScreenshot(display, window, &shot) && ProbeShownAt(shot, left, top)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return false;
    }

    static bool ProbeShownAt(const XTestImage& shot, int32_t left, int32_t top) {
        for (int32_t y = 0; y < shot.height; ++y) {
            for (int32_t x = 0; x < shot.width; ++x) {
                int32_t dx = (x - left) / 3;
                int32_t dy = (y - top) / 3;
                bool on = x >= left && y >= top && dx < 240 && dy < 320;
                uint8_t wanted[3] = {0, 0, 0};
                if (on) {
                    Expand565(ProbePixel(dx, dy), wanted);
                }
                const uint8_t* got = &shot.rgb[3 * (static_cast<size_t>(y) * shot.width + x)];
                if (got[0] != wanted[0] || got[1] != wanted[1] || got[2] != wanted[2]) {
                    return false;
                }
            }
        }
        return true;
    }

    inline static XTestDisplay* display = nullptr;
    inline static bool started = false;
    std::vector<XTestChild> children;
};

} // namespace wine_fixture
