// browser_journal_test.cpp: a seeded game played by keys in Chromium, kept as the page's journal,
// replays on the headless device, in the Windows window under Wine and in the SDL desktop's
// window, each ending on the headless device's last frame; the desktop's and Windows' own
// journals replay in Chromium at once, and a wrong frame in one is reported by the page.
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

class BrowserJournalTest : public WineWindowTest {
  protected:
    // The browser tests' program on one of its cases, with the options it needs.
    static int RunBrowserCase(const std::string& name, const std::string& options) {
        const std::string command = std::string("node '") + BROWSER_TEST + "' --case " + name +
                                    " --web '" + TOVRIN_WEB + "' --expected '" + BROWSER_EXPECTED +
                                    "' --modules '" + BROWSER_MODULES + "' --output '" +
                                    TOVRIN_TEST_OUTPUT_DIR + "/" + name + "' --replay-tool '" +
                                    TOVRIN_REPLAY_TOOL + "' " + options;
        return std::system(command.c_str());
    }

    // The SDL desktop's game on the same display, with a runtime folder of its own.
    XTestChild& StartDesktop(const std::vector<std::string>& options) {
        char pattern[] = "/tmp/tovrin-browser-journal-XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        chmod(pattern, 0700);
        std::vector<std::string> arguments{TOVRIN_PROGRAM};
        arguments.insert(arguments.end(), options.begin(), options.end());
        children.push_back(XTestSpawn(*display, arguments,
                                      {std::string("XDG_RUNTIME_DIR=") + pattern,
                                       "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"}));
        return children.back();
    }

    // A fast replay of a journal without its end: it says it passed, its window stays on the
    // last frame for the player, and a close ends the program with 0.
    void ExpectPassedOnTo(XTestChild* game, const Frame& last, const char* what) {
        int32_t factor = 0;
        const uint64_t window = WaitForGameWindow(game, &factor);
        ASSERT_NE(window, 0u);
        std::string line;
        ASSERT_TRUE(ReadLine(game, &line)) << XTestReadErrors(game);
        EXPECT_EQ(line.rfind("replay: passed, ", 0), 0u) << line;
        EXPECT_EQ(WaitForFrame(window, factor, last, what), 0);
        ASSERT_TRUE(XTestCloseWindow(display, window));
        ASSERT_TRUE(XTestWaitExit(game, WAIT_MS));
        EXPECT_TRUE(ExitedWith(*game, 0)) << XTestReadErrors(game);
        ASSERT_TRUE(XTestWaitForWindowGone(display, TITLE, WAIT_MS));
    }
};

TEST_F(BrowserJournalTest, AGamePlayedByKeysInChromiumReplaysOnEveryDeviceAndTheirsInChromium) {
    const std::string folder = std::string(TOVRIN_PLAYED_JOURNALS) + "/browser";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/watch");
    const std::string path = folder + "/browser.journal";
    ASSERT_EQ(RunBrowserCase("cross-record", "--record '" + path + "'"), 0);

    // The page's seed is the start's own: the header holds it and no record seeds again, as
    // on every other device.
    const std::vector<uint8_t> bytes = ReadBytes(path);
    Journal journal;
    std::string line;
    ASSERT_TRUE(JournalRead(bytes.data(), bytes.size(), &journal, &line)) << line << ": " << path;
    EXPECT_TRUE(journal.seededAtStart);
    EXPECT_EQ(journal.seed, static_cast<uint32_t>(BROWSER_SEED));
    for (const JournalRecord& record : journal.records) {
        EXPECT_NE(record.kind, JOURNAL_SEED);
        EXPECT_NE(record.kind, JOURNAL_END);
    }
    // A tap by the keys is a pen-down and a pen-up: one of each a step.
    EXPECT_GE(CountMessages(journal, 0x0201), 12);
    EXPECT_EQ(CountMessages(journal, 0x0201), CountMessages(journal, 0x0202));

    Frame last;
    ASSERT_EQ(ReplayHeadless(bytes, &last, &line), JOURNAL_PASSED) << line;
    const std::string tool = std::string(TOVRIN_REPLAY_TOOL) + " '" + path + "' >/dev/null";
    EXPECT_EQ(std::system(tool.c_str()), 0) << tool;

    XTestChild& windows = Start({TOVRIN_WINDOWS_PROGRAM, "--replay", "Z:" + path, "--fast"});
    ExpectPassedOnTo(&windows, last, "browser-journal-windows");
    XTestChild& desktop = StartDesktop({"--replay", path, "--fast"});
    ExpectPassedOnTo(&desktop, last, "browser-journal-desktop");

    // The other way: the desktop's and Windows' games in Chromium, and the desktop's with the
    // frame after its fifth message wrong.
    const std::vector<uint8_t> desktopBytes = ReadBytes(DESKTOP_JOURNAL);
    ASSERT_FALSE(desktopBytes.empty()) << "no " << DESKTOP_JOURNAL;
    // Where the Windows journal test leaves its game.
    const std::string windowsPath =
        std::string(TOVRIN_PLAYED_JOURNALS) + "/windows-\u00e9\u2713.journal";
    const std::vector<uint8_t> windowsBytes = ReadBytes(windowsPath);
    ASSERT_FALSE(windowsBytes.empty()) << "no " << windowsPath;
    WriteBytes(folder + "/watch/desktop.journal", desktopBytes);
    WriteBytes(folder + "/watch/windows.journal", windowsBytes);
    ASSERT_TRUE(JournalRead(desktopBytes.data(), desktopBytes.size(), &journal, &line)) << line;
    ASSERT_GT(journal.records.size(), 6u);
    journal.records[5].frame ^= 1;
    const std::vector<uint8_t> wrong = JournalWrite(journal);
    ASSERT_EQ(ReplayHeadless(wrong, &last, &line), JOURNAL_FAILED);
    WriteBytes(folder + "/watch/wrong-desktop.journal", wrong);
    EXPECT_EQ(RunBrowserCase("cross-replay", "--watch '" + folder + "/watch'"), 0);
}

} // namespace
