// pacing_test.cpp: the desktop pauses' cadence on the real clock.
#include <gtest/gtest.h>

#include <string>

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
