// core_without_link_test.cpp: the core and the headless device in a program whose link finds
// nothing; it builds without any socket code, and the program still starts and runs.
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/link/link.h"
#include "platform/platform.h"

namespace {

// Takes one window on the headless device from registration to its quit code, with the window
// procedure counting paints here and an idle handler asking for the close. The count is never
// reset, so the test's expectation of exactly one paint relies on running once in a process.
int paints = 0;

intptr_t CountingProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) {
    if (message == WM_PAINT) {
        ++paints;
        return 0;
    }
    if (message == WM_CLOSE) {
        // The 5 comes back as wParam of the message that makes GetMessage return 0, which shows
        // that the loop ended by this path.
        PostQuitMessage(5);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

void CloseAtIdle(void*) {
    HeadlessCloseButton();
}

TEST(CoreWithoutLink, AStartFindsNoOtherCopyAndTheLoopRuns) {
    HeadlessReset();
    // The same search succeeds once the window exists, so this null is not just a mistyped name.
    EXPECT_EQ(FindWindow("TOVRIN", "Tovrin"), nullptr);
    WindowClass windowClass{};
    windowClass.procedure = CountingProcedure;
    windowClass.className = "TOVRIN";
    ASSERT_NE(RegisterClass(&windowClass), 0);
    WindowHandle window =
        CreateWindowEx(0, "TOVRIN", "Tovrin", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FindWindow("TOVRIN", "Tovrin"), window) << "its own window is found";
    EXPECT_EQ(LinkWaitHandle(), -1);

    HeadlessSetIdleHandler(CloseAtIdle, nullptr);
    Message message{};
    while (GetMessage(&message, nullptr, 0, 0) != 0) {
        DispatchMessage(&message);
    }
    EXPECT_EQ(message.wParam, 5u);
    EXPECT_EQ(paints, 1) << "shown once, painted once";
    // The handler is global to the device and would otherwise stay set for a later test.
    HeadlessSetIdleHandler(nullptr, nullptr);
}

} // namespace
