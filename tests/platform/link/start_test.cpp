// start_test.cpp: whole starts as real processes, several at once: of all starts on a display
// exactly one opens a window, and every other one hands over to it and ends with 0.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/platform/link/start_rounds.h"

namespace {

class StartTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tovrin-start-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    // Runs the rounds and expects one window per display in each.
    void ExpectOneWindowPerDisplay(const std::vector<std::string>& displays, int32_t openDelayMs,
                                   int32_t staggerMs, int32_t rounds) {
        StartRound round{START_PROBE, directory, displays, openDelayMs, staggerMs};
        for (int32_t i = 0; i < rounds; ++i) {
            std::string why;
            EXPECT_TRUE(OneWindowPerDisplay(round, RunStartRound(round), &why))
                << "round " << i + 1 << ": " << why;
        }
        // Every running copy stopped cleanly: it took its socket with it.
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            EXPECT_NE(entry.path().extension(), ".sock") << entry.path();
        }
    }
    std::string directory;
};

} // namespace

TEST_F(StartTest, OfSimultaneousStartsExactlyOneOpensAWindow) {
    ExpectOneWindowPerDisplay({":0", ":0", ":0", ":0", ":0"}, 30, 0, 20);
}

TEST_F(StartTest, ASecondStartWhileTheFirstOpensItsWindowHandsOver) {
    ExpectOneWindowPerDisplay({":0", ":0"}, 60, 30, 5);
}

TEST_F(StartTest, StartsOnOtherDisplaysRunSideBySide) {
    ExpectOneWindowPerDisplay({":1", ":1.0", "unix:2", ":2", "wayland-9", "wayland-9"}, 30, 0, 5);
}
