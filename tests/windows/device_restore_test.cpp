// device_restore_test.cpp: the Win32 device's window between the host's minimise and restore
// and the game's own hiding and showing, when the game answers them late, as a busy one does.
//
// The host's steps are the system's ShowWindow on the game's window, which is what the device's
// window hears from the taskbar; the game's steps are the device's own calls. Run under Wine, with
// the windows of its graphics driver that needs no screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/windows/windows_device.h"

namespace {

constexpr const char* CLASS_NAME = "TOVRINRESTORETEST";
constexpr const char* TITLE = "Tovrin Restore Test";

enum Step {
    HOST_MINIMISES,
    HOST_RESTORES,
    GAME_HIDES, // the game steps aside, as it does on its focus loss or its minimise button
    GAME_SHOWS, // the game comes back, as it does on a resume
};

struct Case {
    const char* what;
    std::vector<Step> steps;
    bool minimisedAtEnd;
    int32_t minimises; // times the window went from up to minimised
};

// A case by its words in a failure's message.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

HWND GameWindow() {
    return FindWindowA(CLASS_NAME, TITLE);
}

// Hands every message there is to the window, as the device's wait does.
void Drain() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Take(Step step) {
    switch (step) {
    case HOST_MINIMISES:
        ShowWindow(GameWindow(), SW_MINIMIZE);
        break;
    case HOST_RESTORES:
        ShowWindow(GameWindow(), SW_RESTORE);
        break;
    case GAME_HIDES:
        DeviceShowWindow(false, false);
        break;
    case GAME_SHOWS:
        DeviceShowWindow(true, true);
        break;
    }
    Drain();
}

class DeviceWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(DeviceOpenWindow(TITLE, CLASS_NAME, nullptr));
        ASSERT_NE(GameWindow(), nullptr);
        DeviceShowWindow(true, true);
        Drain();
        ASSERT_FALSE(IsIconic(GameWindow()));
    }
    void TearDown() override {
        WindowsCloseWindow();
        UnregisterClassA(CLASS_NAME, GetModuleHandleW(nullptr));
    }
};

class DeviceRestoreTest : public DeviceWindowTest, public ::testing::WithParamInterface<Case> {};

// The window ends where the last wish put it, and goes through the minimises asked for only: a
// minimise of the game's for a loss the host has undone already is one too many (and, under
// Wine's X11 side, one that may win over the restore right after it).
TEST_P(DeviceRestoreTest, TheWindowEndsWhereTheLastWishPutsIt) {
    const Case& c = GetParam();
    int32_t minimises = 0;
    for (Step step : c.steps) {
        bool before = IsIconic(GameWindow()) != FALSE;
        Take(step);
        minimises += !before && IsIconic(GameWindow()) ? 1 : 0;
    }
    EXPECT_EQ(IsIconic(GameWindow()) != FALSE, c.minimisedAtEnd);
    EXPECT_TRUE(IsWindowVisible(GameWindow()));
    EXPECT_EQ(minimises, c.minimises);
}

// The place a minimised window goes back to may be off every monitor by the time the game
// resumes (a monitor unplugged meanwhile; under Wine, a frame of the window manager's minimise
// animation read as a move): the resume brings it back on the nearest monitor, its size kept. A
// place partly on a monitor is the player's, and kept.
TEST_F(DeviceWindowTest, AResumeBringsTheWindowBackOnAMonitor) {
    struct Place {
        const char* what;
        int32_t right; // how far the window is moved, in screens
        int32_t down;
        bool kept;
    };
    const int32_t screenWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int32_t screenHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    RECT start{};
    ASSERT_TRUE(GetWindowRect(GameWindow(), &start));
    const LONG width = start.right - start.left;
    const LONG height = start.bottom - start.top;
    for (const Place& place :
         {Place{"below every monitor", 0, 1, false}, Place{"right of every monitor", 1, 0, false},
          Place{"up and left of every monitor", -1, -1, false},
          Place{"half off the right edge", 0, 0, true}}) {
        SCOPED_TRACE(place.what);
        const LONG left =
            place.kept ? screenWidth - width / 2 : start.left + place.right * screenWidth;
        const LONG top = start.top + place.down * screenHeight;
        ASSERT_TRUE(SetWindowPos(GameWindow(), nullptr, left, top, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
        Take(HOST_MINIMISES);
        Take(GAME_HIDES);
        ASSERT_TRUE(IsIconic(GameWindow()));
        Take(GAME_SHOWS);
        ASSERT_FALSE(IsIconic(GameWindow()));
        RECT shown{};
        ASSERT_TRUE(GetWindowRect(GameWindow(), &shown));
        EXPECT_EQ(shown.right - shown.left, width);
        EXPECT_EQ(shown.bottom - shown.top, height);
        EXPECT_NE(MonitorFromWindow(GameWindow(), MONITOR_DEFAULTTONULL), nullptr);
        if (place.kept) {
            EXPECT_EQ(shown.left, left);
            EXPECT_EQ(shown.top, top);
        }
    }
}

const Case CASES[] = {
    // The taskbar's restore came before the game heard of the minimise: the game's hide answers
    // a loss already undone, and the resume behind it finds the window up.
    {"host minimise and restore, then the game's late hide and resume",
     {HOST_MINIMISES, HOST_RESTORES, GAME_HIDES, GAME_SHOWS},
     false,
     1},
    {"the same, looked at before the resume",
     {HOST_MINIMISES, HOST_RESTORES, GAME_HIDES},
     false,
     1},
    // Twice over before the game caught up: one hide answers both losses.
    {"two host minimises and restores, then the game",
     {HOST_MINIMISES, HOST_RESTORES, HOST_MINIMISES, HOST_RESTORES, GAME_HIDES, GAME_SHOWS},
     false,
     2},
    // The game caught up with the first round only when the second had been undone too.
    {"a second round while the first resume was on its way",
     {HOST_MINIMISES, HOST_RESTORES, GAME_HIDES, GAME_SHOWS, HOST_MINIMISES, HOST_RESTORES,
      GAME_HIDES, GAME_SHOWS},
     false,
     2},
    // In time: the game hides a window that is minimised already, and the restore resumes it.
    {"host minimise answered in time", {HOST_MINIMISES, GAME_HIDES}, true, 1},
    {"host minimise answered in time, then restored",
     {HOST_MINIMISES, GAME_HIDES, HOST_RESTORES, GAME_SHOWS},
     false,
     1},
    // The game's own minimise button, with nothing of the host's pending.
    {"the game's own minimise", {GAME_HIDES}, true, 1},
    {"the game's own minimise after a round of the host's",
     {HOST_MINIMISES, HOST_RESTORES, GAME_HIDES, GAME_SHOWS, GAME_HIDES},
     true,
     2},
    {"the game's own minimise, then the taskbar's restore and the resume",
     {GAME_HIDES, HOST_RESTORES, GAME_SHOWS},
     false,
     1},
    // A resume while the host keeps the window minimised brings it back, as a second start does.
    {"a resume of a minimised window", {HOST_MINIMISES, GAME_HIDES, GAME_SHOWS}, false, 1},
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* c = info.param.what; *c != '\0'; ++c) {
        bool letter =
            (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        name += letter ? *c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Steps, DeviceRestoreTest, ::testing::ValuesIn(CASES), CaseName);

} // namespace

// The test's own entry: the device's library brings the program's main(), which this replaces.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
