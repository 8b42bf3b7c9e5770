// window_test.cpp: the desktop device in a real X window under a private Xvfb with openbox as
// the window manager, driven through the window probe: the picture on screen, the pen, keys,
// minimising and restoring, focus changes, full screen, sizes in both scale modes, close, a
// second start and the message box.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/desktop/dialog_drawing.h"
#include "platform/picture/picture_scale.h"
#include "tests/platform/desktop/probe_pattern.h"
#include "tests/platform/desktop/x_test_client.h"
#include "tests/support/frames.h"

namespace {

constexpr const char* TITLE = "Tovrin Probe";
constexpr int32_t WAIT_MS = 15000;
// Xvfb's screen: 1024 / 320 and 1280 / 240 make a window of three times the device.
constexpr int32_t SCREEN_WIDTH = 1280;
constexpr int32_t SCREEN_HEIGHT = 1024;
constexpr int32_t SCALE = 3;

bool Minimised(const XTestWindowState& state) {
    return XTestIsMinimised(state);
}
bool Shown(const XTestWindowState& state) {
    return XTestIsShown(state);
}
bool FullScreen(const XTestWindowState& state) {
    return XTestIsShown(state) && state.fullScreen;
}
bool Windowed(const XTestWindowState& state) {
    return XTestIsShown(state) && !state.fullScreen;
}
// Minimised as the window manager keeps it. SDL leaves full screen while the window is minimised
// and then writes the window's state itself, without the hidden mark; so that mark is not asked
// for here.
bool Iconic(const XTestWindowState& state) {
    return state.listed && state.wmState == 3 && !state.viewable;
}

uint8_t Expand(uint32_t value, int bits) {
    return static_cast<uint8_t>(value << (8 - bits) | value >> (2 * bits - 8));
}

// Pixels of the shot that differ from the probe's pattern placed at (left, top) by `scale`, with
// the cells set in `inverted` shown inverse; the area outside the picture must be black.
int64_t Mismatches(const XTestImage& shot, int32_t left, int32_t top, int32_t scale,
                   const bool* inverted) {
    int64_t wrong = 0;
    for (int32_t y = 0; y < shot.height; ++y) {
        for (int32_t x = 0; x < shot.width; ++x) {
            const uint8_t* got = &shot.rgb[(static_cast<size_t>(y) * shot.width + x) * 3];
            uint8_t want[3] = {0, 0, 0};
            int32_t dx = x - left;
            int32_t dy = y - top;
            if (dx >= 0 && dy >= 0 && dx < PROBE_WIDTH * scale && dy < PROBE_HEIGHT * scale) {
                uint16_t value = ProbePixelWith(dx / scale, dy / scale, inverted);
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

// Pixels of the shot that are not the probe's pattern filling `picture` sharply: a window pixel
// inside one device pixel shows that pixel, one across device pixels' edges a colour between
// theirs, channel by channel; the area outside the picture is black.
int64_t FillMismatches(const XTestImage& shot, const XTestGeometry& picture) {
    int64_t wrong = 0;
    for (int32_t y = 0; y < shot.height; ++y) {
        for (int32_t x = 0; x < shot.width; ++x) {
            const uint8_t* got = &shot.rgb[(static_cast<size_t>(y) * shot.width + x) * 3];
            int32_t u = x - picture.x;
            int32_t v = y - picture.y;
            uint8_t low[3] = {0, 0, 0};
            uint8_t high[3] = {0, 0, 0};
            if (u >= 0 && v >= 0 && u < picture.width && v < picture.height) {
                // The device pixels window pixel (u, v) covers: [u, u + 1) * 240 / width across.
                int32_t left = u * PROBE_WIDTH / picture.width;
                int32_t right = ((u + 1) * PROBE_WIDTH - 1) / picture.width;
                int32_t top = v * PROBE_HEIGHT / picture.height;
                int32_t bottom = ((v + 1) * PROBE_HEIGHT - 1) / picture.height;
                low[0] = low[1] = low[2] = 255;
                for (int32_t dy = top; dy <= bottom; ++dy) {
                    for (int32_t dx = left; dx <= right; ++dx) {
                        uint16_t value = ProbePixel(dx, dy);
                        uint8_t channel[3] = {Expand(value >> 11, 5), Expand(value >> 5 & 63, 6),
                                              Expand(value & 31, 5)};
                        for (int c = 0; c < 3; ++c) {
                            low[c] = std::min(low[c], channel[c]);
                            high[c] = std::max(high[c], channel[c]);
                        }
                    }
                }
            }
            for (int c = 0; c < 3; ++c) {
                if (int(got[c]) < int(low[c]) - 8 || int(got[c]) > int(high[c]) + 8) {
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
                          int32_t scale, const char* name, const bool* inverted = nullptr) {
    int64_t wrong = -1;
    XTestImage shot;
    for (int attempt = 0; attempt < 20 && wrong != 0; ++attempt) {
        if (XTestScreenshot(x, window, &shot)) {
            wrong = Mismatches(shot, left, top, scale, inverted);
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

// The window as it must look: the probe's frame, with the cells set in `inverted` shown inverse,
// drawn by the device's own scaler into a window of this size, bars and all; RGB, rows from the
// top.
std::vector<uint8_t> ExpectedWindow(int32_t width, int32_t height, const bool* inverted) {
    std::vector<uint8_t> frame(static_cast<size_t>(PROBE_WIDTH) * PROBE_HEIGHT * 2);
    FillProbePattern(frame.data(), inverted);
    ColourTables tables;
    BuildColourTables(&tables, 16, 8, 0);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0x123456);
    WindowPixels target{reinterpret_cast<uint8_t*>(pixels.data()), width * 4, width, height};
    PictureRect picture = PicturePlace(SCALE_FILL, width, height);
    PaintBars(picture, target);
    ScaleBand(tables, frame.data(), WHOLE_DEVICE, picture, target);
    std::vector<uint8_t> rgb;
    rgb.reserve(pixels.size() * 3);
    for (uint32_t pixel : pixels) {
        rgb.insert(rgb.end(), {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                               static_cast<uint8_t>(pixel)});
    }
    return rgb;
}

std::vector<uint8_t> Crop(const std::vector<uint8_t>& rgb, int32_t width,
                          const XTestGeometry& area) {
    std::vector<uint8_t> part;
    part.reserve(static_cast<size_t>(area.width) * area.height * 3);
    for (int32_t y = area.y; y < area.y + area.height; ++y) {
        auto row = rgb.begin() + (static_cast<ptrdiff_t>(y) * width + area.x) * 3;
        part.insert(part.end(), row, row + static_cast<ptrdiff_t>(area.width) * 3);
    }
    return part;
}

// Once X has drawn it, the part of the window on the screen is exactly the expected window; on a
// difference the screenshot, the expected picture and their difference are left as PNGs.
testing::AssertionResult SettledWindow(XTestDisplay* x, uint64_t window, const bool* inverted,
                                       const std::string& label) {
    XTestImage shot;
    std::vector<uint8_t> expected;
    XTestGeometry area;
    for (int attempt = 0; attempt < 20; ++attempt) {
        XTestGeometry geometry = XTestWindowGeometry(x, window);
        area = XTestVisibleArea(x, window);
        expected =
            Crop(ExpectedWindow(geometry.width, geometry.height, inverted), geometry.width, area);
        if (XTestScreenshotArea(x, window, area, &shot) && shot.width == area.width &&
            shot.height == area.height && shot.rgb == expected) {
            break;
        }
        usleep(100 * 1000);
    }
    return RgbImagesMatch(shot.rgb, shot.width, shot.height, expected, area.width, area.height,
                          label);
}

// The same for the pattern filling `picture` sharply.
int64_t SettledFillMismatches(XTestDisplay* x, uint64_t window, const XTestGeometry& picture,
                              const char* name) {
    int64_t wrong = -1;
    XTestImage shot;
    for (int attempt = 0; attempt < 20 && wrong != 0; ++attempt) {
        if (XTestScreenshot(x, window, &shot)) {
            wrong = FillMismatches(shot, picture);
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

// The window pixel under the centre of device pixel `device` when `size` window pixels from
// `origin` show `deviceSize` of them.
int32_t CentreOf(int32_t device, int32_t origin, int32_t size, int32_t deviceSize) {
    return origin + (2 * device + 1) * size / (2 * deviceSize);
}

// The message box's picture once X shows it, exactly as the dialog drawing makes it; on a
// difference the screenshot, the expected picture and their difference are left as PNGs.
testing::AssertionResult SettledBox(XTestDisplay* x, uint64_t box, const DialogLayout& layout,
                                    bool pressed, const std::string& label) {
    const std::vector<uint8_t> expected = DrawDialog(layout, pressed);
    XTestImage shot;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (XTestScreenshot(x, box, &shot) && shot.width == layout.width &&
            shot.height == layout.height && shot.rgb == expected) {
            break;
        }
        usleep(100 * 1000);
    }
    return RgbImagesMatch(shot.rgb, shot.width, shot.height, expected, layout.width, layout.height,
                          label);
}

// Waits until the box, at its own size, is centred on the game's window (give or take the odd
// pixel): the box moves once the window manager's frame is known.
bool WaitCentredOn(XTestDisplay* x, uint64_t box, const XTestGeometry& game,
                   const DialogLayout& layout) {
    for (int attempt = 0; attempt < 40; ++attempt) {
        XTestGeometry geometry = XTestWindowGeometry(x, box);
        if (geometry.width == layout.width && geometry.height == layout.height &&
            std::abs(2 * geometry.x + geometry.width - 2 * game.x - game.width) <= 1 &&
            std::abs(2 * geometry.y + geometry.height - 2 * game.y - game.height) <= 1) {
            return true;
        }
        usleep(50 * 1000);
    }
    return false;
}

class RealWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(XTestStart(&x, SCREEN_WIDTH, SCREEN_HEIGHT)) << x.error;
        ASSERT_TRUE(XTestStartWindowManager(&x)) << x.error;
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
    // `live`: the probe inverts the cell under each pen-down (PROBE_LIVE); `integer`: it starts
    // with --integer-scale.
    XTestChild Start(bool live = false, bool integer = false) {
        std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + runtime, "SDL_VIDEODRIVER"};
        if (live) {
            environment.push_back("PROBE_LIVE=1");
        }
        std::vector<std::string> arguments = {WINDOW_PROBE};
        if (integer) {
            arguments.push_back("--integer-scale");
        }
        return XTestSpawn(x, arguments, environment);
    }
    // Starts the first copy and waits for its window at its final size.
    uint64_t StartFirst(bool live = false, bool integer = false) {
        first = Start(live, integer);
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

TEST_F(RealWindowTest, ResizedWindowInWholeNumbersKeepsBarsAndThePenFollows) {
    uint64_t window = StartFirst(false, true);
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

// A press whose release X never brings the window still gets its pen-up, before the next press:
// the window was minimised under the held button, or the pointer left with the button held after
// the focus went elsewhere (X then has the release go to wherever the pointer is).
TEST_F(RealWindowTest, EveryPenDownGetsItsPenUpWhenTheReleaseGoesElsewhere) {
    uint64_t window = StartFirst();
    ASSERT_NE(window, 0u);
    enum Disturbance { MINIMISED, FOCUS_TAKEN };
    struct Case {
        const char* name;
        Disturbance disturbance;
        int32_t pressX, pressY;     // device pixel pressed
        int32_t releaseX, releaseY; // window point let go at
        const char* lift;           // the pen-up, or "up " where the pointer is seen next
    };
    const Case cases[] = {
        // At once, where the pointer last was.
        {"minimised under the held button", MINIMISED, 50, 60, 50 * SCALE, 60 * SCALE, "up 50 60"},
        {"another program took the focus, let go outside", FOCUS_TAKEN, 70, 80, -40, 100, "up "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(XTestButton(&x, window, c.pressX * SCALE + 1, c.pressY * SCALE + 1, true));
        uint64_t other = 0;
        if (c.disturbance == MINIMISED) {
            ASSERT_TRUE(XTestIconify(&x, window));
            ASSERT_TRUE(XTestWaitForState(&x, window, Iconic, WAIT_MS));
        } else if (c.disturbance == FOCUS_TAKEN) {
            other = XTestOpenOtherWindow(&x, "Another program");
            ASSERT_NE(other, 0u);
        }
        usleep(300 * 1000);
        if (c.disturbance != MINIMISED) {
            // A move on the window wakes it to take the focus change, which SDL settles late.
            ASSERT_TRUE(XTestMovePointer(&x, window, c.pressX * SCALE + 4, c.pressY * SCALE + 4));
            usleep(300 * 1000);
        }
        ASSERT_TRUE(XTestButton(&x, window, c.releaseX, c.releaseY, false));
        if (other != 0) {
            ASSERT_TRUE(XTestDestroyWindow(&x, other));
        }
        ASSERT_TRUE(XTestActivate(&x, window));
        ASSERT_TRUE(XTestWaitForState(&x, window, Shown, WAIT_MS));
        usleep(300 * 1000);
        ASSERT_TRUE(XTestClick(&x, window, 10 * SCALE + 1, 20 * SCALE + 1));
        // The pen lines in order, whatever focus and resume lines come between them.
        std::vector<std::string> pen;
        while (pen.size() < 4) {
            std::string line = NextLine(&first);
            if (line == "(nothing)") {
                break;
            }
            if (line.rfind("down ", 0) == 0 || line.rfind("up ", 0) == 0) {
                pen.push_back(line);
            }
        }
        if (pen.size() != 4) {
            ADD_FAILURE() << "the pen lines heard: " << testing::PrintToString(pen);
            continue;
        }
        EXPECT_EQ(pen[0], "down " + std::to_string(c.pressX) + " " + std::to_string(c.pressY));
        EXPECT_EQ(pen[1].substr(0, std::string(c.lift).size()), c.lift);
        EXPECT_EQ(pen[2], "down 10 20");
        EXPECT_EQ(pen[3], "up 10 20");
    }
}

// A window moved or resized under a pointer that stands still gets no motion; a click then must
// land where the pointer is on the new window, not where it last moved on the old one.
TEST_F(RealWindowTest, AClickAfterTheWindowMovedUnderAStillPointerIsWhereThePointerIs) {
    uint64_t window = StartFirst();
    ASSERT_NE(window, 0u);
    struct Case {
        const char* name;
        int32_t moveX, moveY;       // by how much the window moves
        int32_t width, height;      // its new size
        int32_t pointerX, pointerY; // where the pointer stands, in the window before the change
    };
    const Case cases[] = {
        {"moved", 60, 40, PROBE_WIDTH * SCALE, PROBE_HEIGHT * SCALE, 300, 400},
        {"resized", 0, 0, 1000, 700, 500, 300},
        {"moved back", -60, -40, 1000, 700, 400, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XTestGeometry before = XTestWindowGeometry(&x, window);
        ASSERT_TRUE(XTestMovePointer(&x, window, c.pointerX, c.pointerY));
        usleep(200 * 1000);
        ASSERT_TRUE(XTestMoveWindow(&x, window, before.x + c.moveX, before.y + c.moveY));
        if (c.width != before.width || c.height != before.height) {
            ASSERT_TRUE(XTestResizeWindow(&x, window, c.width, c.height));
            ASSERT_TRUE(XTestWaitForSize(&x, window, c.width, c.height, WAIT_MS));
        }
        // Wherever the window manager put it, with its frame: the window has moved.
        XTestGeometry after = before;
        for (int attempt = 0; attempt < 100 && (c.moveX != 0 && after.x == before.x); ++attempt) {
            usleep(20 * 1000);
            after = XTestWindowGeometry(&x, window);
        }
        usleep(300 * 1000);
        after = XTestWindowGeometry(&x, window);
        ASSERT_TRUE(after.x != before.x || after.width != before.width);
        // The same place on the screen: the pointer does not move.
        int32_t atX = before.x + c.pointerX - after.x;
        int32_t atY = before.y + c.pointerY - after.y;
        int32_t deviceX = 0;
        int32_t deviceY = 0;
        ASSERT_TRUE(DrawableToDevice(PicturePlace(SCALE_FILL, after.width, after.height), atX, atY,
                                     &deviceX, &deviceY));
        ASSERT_TRUE(XTestButton(&x, window, atX, atY, true));
        ASSERT_TRUE(XTestButton(&x, window, atX, atY, false));
        std::string at = std::to_string(deviceX) + " " + std::to_string(deviceY);
        EXPECT_EQ(NextLine(&first), "down " + at);
        EXPECT_EQ(NextLine(&first), "up " + at);
    }
}

// By default the picture fills the largest rectangle of its shape in a window of any size,
// sharply, and the pen maps through the same rectangle; F10 switches to whole numbers with bars
// and back.
TEST_F(RealWindowTest, OddSizesAreFilledSharplyAndThePenFollows) {
    uint64_t window = StartFirst();
    ASSERT_NE(window, 0u);
    struct Case {
        int32_t width, height;
        XTestGeometry picture; // where the fill lies
    };
    const Case cases[] = {
        {333, 777, {0, 166, 333, 444}},
        {1100, 400, {400, 0, 300, 400}},
        {731, 977, {0, 1, 731, 974}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        ASSERT_TRUE(XTestResizeWindow(&x, window, c.width, c.height));
        ASSERT_TRUE(XTestWaitForSize(&x, window, c.width, c.height, WAIT_MS));
        EXPECT_EQ(SettledFillMismatches(&x, window, c.picture, "pattern-filled"), 0);
        struct Pixel {
            int32_t x, y;
        };
        for (const Pixel& p : {Pixel{0, 0}, Pixel{239, 319}, Pixel{37, 211}, Pixel{120, 1}}) {
            ASSERT_TRUE(XTestClick(&x, window,
                                   CentreOf(p.x, c.picture.x, c.picture.width, PROBE_WIDTH),
                                   CentreOf(p.y, c.picture.y, c.picture.height, PROBE_HEIGHT)));
            std::string at = std::to_string(p.x) + " " + std::to_string(p.y);
            EXPECT_EQ(NextLine(&first), "down " + at);
            EXPECT_EQ(NextLine(&first), "up " + at);
        }
    }
    // 731 x 977 in whole numbers: scale 3 with bars, and the pen follows; then filled again.
    ASSERT_TRUE(XTestMovePointer(&x, window, 10, 10));
    ASSERT_TRUE(XTestFocus(&x, window));
    ASSERT_TRUE(XTestKey(&x, "F10", true));
    ASSERT_TRUE(XTestKey(&x, "F10", false));
    EXPECT_EQ(SettledMismatches(&x, window, 5, 8, SCALE, "pattern-whole-again"), 0);
    ASSERT_TRUE(XTestClick(&x, window, 5 + SCALE * 100 + SCALE - 1, 8 + SCALE * 50));
    EXPECT_EQ(NextLine(&first), "down 100 50");
    EXPECT_EQ(NextLine(&first), "up 100 50");
    ASSERT_TRUE(XTestKey(&x, "F10", true));
    ASSERT_TRUE(XTestKey(&x, "F10", false));
    EXPECT_EQ(SettledFillMismatches(&x, window, XTestGeometry{0, 1, 731, 974}, "pattern-refilled"),
              0);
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

TEST_F(RealWindowTest, MinimisedCopyIsFoundAndComesBack) {
    uint64_t window = StartFirst();
    ASSERT_NE(window, 0u);
    // Minimised from the title bar: the probe hides itself as the game does.
    ASSERT_TRUE(XTestIconify(&x, window));
    EXPECT_EQ(NextLine(&first), "killfocus");
    ASSERT_TRUE(XTestWaitForState(&x, window, Minimised, WAIT_MS));

    second = Start();
    EXPECT_EQ(NextLine(&second), "handed over");
    EXPECT_EQ(NextLine(&first), "user 0 0");
    ASSERT_TRUE(XTestWaitForState(&x, window, Shown, WAIT_MS));
    EXPECT_EQ(SettledMismatches(&x, window, 0, 0, SCALE, "pattern-after-resume"), 0);
}

// A second start while the minimised window sits on another virtual desktop: the window manager
// will not map it there, and the copy must neither wait for that for ever nor stay out of sight.
TEST_F(RealWindowTest, ASecondStartBringsTheWindowToTheDesktopInView) {
    uint64_t window = StartFirst(true);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(XTestIconify(&x, window));
    EXPECT_EQ(NextLine(&first), "killfocus");
    ASSERT_TRUE(XTestWaitForState(&x, window, Minimised, WAIT_MS));
    ASSERT_TRUE(XTestShowDesktop(&x, 2));
    second = Start();
    EXPECT_EQ(NextLine(&second), "handed over");
    EXPECT_EQ(NextLine(&first), "user 0 0");
    ASSERT_TRUE(XTestWaitForState(&x, window, Shown, WAIT_MS)) << "not brought to the desktop";
    EXPECT_EQ(SettledMismatches(&x, window, 0, 0, SCALE, "pattern-other-desktop"), 0);
    // Still alive: a tap shows, and another start is answered.
    ASSERT_TRUE(XTestClick(&x, window, 5 * SCALE, 5 * SCALE));
    EXPECT_EQ(NextLine(&first), "down 5 5");
    EXPECT_EQ(NextLine(&first), "up 5 5");
    XTestChild third = Start();
    EXPECT_EQ(NextLine(&third), "handed over");
    EXPECT_TRUE(XTestWaitExit(&third, WAIT_MS));
    XTestKill(&third);
}

TEST_F(RealWindowTest, MinimisingIsTheFocusLossAndRestoringTheResume) {
    uint64_t window = StartFirst();
    ASSERT_NE(window, 0u);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first minimise" : "second minimise");
        ASSERT_TRUE(XTestIconify(&x, window));
        EXPECT_EQ(NextLine(&first), "killfocus");
        // Still in the taskbar: iconic, not withdrawn.
        ASSERT_TRUE(XTestWaitForState(&x, window, Minimised, WAIT_MS));
        // The taskbar's entry, alt-tab: the resume a second start would ask for.
        ASSERT_TRUE(XTestActivate(&x, window));
        EXPECT_EQ(NextLine(&first), "user 0 0");
        ASSERT_TRUE(XTestWaitForState(&x, window, Shown, WAIT_MS));
        EXPECT_EQ(SettledMismatches(&x, window, 0, 0, SCALE, "pattern-after-restore"), 0);
        // Live: the pen works and nothing else came in between.
        ASSERT_TRUE(XTestClick(&x, window, 100 * SCALE, 200 * SCALE));
        EXPECT_EQ(NextLine(&first), "down 100 200");
        EXPECT_EQ(NextLine(&first), "up 100 200");
    }
}

TEST_F(RealWindowTest, MinimiseAndRestoreDuringABusyHandlerAreOneLossAndOneResume) {
    uint64_t window = StartFirst();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(XTestMovePointer(&x, window, 10, 10));
    ASSERT_TRUE(XTestFocus(&x, window));
    ASSERT_TRUE(XTestKey(&x, "s", true));
    ASSERT_TRUE(XTestKey(&x, "s", false));
    EXPECT_EQ(NextLine(&first), "key 83");
    EXPECT_EQ(NextLine(&first), "sleeping");
    // Both while the program sleeps: it hears of them afterwards, hides itself for the loss and
    // shows itself for the resume before the window manager has minimised it.
    ASSERT_TRUE(XTestIconify(&x, window));
    ASSERT_TRUE(XTestWaitForState(&x, window, Minimised, WAIT_MS));
    ASSERT_TRUE(XTestActivate(&x, window));
    EXPECT_EQ(NextLine(&first), "killfocus");
    EXPECT_EQ(NextLine(&first), "user 0 0");
    // No second loss and resume: the window manager's late minimise is the program's own.
    std::string line;
    EXPECT_FALSE(XTestReadLine(&first, 1000, &line)) << line;
    ASSERT_TRUE(XTestWaitForState(&x, window, Shown, WAIT_MS));
    EXPECT_EQ(SettledMismatches(&x, window, 0, 0, SCALE, "pattern-after-busy-restore"), 0);
    // Still shown and live.
    ASSERT_TRUE(XTestClick(&x, window, 100 * SCALE, 200 * SCALE));
    EXPECT_EQ(NextLine(&first), "down 100 200");
    EXPECT_EQ(NextLine(&first), "up 100 200");
    EXPECT_TRUE(XTestIsShown(XTestReadWindowState(&x, window)));
}

TEST_F(RealWindowTest, FocusMovingElsewhereLeavesTheWindowShown) {
    uint64_t window = StartFirst();
    ASSERT_NE(window, 0u);
    // Another program opens and takes the focus, then the desktop background takes it.
    uint64_t other = XTestOpenOtherWindow(&x, "Another program");
    ASSERT_NE(other, 0u);
    ASSERT_TRUE(XTestWaitForState(
        &x, other, [](const XTestWindowState& state) { return state.focused; }, WAIT_MS))
        << "the other window never took the focus";
    EXPECT_TRUE(XTestIsShown(XTestReadWindowState(&x, window)));
    ASSERT_TRUE(XTestFocus(&x, 0));
    ASSERT_TRUE(XTestDestroyWindow(&x, other));
    ASSERT_TRUE(XTestFocus(&x, 0));
    EXPECT_TRUE(XTestIsShown(XTestReadWindowState(&x, window)));
    // The next thing the probe heard is this click, not a focus loss.
    ASSERT_TRUE(XTestClick(&x, window, 10 * SCALE, 20 * SCALE));
    EXPECT_EQ(NextLine(&first), "down 10 20");
    EXPECT_EQ(SettledMismatches(&x, window, 0, 0, SCALE, "pattern-after-focus-change"), 0);
}

TEST_F(RealWindowTest, TheProgramsOwnHidingMinimisesAndTheTaskbarBringsItBack) {
    uint64_t window = StartFirst();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(XTestMovePointer(&x, window, 10, 10));
    ASSERT_TRUE(XTestFocus(&x, window));
    // "h" makes the probe hide its window as the game's minimise button does.
    ASSERT_TRUE(XTestKey(&x, "h", true));
    ASSERT_TRUE(XTestKey(&x, "h", false));
    EXPECT_EQ(NextLine(&first), "key 72");
    EXPECT_EQ(NextLine(&first), "hidden");
    ASSERT_TRUE(XTestWaitForState(&x, window, Minimised, WAIT_MS)) << "withdrawn, not minimised";
    EXPECT_EQ(XTestFindListedWindow(&x, TITLE), window) << "no taskbar entry";
    // The hiding's own focus loss, then nothing more until the restore.
    EXPECT_EQ(NextLine(&first), "killfocus");
    ASSERT_TRUE(XTestActivate(&x, window));
    EXPECT_EQ(NextLine(&first), "user 0 0");
    ASSERT_TRUE(XTestWaitForState(&x, window, Shown, WAIT_MS));
    EXPECT_EQ(SettledMismatches(&x, window, 0, 0, SCALE, "pattern-after-own-hide"), 0);
}

TEST_F(RealWindowTest, TheWindowManagerHoldsTheMinimumSize) {
    uint64_t window = StartFirst();
    ASSERT_NE(window, 0u);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(XTestMinimumSize(&x, window, &width, &height)) << "no minimum in the size hints";
    EXPECT_EQ(width, PROBE_WIDTH);
    EXPECT_EQ(height, PROBE_HEIGHT);
    ASSERT_TRUE(XTestResizeWindow(&x, window, 100, 80));
    ASSERT_TRUE(XTestWaitForSize(&x, window, PROBE_WIDTH, PROBE_HEIGHT, WAIT_MS))
        << XTestWindowGeometry(&x, window).width << " x " << XTestWindowGeometry(&x, window).height;
    EXPECT_EQ(SettledMismatches(&x, window, 0, 0, 1, "pattern-at-minimum"), 0);
}

TEST_F(RealWindowTest, F11AndAltEnterSwitchFullScreenWithoutTheProgramSeeingThem) {
    uint64_t window = StartFirst();
    ASSERT_NE(window, 0u);
    XTestGeometry windowed = XTestWindowGeometry(&x, window);
    ASSERT_TRUE(XTestMovePointer(&x, window, 10, 10));
    ASSERT_TRUE(XTestFocus(&x, window));
    struct Case {
        std::vector<const char*> keys; // pressed in order, released in reverse
    };
    for (const Case& c : {Case{{"F11"}}, Case{{"Alt_L", "Return"}}}) {
        SCOPED_TRACE(c.keys.back());
        for (const char* key : c.keys) {
            ASSERT_TRUE(XTestKey(&x, key, true));
        }
        for (auto key = c.keys.rbegin(); key != c.keys.rend(); ++key) {
            ASSERT_TRUE(XTestKey(&x, *key, false));
        }
        ASSERT_TRUE(XTestWaitForState(&x, window, FullScreen, WAIT_MS));
        ASSERT_TRUE(XTestWaitForSize(&x, window, SCREEN_WIDTH, SCREEN_HEIGHT, WAIT_MS));
        // The screen's whole height, 768 x 1024 centred: scale 3.2.
        const XTestGeometry filled{256, 0, 768, 1024};
        EXPECT_EQ(SettledFillMismatches(&x, window, filled, "pattern-full-screen"), 0);
        ASSERT_TRUE(XTestClick(&x, window, CentreOf(100, 256, 768, PROBE_WIDTH),
                               CentreOf(50, 0, 1024, PROBE_HEIGHT)));
        // The keys never reached the probe: the click is the next thing it heard.
        EXPECT_EQ(NextLine(&first), "down 100 50");
        EXPECT_EQ(NextLine(&first), "up 100 50");
        for (const char* key : c.keys) {
            ASSERT_TRUE(XTestKey(&x, key, true));
        }
        for (auto key = c.keys.rbegin(); key != c.keys.rend(); ++key) {
            ASSERT_TRUE(XTestKey(&x, *key, false));
        }
        ASSERT_TRUE(XTestWaitForState(&x, window, Windowed, WAIT_MS));
        ASSERT_TRUE(XTestWaitForSize(&x, window, windowed.width, windowed.height, WAIT_MS));
        EXPECT_EQ(SettledMismatches(&x, window, 0, 0, SCALE, "pattern-windowed-again"), 0);
    }
}

// The probe sleeps between inputs; whatever wakes it, the frame it then shows reaches the screen
// and is right: after a tap, after the window was covered and uncovered, after a second start
// brought the minimised copy back, after a restore from the taskbar. Each wake-up is followed by
// a tap whose cell must show.
TEST_F(RealWindowTest, EveryKindOfWakeUpShowsTheLiveFrame) {
    uint64_t window = StartFirst(true);
    ASSERT_NE(window, 0u);
    bool inverted[PROBE_CELLS] = {};
    auto tap = [&](int32_t cellX, int32_t cellY) {
        int32_t deviceX = cellX * PROBE_CELL + 7;
        int32_t deviceY = cellY * PROBE_CELL + 11;
        EXPECT_TRUE(XTestClick(&x, window, deviceX * SCALE, deviceY * SCALE));
        std::string at = std::to_string(deviceX) + " " + std::to_string(deviceY);
        EXPECT_EQ(NextLine(&first), "down " + at);
        EXPECT_EQ(NextLine(&first), "up " + at);
        inverted[cellX + cellY * (PROBE_WIDTH / PROBE_CELL)] = true;
    };
    tap(1, 10);
    EXPECT_EQ(SettledMismatches(&x, window, 0, 0, SCALE, "wake-tap", inverted), 0);

    ASSERT_TRUE(XTestObscure(&x, window, 300));
    EXPECT_EQ(SettledMismatches(&x, window, 0, 0, SCALE, "wake-exposure", inverted), 0);
    tap(11, 15); // the last cell
    EXPECT_EQ(SettledMismatches(&x, window, 0, 0, SCALE, "wake-after-exposure", inverted), 0);

    // Minimised, then brought back by a second start.
    ASSERT_TRUE(XTestIconify(&x, window));
    EXPECT_EQ(NextLine(&first), "killfocus");
    ASSERT_TRUE(XTestWaitForState(&x, window, Minimised, WAIT_MS));
    second = Start();
    EXPECT_EQ(NextLine(&second), "handed over");
    EXPECT_EQ(NextLine(&first), "user 0 0");
    ASSERT_TRUE(XTestWaitForState(&x, window, Shown, WAIT_MS));
    EXPECT_EQ(SettledMismatches(&x, window, 0, 0, SCALE, "wake-resume", inverted), 0);
    tap(0, 0);
    EXPECT_EQ(SettledMismatches(&x, window, 0, 0, SCALE, "wake-after-resume", inverted), 0);

    // Minimised, then restored from the taskbar.
    ASSERT_TRUE(XTestIconify(&x, window));
    EXPECT_EQ(NextLine(&first), "killfocus");
    ASSERT_TRUE(XTestWaitForState(&x, window, Minimised, WAIT_MS));
    ASSERT_TRUE(XTestActivate(&x, window));
    EXPECT_EQ(NextLine(&first), "user 0 0");
    ASSERT_TRUE(XTestWaitForState(&x, window, Shown, WAIT_MS));
    EXPECT_EQ(SettledMismatches(&x, window, 0, 0, SCALE, "wake-restore", inverted), 0);
    tap(6, 7);
    EXPECT_EQ(SettledMismatches(&x, window, 0, 0, SCALE, "wake-after-restore", inverted), 0);
}

// Whatever changed the window's size, its full screen or what of it X still holds, the whole
// picture is on screen at once, and a tap's band lands on it: entering and leaving full screen
// from windows smaller than the screen, as tall as it or larger, minimised and restored in full
// screen by either way, covered and uncovered. Each case starts windowed at its own size and
// goes through its steps; after each step and after a tap, what the X server holds of the window
// is compared with the frame the probe shows, scaled.
TEST_F(RealWindowTest, TheWholePictureIsOnScreenAfterEverySizeAndFullScreenChange) {
    enum class Step { FULL_SCREEN, WINDOWED, MINIMISE_RESTORE, HIDE_SECOND_START, COVER };
    struct Case {
        const char* name;
        int32_t width, height; // the window's size when not full screen
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"first-size",
         720,
         960,
         {Step::FULL_SCREEN, Step::MINIMISE_RESTORE, Step::COVER, Step::WINDOWED}},
        {"wide", 1000, 700, {Step::FULL_SCREEN, Step::HIDE_SECOND_START, Step::WINDOWED}},
        {"taller-than-screen",
         720,
         1030,
         {Step::FULL_SCREEN, Step::WINDOWED, Step::FULL_SCREEN, Step::MINIMISE_RESTORE,
          Step::WINDOWED}},
        {"larger-than-screen", 1100, 1100, {Step::FULL_SCREEN, Step::WINDOWED}},
    };
    uint64_t window = StartFirst(true);
    ASSERT_NE(window, 0u);
    bool inverted[PROBE_CELLS] = {};
    int32_t taps = 0;
    auto focusAndPress = [&](const char* key) {
        ASSERT_TRUE(XTestMovePointer(&x, window, 5, 5));
        ASSERT_TRUE(XTestFocus(&x, window));
        ASSERT_TRUE(XTestKey(&x, key, true));
        ASSERT_TRUE(XTestKey(&x, key, false));
    };
    // A tap on a cell in the upper half of the picture, which is on the screen in every case.
    auto tap = [&]() {
        int32_t cell = (taps * 7) % (PROBE_CELLS / 2);
        ++taps;
        int32_t deviceX = cell % (PROBE_WIDTH / PROBE_CELL) * PROBE_CELL + 9;
        int32_t deviceY = cell / (PROBE_WIDTH / PROBE_CELL) * PROBE_CELL + 9;
        XTestGeometry geometry = XTestWindowGeometry(&x, window);
        PictureRect picture = PicturePlace(SCALE_FILL, geometry.width, geometry.height);
        int32_t windowX = picture.x + (2 * deviceX + 1) * picture.width / (2 * PROBE_WIDTH);
        int32_t windowY = picture.y + (2 * deviceY + 1) * picture.height / (2 * PROBE_HEIGHT);
        ASSERT_TRUE(XTestClick(&x, window, windowX, windowY));
        std::string at = std::to_string(deviceX) + " " + std::to_string(deviceY);
        EXPECT_EQ(NextLine(&first), "down " + at);
        EXPECT_EQ(NextLine(&first), "up " + at);
        inverted[cell] = !inverted[cell];
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(XTestResizeWindow(&x, window, c.width, c.height));
        ASSERT_TRUE(XTestWaitForSize(&x, window, c.width, c.height, WAIT_MS));
        EXPECT_TRUE(SettledWindow(&x, window, inverted, std::string(c.name) + "-start"));
        bool full = false;
        int32_t index = 0;
        for (Step step : c.steps) {
            std::string label = std::string(c.name) + "-step" + std::to_string(++index);
            SCOPED_TRACE(label);
            switch (step) {
            case Step::FULL_SCREEN:
            case Step::WINDOWED:
                full = step == Step::FULL_SCREEN;
                focusAndPress("F11");
                break;
            case Step::MINIMISE_RESTORE:
                // The window manager's minimise; the taskbar's restore.
                ASSERT_TRUE(XTestIconify(&x, window));
                EXPECT_EQ(NextLine(&first), "killfocus");
                ASSERT_TRUE(XTestWaitForState(&x, window, Iconic, WAIT_MS));
                ASSERT_TRUE(XTestActivate(&x, window));
                EXPECT_EQ(NextLine(&first), "user 0 0");
                break;
            case Step::HIDE_SECOND_START:
                // The program's own hiding, as the game's minus button; a second start.
                focusAndPress("h");
                EXPECT_EQ(NextLine(&first), "key 72");
                EXPECT_EQ(NextLine(&first), "hidden");
                EXPECT_EQ(NextLine(&first), "killfocus");
                ASSERT_TRUE(XTestWaitForState(&x, window, Iconic, WAIT_MS));
                second = Start(true);
                EXPECT_EQ(NextLine(&second), "handed over");
                ASSERT_TRUE(XTestWaitExit(&second, WAIT_MS));
                EXPECT_EQ(NextLine(&first), "user 0 0");
                break;
            case Step::COVER:
                ASSERT_TRUE(XTestObscure(&x, window, 300));
                break;
            }
            ASSERT_TRUE(XTestWaitForState(&x, window, full ? FullScreen : Windowed, WAIT_MS));
            ASSERT_TRUE(XTestWaitForSize(&x, window, full ? SCREEN_WIDTH : c.width,
                                         full ? SCREEN_HEIGHT : c.height, WAIT_MS));
            EXPECT_TRUE(SettledWindow(&x, window, inverted, label));
            tap();
            EXPECT_TRUE(SettledWindow(&x, window, inverted, label + "-tap"));
        }
    }
}

// With a quarter of a gigabyte of address space the program either runs and shows its picture,
// or ends with code 0 after one line on standard error; it never crashes.
TEST_F(RealWindowTest, SmallAddressSpaceRunsOrEndsWithOneLine) {
#ifdef TOVRIN_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve far more address space than the limit";
#endif
    first =
        XTestSpawn(x, {"/bin/sh", "-c", std::string("ulimit -v 262144 && exec ") + WINDOW_PROBE},
                   {"XDG_RUNTIME_DIR=" + runtime, "SDL_VIDEODRIVER"});
    std::string line;
    if (XTestReadLine(&first, WAIT_MS, &line)) {
        EXPECT_EQ(line, "ready");
        uint64_t window = XTestWaitForWindow(&x, TITLE, WAIT_MS);
        ASSERT_NE(window, 0u);
        EXPECT_EQ(SettledMismatches(&x, window, 0, 0, SCALE, "small-address-space"), 0);
        return;
    }
    ASSERT_TRUE(XTestWaitExit(&first, WAIT_MS));
    ASSERT_TRUE(WIFEXITED(first.exitStatus));
    EXPECT_EQ(WEXITSTATUS(first.exitStatus), 0);
    std::string errors = XTestReadErrors(&first);
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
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
    // SDL's own X11 message box needs a core font of this pattern; this server has none, as a
    // desktop without X core fonts has none. The box must not need one.
    ASSERT_EQ(XTestCountFonts(&x, "-*-*-medium-r-normal--*-120-*-*-*-*-*-*"), 0);
    first = XTestSpawn(x, {WINDOW_PROBE, "--integer-scale"},
                       {"XDG_RUNTIME_DIR=" + runtime, "SDL_VIDEODRIVER", "PROBE_MESSAGE_BOX=4"});
    EXPECT_EQ(NextLine(&first), "ready");
    uint64_t probe = XTestWaitForWindow(&x, TITLE, WAIT_MS);
    ASSERT_NE(probe, 0u);
    const XTestGeometry game = XTestWindowGeometry(&x, probe);
    const DialogLayout layout = LayOutDialog("Could not modify the window.", "Error");
    const int32_t okX = (layout.button.left + layout.button.right) / 2;
    const int32_t okY = (layout.button.top + layout.button.bottom) / 2;
    // Four boxes one after another, each answered another way; each answer is IDOK.
    for (const char* how : {"click", "Return", "Escape", "close"}) {
        SCOPED_TRACE(how);
        uint64_t box = XTestWaitForWindow(&x, "Error", WAIT_MS);
        ASSERT_NE(box, 0u) << "no dialog captioned Error";
        // Its own window, modal to the game's and centred on it, showing the box exactly.
        EXPECT_EQ(XTestTransientFor(&x, box), probe);
        EXPECT_TRUE(WaitCentredOn(&x, box, game, layout)) << "not centred on the game's window";
        EXPECT_TRUE(SettledBox(&x, box, layout, false, std::string(how) + "-box"));
        const std::string answer = how;
        if (answer == "click") {
            // The game's window takes no pen while the box is up.
            ASSERT_TRUE(XTestClick(&x, probe, 5, 5));
            // The click moved the focus; SDL settles a focus change with a short delay.
            usleep(600 * 1000);
            ASSERT_TRUE(XTestButton(&x, box, okX, okY, true));
            EXPECT_TRUE(SettledBox(&x, box, layout, true, "pressed"));
            ASSERT_TRUE(XTestButton(&x, box, okX, okY, false));
        } else if (answer == "close") {
            // The game's window still redraws under the box: here at its new size.
            ASSERT_TRUE(XTestMoveWindow(&x, box, SCREEN_WIDTH - layout.width,
                                        SCREEN_HEIGHT - layout.height));
            ASSERT_TRUE(XTestResizeWindow(&x, probe, 1000, 700));
            ASSERT_TRUE(XTestWaitForSize(&x, probe, 1000, 700, WAIT_MS));
            EXPECT_EQ(SettledMismatches(&x, probe, 260, 30, 2, "pattern-under-box"), 0);
            // A second start is answered while the box is up; its request waits for the box.
            second = Start();
            EXPECT_EQ(NextLine(&second), "handed over");
            ASSERT_TRUE(XTestWaitExit(&second, WAIT_MS));
            ASSERT_TRUE(XTestCloseWindow(&x, box));
        } else {
            // Enter with the box focused; Escape with the game's window focused: the box is
            // modal, so the program's keys are its own.
            uint64_t focus = answer == "Return" ? box : probe;
            ASSERT_TRUE(XTestMovePointer(&x, focus, 5, 5));
            ASSERT_TRUE(XTestFocus(&x, focus));
            ASSERT_TRUE(XTestKey(&x, how, true));
            ASSERT_TRUE(XTestKey(&x, how, false));
        }
        // Nothing reached the game's window meanwhile: the box's answer is the next line.
        EXPECT_EQ(NextLine(&first), "box 1");
    }
    EXPECT_TRUE(XTestWaitForWindowGone(&x, "Error", WAIT_MS));
    EXPECT_EQ(NextLine(&first), "user 0 0");
    // Once the box is gone the game's window takes the pen again.
    ASSERT_TRUE(XTestClick(&x, probe, 260 + 2 * 100, 30 + 2 * 50));
    EXPECT_EQ(NextLine(&first), "down 100 50");
    EXPECT_EQ(NextLine(&first), "up 100 50");
}

// A screen smaller than the device: the window is shrunk to fit with its frame, buttons and
// all, and the window manager lets it stay that small.
class SmallScreenTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(XTestStart(&x, 200, 200)) << x.error;
        ASSERT_TRUE(XTestStartWindowManager(&x)) << x.error;
        char pattern[] = "/tmp/tovrin-small-screen-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtime = pattern;
    }
    void TearDown() override {
        XTestKill(&probe);
        XTestStop(&x);
        std::filesystem::remove_all(runtime);
    }

    XTestDisplay x;
    std::string runtime;
    XTestChild probe;
};

TEST_F(SmallScreenTest, TheFirstWindowFitsTheUsableScreenBelowScaleOne) {
    probe = XTestSpawn(x, {WINDOW_PROBE}, {"XDG_RUNTIME_DIR=" + runtime, "SDL_VIDEODRIVER"});
    std::string line;
    EXPECT_TRUE(XTestReadLine(&probe, WAIT_MS, &line)) << XTestReadErrors(&probe);
    uint64_t window = XTestWaitForWindow(&x, TITLE, WAIT_MS);
    ASSERT_NE(window, 0u);
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    // The frame is the window manager's; the window fits once it was placed with it.
    bool fits = false;
    XTestGeometry geometry;
    for (int attempt = 0; attempt < 100 && !fits; ++attempt) {
        geometry = XTestWindowGeometry(&x, window);
        fits = XTestFrameExtents(&x, window, &left, &right, &top, &bottom) &&
               geometry.x - left >= 0 && geometry.y - top >= 0 &&
               geometry.x + geometry.width + right <= 200 &&
               geometry.y + geometry.height + bottom <= 200;
        usleep(50 * 1000);
    }
    EXPECT_TRUE(fits) << geometry.width << " x " << geometry.height << " at " << geometry.x << ", "
                      << geometry.y << " with frame " << left << " " << right << " " << top << " "
                      << bottom;
    // The device's shape, as large as the screen allows it.
    EXPECT_EQ(geometry.height, 200 - top - bottom);
    EXPECT_NEAR(geometry.width, geometry.height * PROBE_WIDTH / PROBE_HEIGHT, 1);
    int32_t minimumWidth = 0;
    int32_t minimumHeight = 0;
    ASSERT_TRUE(XTestMinimumSize(&x, window, &minimumWidth, &minimumHeight));
    EXPECT_LE(minimumWidth, geometry.width);
    EXPECT_LE(minimumHeight, geometry.height);
    // The whole picture is in the window: its bottom-right device pixel shows in the corner.
    XTestImage shot;
    ASSERT_TRUE(XTestScreenshot(&x, window, &shot));
    const uint8_t* corner =
        &shot.rgb[(static_cast<size_t>(shot.height - 1) * shot.width + shot.width - 1) * 3];
    uint16_t last = ProbePixel(PROBE_WIDTH - 1, PROBE_HEIGHT - 1);
    EXPECT_NEAR(corner[0], Expand(last >> 11, 5), 8);
    EXPECT_NEAR(corner[1], Expand(last >> 5 & 63, 6), 8);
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
