// window_gamepad_test.cpp: the Windows program's XInput pad, through a scripted stand-in for the
// system's xinput1_4.dll in the test prefix: a connected pad is read while the window is in
// front, and its presses move the focus ring; behind another window, and once the pad is gone,
// nothing reads it, so an idle game costs nothing with a pad plugged in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/interface/game_driver.h"
#include "tests/windows/wine_fixture.h"

namespace {

using namespace wine_fixture;

constexpr unsigned DPAD_DOWN = 0x0002;

class WindowsGamepadTest : public WineWindowTest {
  protected:
    void SetUp() override {
        WineWindowTest::SetUp();
        char pattern[] = "/tmp/tovrin-pad-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        system32 = std::filesystem::path(TOVRIN_WINE_PREFIX) / "drive_c/windows/system32";
        std::filesystem::copy_file(system32 / "xinput1_4.dll", folder / "wine-xinput1_4.dll");
        std::filesystem::copy_file(TOVRIN_STANDIN_XINPUT, system32 / "xinput1_4.dll",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override {
        WineWindowTest::TearDown();
        // The prefix is the other tests' too: Wine's own XInput back in place.
        std::filesystem::copy_file(folder / "wine-xinput1_4.dll", system32 / "xinput1_4.dll",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove_all(folder);
    }

    void Pad(bool connected, unsigned buttons) {
        std::ofstream(folder / "pad.tmp")
            << (connected ? 1 : 0) << " " << buttons << " 0 0 " << ++packet << "\n";
        std::filesystem::rename(folder / "pad.tmp", folder / "pad");
    }

    // The readings so far; the stand-in writes the count in place, ten digits wide.
    long Reads() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string count;
            std::ifstream(folder / "pad.reads") >> count;
            if (count.size() == 10) {
                return std::stol(count);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 0;
    }

    // Readings made over two seconds.
    // Waits until the pad has been read again and again; false when the readings do not go on.
    bool ReadingsGoOn() {
        long before = Reads();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Reads() - before >= 3) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    long ReadsOverTwoSeconds() {
        long before = Reads();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        return Reads() - before;
    }

    // Waits (a loaded machine may hand a focus change over late) until half a second passes
    // with no reading; false when the readings never stop.
    bool ReadingsStop() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        long last = Reads();
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            long now = Reads();
            if (now == last) {
                return true;
            }
            last = now;
        }
        return false;
    }

    std::filesystem::path folder;
    std::filesystem::path system32;
    unsigned packet = 0;
};

TEST_F(WindowsGamepadTest, APadIsReadOnlyWhileTheWindowIsInFrontAndConnected) {
    StartProgram(1);
    Frame first = Screen();
    EndProgram();
    Pad(true, 0);
    XTestChild& game = Start({TOVRIN_WINDOWS_PROGRAM, "--seed", "1"},
                             {"WINEDLLOVERRIDES=xinput1_4=n;mscoree,mshtml=",
                              "TOVRIN_PAD_SCRIPT=Z:" + (folder / "pad").string()});
    int32_t factor = 0;
    uint64_t window = WaitForGameWindow(&game, &factor);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(WaitForFrame(window, factor, first, "pad-first"), 0);
    ASSERT_TRUE(XTestFocus(display, window));
    // In front with a pad: read, over and over.
    EXPECT_TRUE(ReadingsGoOn()) << "the pad is not read";
    // A press moves the focus: the ring shows.
    Pad(true, DPAD_DOWN);
    XTestImage shot;
    bool ring = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
    while (!ring && std::chrono::steady_clock::now() < deadline) {
        ring = XTestScreenshot(display, window, &shot) && Mismatches(shot, first, factor) > 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_TRUE(ring) << "the pad's press showed no focus ring";
    Pad(true, 0);

    // Another program's window in front: the pad is not read at all.
    XTestChild& other = Start({TOVRIN_WINDOWS_PROBE});
    std::string line;
    ASSERT_TRUE(ReadLine(&other, &line));
    uint64_t otherWindow = XTestWaitForWindow(display, "Tovrin Probe", WAIT_MS);
    ASSERT_NE(otherWindow, 0u);
    ASSERT_TRUE(XTestFocus(display, otherWindow));
    EXPECT_TRUE(ReadingsStop()) << "the pad is read behind another window";
    EXPECT_EQ(ReadsOverTwoSeconds(), 0) << "the pad is read behind another window";

    // In front again (as the taskbar or alt-tab brings it): read again.
    ASSERT_TRUE(XTestActivate(display, window));
    EXPECT_TRUE(ReadingsGoOn()) << "the pad is not read in front again";
    // Gone: its slot is not asked again.
    Pad(false, 0);
    EXPECT_TRUE(ReadingsStop()) << "a pad that is gone is still read";
    EXPECT_EQ(ReadsOverTwoSeconds(), 0) << "a pad that is gone is still read";

    ASSERT_TRUE(XTestCloseWindow(display, otherWindow));
    ASSERT_TRUE(XTestWaitExit(&other, WAIT_MS));
    ASSERT_TRUE(XTestCloseWindow(display, window));
    ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
    EXPECT_TRUE(ExitedWith(game, 0));
}

} // namespace
