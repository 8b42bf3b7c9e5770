// window_journal_test.cpp: the Windows program under Wine keeps a game played by clicks as a
// journal at a path beyond the system's code page, which the headless device, the Windows window
// and the SDL desktop's window replay with every frame check holding; the desktop's journal
// replays in the Windows window; a journal that cannot be used fails the start.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/journal.h"
#include "tests/journals/played_game.h"
#include "tests/windows/wine_fixture.h"

namespace {

using namespace wine_fixture;

constexpr uint32_t SEED = 7;

class WindowsJournalTest : public WineWindowTest {
  protected:
    // The SDL desktop's game on the same display, with a runtime folder of its own.
    XTestChild& StartDesktop(const std::vector<std::string>& options) {
        char pattern[] = "/tmp/tovrin-windows-journal-XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        chmod(pattern, 0700);
        std::vector<std::string> arguments{TOVRIN_PROGRAM};
        arguments.insert(arguments.end(), options.begin(), options.end());
        children.push_back(XTestSpawn(*display, arguments,
                                      {std::string("XDG_RUNTIME_DIR=") + pattern,
                                       "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"}));
        return children.back();
    }

    // A replay that plays the journal's own end: it says so and the program ends with 0.
    void ExpectPassedToItsEnd(XTestChild* game) {
        std::string line;
        ASSERT_TRUE(ReadLine(game, &line)) << XTestReadErrors(game);
        EXPECT_EQ(line.rfind("replay: passed, ", 0), 0u) << line;
        ASSERT_TRUE(XTestWaitExit(game, WAIT_MS));
        EXPECT_TRUE(ExitedWith(*game, 0)) << XTestReadErrors(game);
        EXPECT_TRUE(XTestWaitForWindowGone(display, TITLE, WAIT_MS));
    }
};

TEST_F(WindowsJournalTest, AGamePlayedByClicksReplaysOnEveryDeviceAndTheDesktopsOnWindows) {
    const std::vector<PlayedStep> steps = PlanGame(SEED, false);
    ASSERT_FALSE(HasFatalFailure());
    // A name the system's code page cannot hold: Wine keeps it as UTF-8 on the host.
    const std::string path = std::string(TOVRIN_PLAYED_JOURNALS) + "/windows-\u00e9\u2713.journal";
    std::filesystem::create_directories(TOVRIN_PLAYED_JOURNALS);
    std::filesystem::remove(path);
    const std::string windowsPath = "Z:" + path;

    XTestChild& game =
        Start({TOVRIN_WINDOWS_PROGRAM, "--seed", std::to_string(SEED), "--record", windowsPath},
              {"LANG=C.UTF-8"});
    int32_t factor = 0;
    uint64_t window = WaitForGameWindow(&game, &factor);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(WaitForFrame(window, factor, steps[0].frame, "journal-start"), 0);
    int32_t clicks = 0;
    for (size_t i = 1; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const Rect& rect = steps[i].rect;
        int32_t cx = (rect.left + rect.right) / 2;
        int32_t cy = (rect.top + rect.bottom) / 2;
        ASSERT_TRUE(
            XTestClick(display, window, cx * factor + factor / 2, cy * factor + factor / 2));
        ++clicks;
        std::string what = "journal-step-" + std::to_string(i);
        ASSERT_EQ(WaitForFrame(window, factor, steps[i].frame, what.c_str()), 0);
    }
    ASSERT_TRUE(XTestCloseWindow(display, window));
    ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
    EXPECT_TRUE(ExitedWith(game, 0)) << XTestReadErrors(&game);
    ASSERT_TRUE(XTestWaitForWindowGone(display, TITLE, WAIT_MS));

    const std::vector<uint8_t> bytes = ReadBytes(path);
    Journal journal;
    std::string line;
    ASSERT_TRUE(JournalRead(bytes.data(), bytes.size(), &journal, &line)) << line << ": " << path;
    EXPECT_TRUE(journal.seededAtStart);
    EXPECT_EQ(journal.seed, SEED);
    ASSERT_FALSE(journal.records.empty());
    EXPECT_EQ(journal.records.back().kind, JOURNAL_END);
    EXPECT_EQ(CountMessages(journal, 0x0201), clicks);
    EXPECT_EQ(CountMessages(journal, 0x0202), clicks);

    Frame last;
    EXPECT_EQ(ReplayHeadless(bytes, &last, &line), JOURNAL_PASSED) << line;
    const std::string tool = std::string(TOVRIN_REPLAY_TOOL) + " '" + path + "' >/dev/null";
    EXPECT_EQ(std::system(tool.c_str()), 0) << tool;

    XTestChild& windows =
        Start({TOVRIN_WINDOWS_PROGRAM, "--replay", windowsPath, "--fast"}, {"LANG=C.UTF-8"});
    ExpectPassedToItsEnd(&windows);
    XTestChild& desktop = StartDesktop({"--replay", path, "--fast"});
    ExpectPassedToItsEnd(&desktop);

    // The desktop's game, which ended in a crash: the replay leaves the game to the player,
    // showing where it ended.
    const std::vector<uint8_t> desktopBytes = ReadBytes(DESKTOP_JOURNAL);
    ASSERT_FALSE(desktopBytes.empty()) << "no " << DESKTOP_JOURNAL;
    ASSERT_EQ(ReplayHeadless(desktopBytes, &last, &line), JOURNAL_PASSED) << line;
    XTestChild& played =
        Start({TOVRIN_WINDOWS_PROGRAM, "--replay", std::string("Z:") + DESKTOP_JOURNAL, "--fast"});
    window = WaitForGameWindow(&played, &factor);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(ReadLine(&played, &line)) << XTestReadErrors(&played);
    EXPECT_EQ(line.rfind("replay: passed, ", 0), 0u) << line;
    EXPECT_EQ(WaitForFrame(window, factor, last, "desktop-journal-last"), 0);
    ASSERT_TRUE(XTestCloseWindow(display, window));
    ASSERT_TRUE(XTestWaitExit(&played, WAIT_MS));
    EXPECT_TRUE(ExitedWith(played, 0)) << XTestReadErrors(&played);
}

// A refused journal: its line where the errors go and in a message box, code 2, no game.
TEST_F(WindowsJournalTest, ARefusedJournalFailsTheStartWithItsLine) {
    const std::string empty = std::string(TOVRIN_PLAYED_JOURNALS) + "/empty.journal";
    std::filesystem::create_directories(TOVRIN_PLAYED_JOURNALS);
    WriteBytes(empty, {});
    XTestChild& game = Start({TOVRIN_WINDOWS_PROGRAM, "--replay", "Z:" + empty});
    uint64_t box = XTestWaitForWindow(display, TITLE, WAIT_MS);
    ASSERT_NE(box, 0u) << XTestReadErrors(&game);
    ASSERT_TRUE(XTestFocus(display, box));
    ASSERT_TRUE(XTestKey(display, "Return", true));
    ASSERT_TRUE(XTestKey(display, "Return", false));
    ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
    EXPECT_TRUE(ExitedWith(game, 2));
    const std::string errors = XTestReadErrors(&game);
    EXPECT_NE(errors.find("tovrin: cannot replay \"Z:" + empty +
                          "\": journal: empty, not a Tovrin journal"),
              std::string::npos)
        << errors;
}

} // namespace
