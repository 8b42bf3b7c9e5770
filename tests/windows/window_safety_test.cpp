// window_safety_test.cpp: the Windows program never loads a DLL planted beside it: winmm.dll is
// no KnownDLL, so a copy in the program's folder (a download folder, say) would be loaded in
// place of the system's whenever the program imported it or loaded it by name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/interface/game_driver.h"
#include "tests/windows/wine_fixture.h"

namespace {

using namespace wine_fixture;

class WindowsSafetyTest : public WineWindowTest {};

// Played through an animation, whose pauses are where the system's finer tick is wanted.
TEST_F(WindowsSafetyTest, AWinmmBesideTheProgramIsNeverLoaded) {
    StartProgram(1);
    Frame first = Screen();
    TapIn(START_STOP_BUTTON);
    Frame started = Screen();
    EndProgram();

    char pattern[] = "/tmp/tovrin-planted-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::filesystem::path folder = pattern;
    std::filesystem::copy_file(TOVRIN_WINDOWS_PROGRAM, folder / "tovrin.exe");
    std::filesystem::copy_file(TOVRIN_PLANTED_WINMM, folder / "winmm.dll");
    // As Windows does for any DLL that is no KnownDLL, Wine then prefers the one beside the
    // program.
    XTestChild& game = Start({(folder / "tovrin.exe").string(), "--seed", "1"},
                             {"WINEDLLOVERRIDES=winmm=n,b;mscoree,mshtml="});
    int32_t factor = 0;
    uint64_t window = WaitForGameWindow(&game, &factor);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(WaitForFrame(window, factor, first, "planted-first"), 0);
    int32_t cx = (START_STOP_BUTTON.left + START_STOP_BUTTON.right) / 2;
    int32_t cy = (START_STOP_BUTTON.top + START_STOP_BUTTON.bottom) / 2;
    ASSERT_TRUE(XTestClick(display, window, cx * factor, cy * factor));
    EXPECT_EQ(WaitForFrame(window, factor, started, "planted-started"), 0);
    ASSERT_TRUE(XTestCloseWindow(display, window));
    ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
    EXPECT_TRUE(ExitedWith(game, 0));
    EXPECT_FALSE(std::filesystem::exists(folder / "planted-loaded"))
        << "the winmm.dll beside the program was loaded";
    std::filesystem::remove_all(folder);
}

} // namespace
