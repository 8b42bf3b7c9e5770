// geometry_test.cpp: the first desktop window's size and place, its smallest size, the pauses'
// cadence and what is left of a wait.
#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/desktop_geometry.h"
#include "platform/desktop/desktop_pacing.h"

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

// The tick count is the system's since it started: large, and wrapping after 49 days, also
// in the middle of a wait.
TEST(WaitLeftTest, CountsTheTimeGoneAcrossTheWrap) {
    struct Case {
        const char* what;
        uint32_t start;
        uint32_t now;
        uint32_t timeout;
        uint32_t left;
    };
    const Case cases[] = {
        {"just begun", 1'000, 1'000, 500, 500},
        {"partly gone", 1'000, 1'200, 500, 300},
        {"exactly over", 1'000, 1'500, 500, 0},
        {"long over", 1'000, 90'000, 500, 0},
        {"only a look", 1'000, 1'000, 0, 0},
        {"49 days up", 4'233'600'000u, 4'233'600'120u, 500, 380},
        {"wrapped meanwhile", 0xFFFF'FF00u, 0x0000'0040u, 500, 180},
        {"wrapped and over", 0xFFFF'FF00u, 0x0000'0200u, 500, 0},
        {"ends on the wrap", 0xFFFF'FE0Cu, 0u, 500, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WaitLeftMs(c.start, c.now, c.timeout), c.left) << c.what;
    }
}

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
