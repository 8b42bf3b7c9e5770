// window_procedure_test.cpp: the main window's reactions after a successful start: the table of
// messages, pen input, suspend and resume, the end, and the accelerators.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "interface/controls.h"
#include "shell/shell.h"
#include "tests/shell/shell_fixture.h"

namespace {

// Sends messages to the main window of a started program and judges the reaction from outside, by
// recorded calls, counters, display memory and appState. Send calls the procedure directly, past
// the queue; the focus and second-start tests queue messages and deliver them with HeadlessPump.
// Take and ExpectUnchanged go around a message that must have no visible effect. The accelerator
// test needs the real loop in WinMain, which makes the start itself, so it uses the plain
// ShellTest fixture instead of this one.
class WindowProcedureTest : public ShellTest {
  protected:
    void SetUp() override {
        // The reset has to come first: it empties the device and appState, so it would wipe out a
        // start made before it.
        ShellTest::SetUp();
        ASSERT_TRUE(StartInstance(&PROGRAM_MODULE, SW_SHOW));
        window = appState.mainWindow;
        ASSERT_NE(window, nullptr);
    }

    // Gives back the procedure's own answer at once. Nothing is queued, so these messages do not
    // show up in what HeadlessPump delivers.
    intptr_t Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
        return MainWndProc(window, message, wParam, lParam);
    }

    // Everything a message could have changed that a test can see.
    struct Snapshot {
        size_t calls;
        uint32_t presents;
        uint32_t frees;
        bool displayOpen;
        bool visible;
        size_t pointTests; // every pen-down that reaches the game tests where it landed
        // Only compared, not followed, so a snapshot may be taken after the surface is gone and
        // the pointer is null.
        ScreenSurface* surface;
        std::vector<uint8_t> shown;
    };
    Snapshot Take() {
        return {HeadlessCalls().size(),
                HeadlessPresentCount(),
                HeadlessFrees(),
                HeadlessDisplayOpen(),
                HeadlessWindowVisible(window),
                HeadlessPointTests().size(),
                appState.surface,
                ShownFrame()};
    }
    // Quit messages and calls of the default procedure are not part of the snapshot; a test that
    // cares about them checks them itself.
    void ExpectUnchanged(const Snapshot& before) {
        Snapshot now = Take();
        EXPECT_EQ(now.calls, before.calls);
        EXPECT_EQ(now.presents, before.presents);
        EXPECT_EQ(now.frees, before.frees);
        EXPECT_EQ(now.displayOpen, before.displayOpen);
        EXPECT_EQ(now.visible, before.visible);
        EXPECT_EQ(now.pointTests, before.pointTests);
        EXPECT_EQ(now.surface, before.surface);
        // Compared inside EXPECT_TRUE so that a failure does not print the bytes of two whole
        // frames.
        EXPECT_TRUE(now.shown == before.shown);
    }

    // The quit messages queued so far: GetMessage gives 0 for each before the next paint.
    static int QueuedQuits() {
        int quits = 0;
        Message message{};
        // Takes the messages off the queue, so a second call would not count them again. The limit
        // of 8 ends the loop even if GetMessage goes on answering 0.
        for (int i = 0; i < 8 && GetMessage(&message, nullptr, 0, 0) == 0; ++i) {
            quits++;
        }
        return quits;
    }

    struct Place {
        int32_t x, y, width, height;
    };
    void ExpectWindowPos(const RecordedCall& call, WindowHandle insertAfter, Place place,
                         uint32_t flags) {
        EXPECT_EQ(call.kind, CALL_SET_WINDOW_POS);
        EXPECT_EQ(call.window, window);
        // The device records this handle as a number because HWND_TOP and HWND_BOTTOM are special
        // values, not windows.
        EXPECT_EQ(call.insertAfter, reinterpret_cast<uintptr_t>(insertAfter));
        EXPECT_EQ(call.x, place.x);
        EXPECT_EQ(call.y, place.y);
        EXPECT_EQ(call.width, place.width);
        EXPECT_EQ(call.height, place.height);
        EXPECT_EQ(call.flags, flags);
    }

    WindowHandle window = nullptr;
};

TEST_F(WindowProcedureTest, QuietMessagesAnswerZeroAndOthersGoToTheDefaultProcedure) {
    struct Case {
        uint32_t message;
        uintptr_t wParam;
        bool quiet; // answered 0 without the default procedure
    };
    const Case cases[] = {
        {WM_CREATE, 0, true},      {WM_ACTIVATE, 1, true},    {WM_SETTINGCHANGE, 0, true},
        {WM_COMMAND, 40002, true}, {WM_COMMAND, 40000, true}, {0x0209, 0, true},
        {WM_KEYDOWN, 'A', false},  {WM_CHAR, 'a', false},     {0x0003, 0, false},
        {WM_USER + 1, 7, false},   {WM_NULL, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Snapshot before = Take();
        // Leaves only this row's calls in the list, so its size tells whether the message was
        // passed on.
        HeadlessDefaultCalls().clear();
        // A value other than 0 with two different halves, so a parameter lost or changed on the
        // way to the default procedure would show.
        const intptr_t lParam = 0x00120034;

        intptr_t result = Send(c.message, c.wParam, lParam);

        if (c.quiet) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(HeadlessDefaultCalls().empty());
        } else {
            ASSERT_EQ(HeadlessDefaultCalls().size(), 1u);
            const DefaultCall& passed = HeadlessDefaultCalls()[0];
            EXPECT_EQ(passed.window, window);
            EXPECT_EQ(passed.message, c.message);
            EXPECT_EQ(passed.wParam, c.wParam);
            EXPECT_EQ(passed.lParam, lParam);
            // The default procedure's answer must come back as it is, not replaced by 0.
            EXPECT_EQ(result, passed.result);
        }
        // Holds for both kinds: a message passed on must not touch the screen, the display or the
        // surface either.
        ExpectUnchanged(before);
    }
}

// A pen-down reaches the game as the point its first hit test asks about (the board's, with no
// panel open). The game takes a pen-up's position for nothing, so a pen-up is seen reaching it
// by the release of an armed button.
TEST_F(WindowProcedureTest, PenPositionsAreTheUnsignedHalvesOfLParam) {
    struct Case {
        uint32_t message;
        // Low half x, high half y: 120 | 240 << 16 is 0x00F00078, which gives x = 0x78 = 120 and y
        // = 0xF0 = 240. It is 64 bits wide so that a row can also set bits above both halves.
        uint64_t lParam;
        // The coordinates are compared for pen-down rows only.
        int32_t x;
        int32_t y;
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, 120 | 240 << 16, 120, 240},
        {WM_LBUTTONUP, 120 | 240 << 16, 120, 240},
        {WM_LBUTTONDOWN, 0, 0, 0},
        {WM_LBUTTONDOWN, 0xFFFFFFFFull, 0xFFFF, 0xFFFF}, // never negative
        {WM_LBUTTONUP, 0x8000'7FFFull, 0x7FFF, 0x8000},
        {WM_LBUTTONDOWN, 0xABCD'0005'000Aull, 10, 5}, // bits above the two halves play no part
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lParam);
        bool down = c.message == WM_LBUTTONDOWN;
        HeadlessPointTests().clear();
        // Arms the button for a pen-up row, so that its release can be seen, and leaves it unarmed
        // for a pen-down.
        uiState.minimizeDown = !down;
        // The 0x55 in wParam must make no difference to the position.
        EXPECT_EQ(Send(c.message, 0x55, static_cast<intptr_t>(c.lParam)), 0);
        if (down) {
            ASSERT_FALSE(HeadlessPointTests().empty());
            // Only the first hit test is looked at, since one pen-down may ask about several
            // areas.
            EXPECT_EQ(HeadlessPointTests()[0].x, c.x);
            EXPECT_EQ(HeadlessPointTests()[0].y, c.y);
        } else {
            EXPECT_TRUE(HeadlessPointTests().empty());
            EXPECT_FALSE(uiState.minimizeDown) << "the pen-up did not reach the game";
        }
    }
}

TEST_F(WindowProcedureTest, PaintPresentsTheBackBuffer) {
    // The start has already presented, so the count is measured from here.
    uint32_t presents = HeadlessPresentCount();
    EXPECT_EQ(Send(WM_PAINT), 0);
    EXPECT_EQ(Send(WM_PAINT), 0);
    EXPECT_EQ(HeadlessPresentCount(), presents + 2);
    EXPECT_EQ(std::memcmp(HeadlessDisplayMemory(), appState.surface->backBuffer, FRAME_BYTES), 0);
}

TEST_F(WindowProcedureTest, CloseThenDestroyFreesOnceAndQuitsEachTime) {
    EXPECT_EQ(Send(WM_CLOSE), 0);
    EXPECT_EQ(appState.surface, nullptr);
    EXPECT_EQ(HeadlessFrees(), 1u);
    EXPECT_EQ(CallsOf(CALL_CLOSE_DISPLAY), 1u);
    EXPECT_FALSE(HeadlessDisplayOpen());
    EXPECT_TRUE(HeadlessQuitPosted());
    EXPECT_EQ(HeadlessQuitCode(), 0);

    // By now the surface is gone. This second ending must free nothing and close nothing, yet
    // still post its own quit.
    EXPECT_EQ(Send(WM_DESTROY), 0);
    EXPECT_EQ(HeadlessFrees(), 1u);
    EXPECT_EQ(CallsOf(CALL_CLOSE_DISPLAY), 1u);
    // Comes last because counting the quits removes them from the queue.
    EXPECT_EQ(QueuedQuits(), 2);
}

TEST_F(WindowProcedureTest, DestroyAloneEndsTheProgramToo) {
    EXPECT_EQ(Send(WM_DESTROY), 0);
    EXPECT_EQ(appState.surface, nullptr);
    EXPECT_EQ(HeadlessFrees(), 1u);
    EXPECT_EQ(QueuedQuits(), 1);
}

TEST_F(WindowProcedureTest, AnExpectedFocusLossOnlyClearsTheFlag) {
    appState.expectFocusLoss = true;
    // Taken after the flag is set, so the snapshot covers only what the message does.
    Snapshot before = Take();

    EXPECT_EQ(Send(WM_KILLFOCUS), 0);

    EXPECT_FALSE(appState.expectFocusLoss);
    ExpectUnchanged(before);

    // The next one is another program's doing.
    EXPECT_EQ(Send(WM_KILLFOCUS), 0);
    // With the flag used up, the same message now suspends the game, so one expected loss excuses
    // one message and no more.
    EXPECT_FALSE(HeadlessDisplayOpen());
    EXPECT_FALSE(HeadlessWindowVisible(window));
}

TEST_F(WindowProcedureTest, FocusLossSuspendsTheGame) {
    uint32_t presents = HeadlessPresentCount();
    size_t callsBefore = HeadlessCalls().size();

    HeadlessFocusLoss();
    HeadlessPump();

    // Exactly two calls, in this order: the display is given up before the window is hidden.
    ASSERT_EQ(HeadlessCalls().size(), callsBefore + 2);
    const RecordedCall& close = HeadlessCalls()[callsBefore];
    const RecordedCall& hide = HeadlessCalls()[callsBefore + 1];
    EXPECT_EQ(close.kind, CALL_CLOSE_DISPLAY);
    ExpectWindowPos(hide, HWND_BOTTOM, {0, 0, 0, 0}, SWP_HIDEWINDOW | SWP_NOSIZE);
    EXPECT_FALSE(HeadlessDisplayOpen());
    EXPECT_FALSE(HeadlessWindowVisible(window));
    // Suspending keeps the surface, which holds the picture the game needs when it is brought
    // back.
    EXPECT_NE(appState.surface, nullptr);
    EXPECT_EQ(HeadlessPresentCount(), presents);
}

TEST_F(WindowProcedureTest, ASecondStartBringsTheGameBackWithItsScreenUnchanged) {
    std::vector<uint8_t> screen = ShownFrame();
    // The first round resumes a suspended game; the second asks again while it is already shown,
    // starting from the state the first one left. Both must make the same calls.
    for (bool suspended : {true, false}) {
        SCOPED_TRACE(suspended ? "suspended" : "shown");
        if (suspended) {
            HeadlessFocusLoss();
            HeadlessPump();
            ASSERT_FALSE(HeadlessWindowVisible(window));
        }
        // Read after the suspension, so its two calls are not counted with those of the resume.
        uint32_t presents = HeadlessPresentCount();
        size_t callsBefore = HeadlessCalls().size();

        // The second start finds this window and hands it the resume request.
        EXPECT_FALSE(StartInstance(&PROGRAM_MODULE, SW_SHOW));
        // Exactly one message may be waiting: the resume request.
        EXPECT_EQ(HeadlessPump(), 1u);

        ASSERT_EQ(HeadlessCalls().size(), callsBefore + 3);
        const RecordedCall& show = HeadlessCalls()[callsBefore];
        const RecordedCall& front = HeadlessCalls()[callsBefore + 1];
        const RecordedCall& open = HeadlessCalls()[callsBefore + 2];
        ExpectWindowPos(show, HWND_TOP, {0, 0, 240, 320}, SWP_SHOWWINDOW | SWP_NOSIZE);
        EXPECT_EQ(front.kind, CALL_SET_FOREGROUND);
        // The handle is passed on with its lowest bit set, so the raw number is compared and not
        // the window.
        EXPECT_EQ(front.rawHandle, reinterpret_cast<uintptr_t>(window) | 1);
        EXPECT_EQ(open.kind, CALL_OPEN_DISPLAY);

        EXPECT_TRUE(HeadlessWindowVisible(window));
        Rect rect = HeadlessWindowRect(window);
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.top, 0);
        EXPECT_EQ(rect.right, 240);
        EXPECT_EQ(rect.bottom, 320);
        EXPECT_TRUE(HeadlessDisplayOpen());
        EXPECT_EQ(HeadlessPresentCount(), presents + 1);
        // The picture is the one from before the first suspension: it was presented again, not
        // composed anew with other contents.
        EXPECT_TRUE(ShownFrame() == screen);
        // The second start runs on the same appState here, so this shows that it did not replace
        // or clear the window already held.
        EXPECT_EQ(appState.mainWindow, window);
    }
}

TEST_F(WindowProcedureTest, AfterTheEndNothingReactsAnyMore) {
    Send(WM_CLOSE);
    // Taken after the close, whose own calls, free and null surface are thereby the state that
    // must last.
    Snapshot before = Take();

    EXPECT_EQ(Send(WM_PAINT), 0);
    EXPECT_EQ(Send(WM_USER), 0);
    // The point (50, 280). If the game still handled the pen, this would add a hit test and change
    // the snapshot.
    EXPECT_EQ(Send(WM_LBUTTONDOWN, 0, 50 | 280 << 16), 0);
    EXPECT_EQ(Send(WM_LBUTTONUP, 0, 50 | 280 << 16), 0);
    EXPECT_EQ(Send(WM_KILLFOCUS), 0);

    ExpectUnchanged(before);
}

// Ctrl+A and Ctrl+Q go through the real message loop and its accelerator table.
void PressAcceleratorsOnce(void* context) {
    auto* idles = static_cast<int*>(context);
    // Presses the keys at the first idle only. The second idle adds nothing, so the device runs
    // dry and the loop can end.
    if (++*idles == 1) {
        HeadlessKey('A', true);
        HeadlessKey('Q', true);
    }
}

TEST_F(ShellTest, CtrlAAndCtrlQChangeNothing) {
    int idles = 0;
    HeadlessSetIdleHandler(PressAcceleratorsOnce, &idles);

    // Once the keys have been handled the device runs dry and the loop ends.
    EXPECT_EQ(WinMain(&PROGRAM_MODULE, nullptr, "", SW_SHOW), 0);

    // One idle before the keys and one after they were handled.
    EXPECT_EQ(idles, 2);
    EXPECT_EQ(HeadlessAcceleratorHits(), 2u);
    // Keys the table did not take are dispatched; the two it took are neither translated into
    // characters nor dispatched.
    bool controlDispatched = false;
    for (const DefaultCall& passed : HeadlessDefaultCalls()) {
        SCOPED_TRACE(passed.message);
        EXPECT_NE(passed.message, WM_COMMAND);
        EXPECT_NE(passed.message, WM_CHAR);
        EXPECT_FALSE(passed.message == WM_KEYDOWN &&
                     (passed.wParam == 'A' || passed.wParam == 'Q'));
        // The Ctrl key itself is not in the table and must arrive here. Without that proof, an
        // empty list would pass the checks above.
        controlDispatched |= passed.message == WM_KEYDOWN && passed.wParam == VK_CONTROL;
    }
    EXPECT_TRUE(controlDispatched);
    ASSERT_NE(appState.surface, nullptr);
    // The loop ended because the device ran dry, not because a key closed the program.
    EXPECT_FALSE(HeadlessQuitPosted());
    EXPECT_TRUE(HeadlessDisplayOpen());
    EXPECT_TRUE(HeadlessWindowVisible(HeadlessMainWindow()));
    EXPECT_EQ(CallsOf(CALL_SET_WINDOW_POS), 0u);
    EXPECT_EQ(CallsOf(CALL_CLOSE_DISPLAY), 0u);
    EXPECT_TRUE(HeadlessPointTests().empty()) << "no pen reached the game";
    EXPECT_EQ(std::memcmp(HeadlessDisplayMemory(), appState.surface->backBuffer, FRAME_BYTES), 0);
}

} // namespace
