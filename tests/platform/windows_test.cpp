// windows_test.cpp: classes, window creation and placement, finding windows, recorded calls.
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/platform/platform_fixture.h"

using fixture::MakeMainWindow;
using fixture::PlatformTest;

namespace {

using WindowTest = PlatformTest;

// Drives the headless platform's window calls and compares what they return with what the headless
// side reports: the rectangle, the visibility and the list of recorded calls. Most tests get their
// window from the fixture's MakeMainWindow, call platform functions on it and then read that state
// back. Failures are injected by setting a flag in HeadlessSettings() before the call it should
// affect. ExpectRect takes edges, not sizes, and checks the four apart so that a failure names the
// wrong edge; the line shown is the helper's, not the calling test's.
void ExpectRect(const Rect& rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    EXPECT_EQ(rect.left, left);
    EXPECT_EQ(rect.top, top);
    EXPECT_EQ(rect.right, right);
    EXPECT_EQ(rect.bottom, bottom);
}

// The default window is 240 wide and runs from row 26 to row 294, which leaves 26 rows free above
// it and 26 below on a screen 320 high.
TEST_F(WindowTest, DefaultWindowSitsBetweenTheBarsAndTheStartMakesItFullScreen) {
    WindowHandle window = MakeMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(HeadlessMainWindow(), window);
    EXPECT_TRUE(HeadlessWindowVisible(window));
    Rect rect{};
    ASSERT_EQ(GetWindowRect(window, &rect), 1);
    ExpectRect(rect, 0, 26, 240, 294);

    // The start's own steps: full screen, then grow over the hidden task bar.
    ASSERT_NE(SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON), 0);
    // MoveWindow takes a width and a height. The old right edge serves as the width because left
    // is 0, and bottom + top gives the height: 294 + 26 = 320.
    MoveWindow(window, rect.left, 0, rect.right, rect.bottom + rect.top, 1);
    ShowWindow(window, SW_SHOW);
    ExpectRect(HeadlessWindowRect(window), 0, 0, 240, 320);
    ASSERT_EQ(GetWindowRect(window, &rect), 1);
    ExpectRect(rect, 0, 0, 240, 320);
}

// WM_CREATE must be the first message logged and the creation the first call recorded. Both lists
// are asserted non-empty before element 0 is read.
TEST_F(WindowTest, CreationDeliversCreateAndIsRecorded) {
    WindowHandle window = MakeMainWindow();
    ASSERT_FALSE(fixture::Log().empty());
    EXPECT_EQ(fixture::Log()[0].message, WM_CREATE);
    ASSERT_FALSE(HeadlessCalls().empty());
    const RecordedCall& create = HeadlessCalls()[0];
    EXPECT_EQ(create.kind, CALL_CREATE_WINDOW);
    EXPECT_EQ(create.window, window);
    // A recorded creation keeps the window style in flags; other kinds of call keep their own
    // flags in the same field.
    EXPECT_EQ(create.flags, WS_VISIBLE);
}

// Style 0 lacks WS_VISIBLE, so the window starts hidden. The place is given as corner and size, so
// the far edges are 5 + 70 = 75 and 6 + 80 = 86.
TEST_F(WindowTest, ExplicitPlaceIsKept) {
    fixture::RegisterTestClass("C");
    WindowHandle window =
        CreateWindowEx(0, "C", "t", 0, 5, 6, 70, 80, nullptr, nullptr, &fixture::MODULE, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(HeadlessWindowVisible(window));
    ExpectRect(HeadlessWindowRect(window), 5, 6, 75, 86);
}

struct FindCase {
    const char* className;
    const char* title;
    bool found;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter, so it must
// stay in the same namespace as FindCase.
void PrintTo(const FindCase& c, std::ostream* out) {
    *out << '"' << c.className << "\" \"" << c.title << '"';
}

class FindWindowTest : public PlatformTest, public ::testing::WithParamInterface<FindCase> {};

// One window exists, and it is found only when both names match in full: another case, a missing
// last letter, a trailing space or an empty title finds nothing.
TEST_P(FindWindowTest, MatchesClassAndTitleExactly) {
    WindowHandle window = MakeMainWindow("TOVRIN", "Tovrin");
    ASSERT_NE(window, nullptr);
    const FindCase& c = GetParam();
    WindowHandle found = FindWindow(c.className, c.title);
    EXPECT_EQ(found, c.found ? window : nullptr);
    // Hidden makes no difference.
    ShowWindow(window, SW_HIDE);
    EXPECT_EQ(FindWindow(c.className, c.title), c.found ? window : nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FindWindowTest,
    ::testing::Values(FindCase{"TOVRIN", "Tovrin", true}, FindCase{"TOVRIN", "Other", false},
                      FindCase{"OTHER", "Tovrin", false}, FindCase{"tovrin", "Tovrin", false},
                      FindCase{"TOVRIN", "Tovri", false}, FindCase{"TOVRIN", "Tovrin ", false},
                      FindCase{"TOVRIN", "", false}));

// A null name is no wildcard here: with the other name correct, the search still finds nothing.
TEST_F(WindowTest, FindWindowBeforeAnyWindowAndWithNullNamesFindsNothing) {
    EXPECT_EQ(FindWindow("TOVRIN", "Tovrin"), nullptr);
    MakeMainWindow();
    EXPECT_EQ(FindWindow(nullptr, "Tovrin"), nullptr);
    EXPECT_EQ(FindWindow("TOVRIN", nullptr), nullptr);
}

TEST_F(WindowTest, ClassRegistrationFailures) {
    EXPECT_NE(fixture::RegisterTestClass("A"), 0);
    EXPECT_EQ(fixture::RegisterTestClass("A"), 0) << "a class name is taken once";
    // The refused registration must not take the name "B", or the same call would fail again once
    // the flag is cleared.
    HeadlessSettings().failRegisterClass = true;
    EXPECT_EQ(fixture::RegisterTestClass("B"), 0);
    HeadlessSettings().failRegisterClass = false;
    EXPECT_NE(fixture::RegisterTestClass("B"), 0);
    // Everything but the name is zero, and "C" has not been registered in this test, so a
    // duplicate name cannot be the reason for the refusal.
    WindowClass noProcedure{};
    noProcedure.className = "C";
    EXPECT_EQ(RegisterClass(&noProcedure), 0);
    EXPECT_EQ(RegisterClass(nullptr), 0);
}

// The caller's buffer is overwritten after registration, so the class can only be found if
// registration kept its own copy of the characters.
TEST_F(WindowTest, RegisteredClassNameNeedNotOutliveTheCall) {
    char name[] = "TOVRIN";
    fixture::RegisterTestClass(name);
    std::strcpy(name, "XXXXXX");
    EXPECT_NE(CreateWindowEx(0, "TOVRIN", "Tovrin", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, &fixture::MODULE, nullptr),
              nullptr);
}

TEST_F(WindowTest, WindowCreationFailures) {
    EXPECT_EQ(CreateWindowEx(0, "NONE", "t", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, &fixture::MODULE,
                             nullptr),
              nullptr);
    // An injected failure must leave nothing behind: no main window and nothing for FindWindow.
    // Creation works again once the flag is cleared.
    HeadlessSettings().failCreateWindow = true;
    EXPECT_EQ(MakeMainWindow(), nullptr);
    EXPECT_EQ(HeadlessMainWindow(), nullptr);
    EXPECT_EQ(FindWindow("TOVRIN", "Tovrin"), nullptr);
    HeadlessSettings().failCreateWindow = false;
    EXPECT_NE(MakeMainWindow(), nullptr);
}

// A failed call is still recorded with its flags, while the window keeps its default place between
// the bars.
TEST_F(WindowTest, FullScreenFailureIsInjectable) {
    WindowHandle window = MakeMainWindow();
    HeadlessSettings().failFullScreen = true;
    EXPECT_EQ(SHFullScreen(window, SHFS_HIDETASKBAR), 0);
    ExpectRect(HeadlessWindowRect(window), 0, 26, 240, 294);
    const RecordedCall& call = HeadlessCalls().back();
    EXPECT_EQ(call.kind, CALL_FULL_SCREEN);
    EXPECT_EQ(call.flags, SHFS_HIDETASKBAR);
}

TEST_F(WindowTest, SetWindowPosHidesAndShowsKeepingTheSize) {
    WindowHandle window = MakeMainWindow();
    MoveWindow(window, 0, 0, 240, 320, 1);

    // SWP_NOSIZE makes the call ignore the 0 x 0 size, so the window stays 240 x 320; without it
    // the size would collapse.
    ASSERT_EQ(SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE), 1);
    EXPECT_FALSE(HeadlessWindowVisible(window));
    ExpectRect(HeadlessWindowRect(window), 0, 0, 240, 320);
    EXPECT_EQ(FindWindow("TOVRIN", "Tovrin"), window);

    const RecordedCall& hide = HeadlessCalls().back();
    EXPECT_EQ(hide.kind, CALL_SET_WINDOW_POS);
    // The special insert-after handle is recorded as a plain number, 1 for HWND_BOTTOM. The flags
    // are 0x80 (hide) plus 0x01 (no size).
    EXPECT_EQ(hide.insertAfter, 1u);
    EXPECT_EQ(hide.flags, 0x81u);

    ASSERT_EQ(SetWindowPos(window, HWND_TOP, 0, 0, 240, 320, SWP_SHOWWINDOW | SWP_NOSIZE), 1);
    EXPECT_TRUE(HeadlessWindowVisible(window));
    ExpectRect(HeadlessWindowRect(window), 0, 0, 240, 320);
    EXPECT_EQ(HeadlessCalls().back().flags, 0x41u);

    // Without SWP_NOSIZE the size given is taken.
    SetWindowPos(window, HWND_TOP, 10, 20, 30, 40, 0);
    // Corner plus size gives the far edges: 10 + 30 = 40 and 20 + 40 = 60.
    ExpectRect(HeadlessWindowRect(window), 10, 20, 40, 60);
}

// The marked handle must reach the same window as the plain one. The record keeps both forms:
// window with the bit cleared, rawHandle exactly as passed.
TEST_F(WindowTest, ForegroundTakesTheHandleWithItsLowestBitSet) {
    WindowHandle window = MakeMainWindow();
    uintptr_t marked = reinterpret_cast<uintptr_t>(window) | 1;
    EXPECT_EQ(SetForegroundWindow(reinterpret_cast<WindowHandle>(marked)), 1);
    const RecordedCall& call = HeadlessCalls().back();
    EXPECT_EQ(call.kind, CALL_SET_FOREGROUND);
    EXPECT_EQ(call.window, window);
    EXPECT_EQ(call.rawHandle, marked);
    EXPECT_EQ(SetForegroundWindow(window), 1);

    // The address of a local is non-null but no window, so this shows that the handle is looked up
    // and not merely tested for null.
    int other = 0;
    EXPECT_EQ(SetForegroundWindow(reinterpret_cast<WindowHandle>(&other)), 0);
    EXPECT_EQ(SetForegroundWindow(nullptr), 0);
}

TEST_F(WindowTest, CallsOnUnknownWindowsFailWithoutTouchingThem) {
    int other = 0;
    WindowHandle bogus = reinterpret_cast<WindowHandle>(&other);
    // Odd starting values show that a failed GetWindowRect leaves the caller's rectangle
    // unwritten.
    Rect rect{1, 2, 3, 4};
    EXPECT_EQ(GetWindowRect(bogus, &rect), 0);
    EXPECT_EQ(MoveWindow(bogus, 0, 0, 1, 1, 1), 0);
    EXPECT_EQ(ShowWindow(nullptr, SW_SHOW), 0);
    EXPECT_EQ(SetWindowPos(bogus, HWND_TOP, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(SHFullScreen(nullptr, 0), 0);
    ExpectRect(rect, 1, 2, 3, 4);
    Message message{bogus, WM_USER, 0, 0, 0};
    EXPECT_EQ(DispatchMessage(&message), 0);
}

} // namespace
