// geometry_test.cpp: the picture's scale and place in the desktop window, and the pen's way back.
#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/desktop_geometry.h"
#include "platform/desktop/desktop_pacing.h"

TEST(DesktopGeometryTest, WindowScaleIsTheLargestWholeFactorThatFits) {
    struct Case {
        int32_t width, height, scale;
    };
    const Case cases[] = {
        {1920, 1080, 3},                                  // height decides: 1080 / 320
        {1280, 1024, 3}, {3840, 2160, 6}, {960, 2000, 4}, // width decides
        {719, 960, 2},                                    // one pixel short of 3
        {720, 960, 3},                                    // exactly 3
        {200, 300, 1}, // smaller than the device: still its own size
        {0, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitScale(c.width, c.height), c.scale) << c.width << " x " << c.height;
    }
}

TEST(DesktopGeometryTest, PictureIsCentredWithBarsAndKeepsItsAspect) {
    struct Case {
        int32_t width, height;
        PictureRect expected;
    };
    const Case cases[] = {
        {720, 960, {0, 0, 720, 960}},     // fills the window exactly
        {1000, 700, {260, 30, 480, 640}}, // bars left, right, above and below
        {241, 1000, {0, 340, 240, 320}},
        {120, 320, {0, 80, 120, 160}}, // too narrow: shrunk to half
        {240, 160, {60, 0, 120, 160}}, // too low: shrunk to half
        {131, 175, {0, 0, 131, 175}},  // the device's shape, rounded down: filled, no bar
        {133, 175, {1, 0, 131, 175}},
        {0, 320, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        PictureRect got = LetterboxRect(c.width, c.height);
        EXPECT_EQ(got.x, c.expected.x) << c.width << " x " << c.height;
        EXPECT_EQ(got.y, c.expected.y) << c.width << " x " << c.height;
        EXPECT_EQ(got.width, c.expected.width) << c.width << " x " << c.height;
        EXPECT_EQ(got.height, c.expected.height) << c.width << " x " << c.height;
    }
}

TEST(DesktopGeometryTest, PointsMapToTheDevicePixelUnderThemAndBarsToNothing) {
    const PictureRect picture{260, 30, 480, 640}; // scale 2 in a 1000 x 700 window
    struct Case {
        int32_t px, py;
        bool inside;
        int32_t x, y;
    };
    const Case cases[] = {
        {260, 30, true, 0, 0},   {261, 31, true, 0, 0},      // same device pixel
        {262, 30, true, 1, 0},   {739, 669, true, 239, 319}, // last drawable pixel of the picture
        {740, 300, false, 0, 0},                             // first pixel of the right bar
        {259, 300, false, 0, 0}, {500, 29, false, 0, 0},     {500, 670, false, 0, 0},
        {-5, -5, false, 0, 0},   {500, 270, true, 120, 120},
    };
    for (const Case& c : cases) {
        int32_t x = -1;
        int32_t y = -1;
        EXPECT_EQ(DrawableToDevice(picture, c.px, c.py, &x, &y), c.inside) << c.px << "," << c.py;
        if (c.inside) {
            EXPECT_EQ(x, c.x) << c.px << "," << c.py;
            EXPECT_EQ(y, c.y) << c.px << "," << c.py;
        }
    }
    // A shrunk picture maps every drawable pixel inside it into the device.
    const PictureRect small = LetterboxRect(120, 160);
    int32_t x = -1;
    int32_t y = -1;
    ASSERT_TRUE(DrawableToDevice(small, small.width - 1, small.height - 1, &x, &y));
    EXPECT_EQ(x, 238);
    EXPECT_EQ(y, 318);
}

TEST(DesktopGeometryTest, AReleaseOffThePictureLandsOnTheNearestDevicePixel) {
    const PictureRect picture{260, 30, 480, 640};
    struct Case {
        int32_t px, py;
        int32_t x, y;
    };
    const Case cases[] = {
        {500, 270, 120, 120},  // on the picture: the pixel under it
        {740, 300, 239, 135},  // right bar
        {100, 669, 0, 319},    // left bar, bottom row
        {500, -40, 120, 0},    // above the window
        {5000, 5000, 239, 319} // far beyond the corner
    };
    for (const Case& c : cases) {
        int32_t x = -1;
        int32_t y = -1;
        ASSERT_TRUE(DrawableToNearestDevice(picture, c.px, c.py, &x, &y)) << c.px << "," << c.py;
        EXPECT_EQ(x, c.x) << c.px << "," << c.py;
        EXPECT_EQ(y, c.y) << c.px << "," << c.py;
    }
    int32_t x = -1;
    int32_t y = -1;
    EXPECT_FALSE(DrawableToNearestDevice(PictureRect{0, 0, 0, 0}, 10, 10, &x, &y));
}

TEST(DesktopGeometryTest, WindowPointsBecomeDrawablePixelsOnDenseScreens) {
    EXPECT_EQ(WindowToDrawable(100, 500, 1000), 200); // two drawable pixels a point
    EXPECT_EQ(WindowToDrawable(100, 500, 500), 100);
    EXPECT_EQ(WindowToDrawable(100, 0, 500), 100); // no size known yet: unchanged
}

// Pauses on the real clock keep the animation's cadence: what a present cost comes off the next
// pause, but a pause after a gap, or after a present slower than the step, is whole.
struct PauseCase {
    const char* name;
    int64_t previousEndUs;
    int64_t nowUs;
    int64_t stepUs;
    int64_t expectedEndUs;
};

class PauseEndTest : public ::testing::TestWithParam<PauseCase> {};

TEST_P(PauseEndTest, EndsOnTheCadenceOrAfterAWholeStep) {
    const PauseCase& c = GetParam();
    EXPECT_EQ(PauseEnd(c.previousEndUs, c.nowUs, c.stepUs), c.expectedEndUs);
}

INSTANTIATE_TEST_SUITE_P(
    Pacing, PauseEndTest,
    ::testing::Values(PauseCase{"first_pause_is_whole", 0, 5'000'000, 6'000, 5'006'000},
                      PauseCase{"present_time_comes_off", 1'000'000, 1'001'800, 6'000, 1'006'000},
                      PauseCase{"exactly_one_step_late", 1'000'000, 1'006'000, 6'000, 1'006'000},
                      PauseCase{"slow_present_restarts", 1'000'000, 1'006'001, 6'000, 1'012'001},
                      PauseCase{"long_gap_restarts", 1'000'000, 9'000'000, 20'000, 9'020'000},
                      PauseCase{"clock_behind_restarts", 1'000'000, 999'000, 4'000, 1'003'000}),
    [](const ::testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

TEST(DesktopGeometryTest, FirstWindowFitsTheUsableDesktopWithItsFrame) {
    const FrameBorders openbox{20, 1, 5, 1}; // openbox's default theme
    const FrameBorders none{0, 0, 0, 0};
    struct Case {
        const char* what;
        PictureRect usable;
        FrameBorders frame;
        PictureRect expected; // the drawable area on the screen
    };
    const Case cases[] = {
        {"scale 3, centred", {0, 0, 1280, 1024}, openbox, {280, 39, 720, 960}},
        {"the frame costs a scale", {0, 0, 1280, 960}, openbox, {400, 167, 480, 640}},
        {"no frame: exactly scale 3", {0, 0, 1280, 960}, none, {280, 0, 720, 960}},
        {"a panel above moves it down", {0, 30, 1280, 994}, openbox, {280, 54, 720, 960}},
        {"device size exactly", {0, 0, 242, 345}, openbox, {1, 20, 240, 320}},
        {"one row short: below scale 1", {0, 0, 242, 344}, openbox, {1, 20, 239, 319}},
        // Too low for the device: the largest size of its shape, every button on screen.
        {"200 x 200 screen", {0, 0, 200, 200}, openbox, {34, 20, 131, 175}},
        {"too narrow", {0, 0, 122, 1000}, openbox, {1, 427, 120, 160}},
        {"offset desktop", {1920, 0, 1280, 1024}, openbox, {2200, 39, 720, 960}},
        // No room at all: the device's size, its corner kept on the desktop.
        {"frame wider than the desktop", {0, 0, 2, 25}, openbox, {1, 20, 240, 320}},
    };
    for (const Case& c : cases) {
        PictureRect got = FirstWindowPlace(c.usable, c.frame);
        EXPECT_EQ(got.x, c.expected.x) << c.what;
        EXPECT_EQ(got.y, c.expected.y) << c.what;
        EXPECT_EQ(got.width, c.expected.width) << c.what;
        EXPECT_EQ(got.height, c.expected.height) << c.what;
        // Wherever there is room, the frame lies wholly on the usable desktop.
        if (c.usable.width >= got.width + c.frame.left + c.frame.right) {
            EXPECT_GE(got.x - c.frame.left, c.usable.x) << c.what;
            EXPECT_LE(got.x + got.width + c.frame.right, c.usable.x + c.usable.width) << c.what;
            EXPECT_GE(got.y - c.frame.top, c.usable.y) << c.what;
            EXPECT_LE(got.y + got.height + c.frame.bottom, c.usable.y + c.usable.height) << c.what;
        }
    }
}

TEST(DesktopGeometryTest, MinimumSizeIsTheDeviceUnlessTheFirstWindowWasSmaller) {
    struct Case {
        PictureRect first;
        int32_t width, height;
    };
    const Case cases[] = {
        {{280, 52, 720, 960}, 240, 320},
        {{1, 20, 240, 320}, 240, 320},
        {{34, 20, 131, 175}, 131, 175},
        {{1, 20, 239, 319}, 239, 319},
    };
    for (const Case& c : cases) {
        PictureRect got = MinimumWindowSize(c.first);
        EXPECT_EQ(got.width, c.width) << c.first.width << " x " << c.first.height;
        EXPECT_EQ(got.height, c.height) << c.first.width << " x " << c.first.height;
    }
}

TEST(DesktopGeometryTest, FullScreenShowsTheLargestWholeScaleWithBars) {
    struct Case {
        int32_t width, height;
        PictureRect expected;
    };
    const Case cases[] = {
        {1920, 1080, {600, 60, 720, 960}}, {1280, 1024, {280, 32, 720, 960}},
        {1366, 768, {443, 64, 480, 640}},  {3840, 2160, {1200, 120, 1440, 1920}},
        {800, 600, {280, 140, 240, 320}},
    };
    for (const Case& c : cases) {
        PictureRect got = LetterboxRect(c.width, c.height);
        EXPECT_EQ(got.x, c.expected.x) << c.width << " x " << c.height;
        EXPECT_EQ(got.y, c.expected.y) << c.width << " x " << c.height;
        EXPECT_EQ(got.width, c.expected.width) << c.width << " x " << c.height;
        EXPECT_EQ(got.height, c.expected.height) << c.width << " x " << c.height;
    }
}
