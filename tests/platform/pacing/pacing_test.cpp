// pacing_test.cpp: the desktops' pauses on the real clock and what is left of a wait.
#include <gtest/gtest.h>

#include <string>

#include "platform/pacing/pacing.h"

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
