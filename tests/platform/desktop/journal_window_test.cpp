// journal_window_test.cpp: the real game on a private X server with openbox keeps a game played by
// clicks and keys as a journal, crash and all, which the headless device and the window replay
// frame for frame, at the game's pace and fast, taking no clicks meanwhile; a wrong frame, a
// close during a replay and the start-up failures of the journal's options.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/dialog_drawing.h"
#include "platform/journal.h"
#include "tests/journals/played_game.h"
#include "tests/platform/desktop/x_test_client.h"
#include "tests/support/frames.h"

namespace {

constexpr int32_t WAIT_MS = 20000;
constexpr int32_t SCALE = 3; // a 1280 x 1024 screen with openbox's frame holds three times 320
constexpr uint32_t SEED = 11;
constexpr const char* TITLE = "Tovrin";

bool ExitedWith(const XTestChild& child, int code) {
    return WIFEXITED(child.exitStatus) && WEXITSTATUS(child.exitStatus) == code;
}

class JournalWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        children.reserve(16); // Start hands out references into it
        ASSERT_TRUE(XTestStart(&x, 1280, 1024)) << x.error;
        ASSERT_TRUE(XTestStartWindowManager(&x)) << x.error;
        char pattern[] = "/tmp/tovrin-journal-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        chmod(folder.c_str(), 0700);
    }

    void TearDown() override {
        for (XTestChild& child : children) {
            if (child.exitStatus < 0) {
                XTestKill(&child);
            }
        }
        XTestStop(&x);
        std::filesystem::remove_all(folder);
    }

    XTestChild& Start(const std::vector<std::string>& options) {
        std::vector<std::string> arguments{TOVRIN_PROGRAM};
        arguments.insert(arguments.end(), options.begin(), options.end());
        // A runtime directory of the test's own, so that no copy outside it is found.
        children.push_back(XTestSpawn(
            x, arguments,
            {"XDG_RUNTIME_DIR=" + folder, "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"}));
        return children.back();
    }

    uint64_t GameWindow(XTestChild* game) {
        uint64_t window = XTestWaitForWindow(&x, TITLE, WAIT_MS);
        EXPECT_NE(window, 0u) << XTestReadErrors(game);
        EXPECT_TRUE(XTestWaitForSize(&x, window, 240 * SCALE, 320 * SCALE, WAIT_MS));
        return window;
    }

    // Waits until the window shows the frame; false, with the pictures left, when it does not.
    testing::AssertionResult Shows(uint64_t window, const Frame& frame, const std::string& what) {
        XTestImage shot;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        Frame shown;
        while (std::chrono::steady_clock::now() < deadline) {
            if (XTestScreenshot(&x, window, &shot) && shot.width == 240 * SCALE &&
                shot.height == 320 * SCALE) {
                shown = RgbToFrame(shot.rgb.data(), shot.width, SCALE);
                if (shown == frame) {
                    return testing::AssertionSuccess();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        if (shown.size() != frame.size()) {
            return testing::AssertionFailure() << what << ": no picture at the window's scale";
        }
        return FramesMatch(shown.data(), frame.data(), what);
    }

    // The next line the child wrote on its output.
    std::string NextLine(XTestChild* child) {
        std::string line;
        return XTestReadLine(child, WAIT_MS, &line) ? line : "(no line)";
    }

    // Plays the planned game in the window, recording it, and ends it as a crash would.
    void RecordGame(const std::string& path, const std::vector<PlayedStep>& steps) {
        XTestChild& game = Start({"--seed", std::to_string(SEED), "--record", path});
        uint64_t window = GameWindow(&game);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(Shows(window, steps[0].frame, "start"));
        for (size_t i = 1; i < steps.size(); ++i) {
            const PlayedStep& step = steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            if (step.click) {
                int32_t cx = (step.rect.left + step.rect.right) / 2;
                int32_t cy = (step.rect.top + step.rect.bottom) / 2;
                ASSERT_TRUE(XTestClick(&x, window, cx * SCALE + 1, cy * SCALE + 1));
            } else {
                // A key pressed while a panel is still opening does not answer it.
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                ASSERT_TRUE(XTestKey(&x, step.key, true));
                ASSERT_TRUE(XTestKey(&x, step.key, false));
            }
            if (step.settles) {
                ASSERT_TRUE(Shows(window, step.frame, "step-" + std::to_string(i)));
            }
        }
        // Everything taken: the crash leaves the journal without its end.
        kill(game.pid, SIGKILL);
        ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
        ASSERT_TRUE(XTestWaitForWindowGone(&x, TITLE, WAIT_MS));
    }

    // Replays in the window until it says it passed; the window then shows `last`, and the game
    // is the player's: the close ends it with 0.
    void ReplayInWindow(const std::string& path, bool fast, const Frame& last) {
        std::vector<std::string> options{"--replay", path};
        if (fast) {
            options.push_back("--fast");
        }
        XTestChild& game = Start(options);
        uint64_t window = GameWindow(&game);
        ASSERT_NE(window, 0u);
        if (!fast) {
            // Clicks on the window during the replay are not the game's: were they taken, the
            // frames would differ from the recording's.
            for (int32_t i = 0; i < 3; ++i) {
                ASSERT_TRUE(XTestClick(&x, window, (20 + 60 * i) * SCALE, 60 * SCALE));
            }
        }
        std::string line = NextLine(&game);
        EXPECT_EQ(line.rfind("replay: passed, ", 0), 0u) << line << XTestReadErrors(&game);
        EXPECT_TRUE(Shows(window, last, fast ? "fast-last" : "paced-last"));
        ASSERT_TRUE(XTestCloseWindow(&x, window));
        ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
        EXPECT_TRUE(ExitedWith(game, 0)) << XTestReadErrors(&game);
    }

    XTestDisplay x;
    std::string folder;
    std::vector<XTestChild> children;
};

TEST_F(JournalWindowTest, AGamePlayedByClicksAndKeysReplaysFrameForFrameOnTheHeadlessAndTheWindow) {
    const std::vector<PlayedStep> steps = PlanGame(SEED, true);
    ASSERT_FALSE(HasFatalFailure());
    const std::string path = DESKTOP_JOURNAL;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    RecordGame(path, steps);
    ASSERT_FALSE(HasFatalFailure());

    // Written as it was taken: every click and key is in it, up to the crash.
    const std::vector<uint8_t> bytes = ReadBytes(path);
    Journal journal;
    std::string line;
    ASSERT_TRUE(JournalRead(bytes.data(), bytes.size(), &journal, &line)) << line;
    EXPECT_TRUE(journal.seededAtStart);
    EXPECT_EQ(journal.seed, SEED);
    ASSERT_FALSE(journal.records.empty());
    EXPECT_NE(journal.records.back().kind, JOURNAL_END);
    int32_t clicks = 0;
    for (const PlayedStep& step : steps) {
        clicks += step.click ? 1 : 0;
    }
    // The clicks and the tap Escape made of the question's No.
    EXPECT_EQ(CountMessages(journal, 0x0201), clicks + 1);
    EXPECT_EQ(CountMessages(journal, 0x0202), clicks + 1);
    EXPECT_EQ(CountMessages(journal, 0x0100, 0x09), 1);
    EXPECT_EQ(CountMessages(journal, 0x0100, 0x1B), 1);

    Frame last;
    ASSERT_EQ(ReplayHeadless(bytes, &last, &line), JOURNAL_PASSED) << line;
    EXPECT_EQ(last, steps.back().frame);
    const std::string tool = std::string(TOVRIN_REPLAY_TOOL) + " '" + path + "' >/dev/null";
    EXPECT_EQ(std::system(tool.c_str()), 0) << tool;

    ReplayInWindow(path, false, last);
    ReplayInWindow(path, true, last);
}

// A journal whose frame differs names the message that left it; the game goes on, and its end
// says the replay failed. A close during a replay ends it, and the game, at once.
TEST_F(JournalWindowTest, AWrongFrameFailsTheReplayAndACloseEndsIt) {
    const std::vector<uint8_t> bytes = ReadBytes(std::string(TOVRIN_JOURNALS) + "/won.journal");
    Journal journal;
    std::string line;
    ASSERT_TRUE(JournalRead(bytes.data(), bytes.size(), &journal, &line)) << line;
    // The frame after the fourth message, as the fifth's record carries it.
    ASSERT_GT(journal.records.size(), 6u);
    journal.records[5].frame ^= 1;
    const std::string wrong = folder + "/wrong.journal";
    WriteBytes(wrong, JournalWrite(journal));

    // Fast, the replay reaches its fifth message at once; the window showing the frame the
    // headless device's replay failed on says the game is the player's now.
    const std::vector<uint8_t> wrongBytes = JournalWrite(journal);
    Frame failed;
    ASSERT_EQ(ReplayHeadless(wrongBytes, &failed, &line), JOURNAL_FAILED);
    XTestChild& game = Start({"--replay", wrong, "--fast"});
    uint64_t window = GameWindow(&game);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(Shows(window, failed, "failed"));
    ASSERT_TRUE(XTestCloseWindow(&x, window));
    ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
    EXPECT_TRUE(ExitedWith(game, 1));
    const std::string errors = XTestReadErrors(&game);
    EXPECT_NE(errors.find("replay: the frame after message 5 ("), std::string::npos) << errors;

    XTestChild& paced = Start({"--replay", std::string(TOVRIN_JOURNALS) + "/panels.journal"});
    window = GameWindow(&paced);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(XTestCloseWindow(&x, window));
    line = NextLine(&paced);
    EXPECT_EQ(line.rfind("replay: closed after ", 0), 0u) << line;
    ASSERT_TRUE(XTestWaitExit(&paced, WAIT_MS));
    EXPECT_TRUE(ExitedWith(paced, 0)) << XTestReadErrors(&paced);
}

// Each start-up failure of the journal's options: its line on stderr, the same words in the
// desktop's message box, code 2, and no game.
TEST_F(JournalWindowTest, AJournalThatCannotBeUsedFailsTheStartWithItsLineAndItsBox) {
    const std::string empty = folder + "/empty.journal";
    WriteBytes(empty, {});
    const std::string text = folder + "/notes.txt";
    WriteBytes(text, {'T', 'O', 'V', 'J', 9, 0, 0, 0, 0, 0});
    struct Case {
        std::vector<std::string> options;
        std::string line; // after "tovrin: "
    };
    const Case cases[] = {
        {{"--replay", empty},
         "cannot replay \"" + empty + "\": journal: empty, not a Tovrin journal"},
        {{"--replay", text},
         "cannot replay \"" + text + "\": journal: version 9 is newer than this program reads (1)"},
        {{"--replay", folder + "/none"},
         "cannot read the journal \"" + folder + "/none\": No such file or directory"},
        {{"--record", folder + "/none/game.journal"},
         "cannot write the journal \"" + folder +
             "/none/game.journal\": No such file or directory"},
        {{"--record"}, "--record needs a file"},
        {{"--fast"}, "--fast goes with --replay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[0] + (c.options.size() > 1 ? " " + c.options[1] : ""));
        XTestChild& game = Start(c.options);
        uint64_t box = XTestWaitForWindow(&x, TITLE, WAIT_MS);
        ASSERT_NE(box, 0u) << XTestReadErrors(&game);
        std::string words = c.line + ".";
        words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
        const DialogLayout layout = LayOutDialog(words.c_str(), TITLE);
        // The box, not a game's window.
        XTestGeometry geometry = XTestWindowGeometry(&x, box);
        EXPECT_EQ(geometry.width, layout.width);
        EXPECT_EQ(geometry.height, layout.height);
        XTestImage shot;
        const std::vector<uint8_t> expected = DrawDialog(layout, false);
        bool same = false;
        for (int attempt = 0; attempt < 40 && !same; ++attempt) {
            same = XTestScreenshot(&x, box, &shot) && shot.rgb == expected;
            if (!same) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        EXPECT_TRUE(same) << "the box does not show \"" << words << "\"";
        ASSERT_TRUE(XTestCloseWindow(&x, box));
        ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
        EXPECT_TRUE(ExitedWith(game, 2));
        EXPECT_EQ(XTestReadErrors(&game), "tovrin: " + c.line + "\n");
        ASSERT_TRUE(XTestWaitForWindowGone(&x, TITLE, WAIT_MS));
    }
}

} // namespace
