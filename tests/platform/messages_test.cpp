// messages_test.cpp: the message queue, paint delivery, the idle script and accelerators.
#include <ostream>
#include <vector>

#include "platform/device.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/platform/platform_fixture.h"

using fixture::LoggedMessages;
using fixture::MakeMainWindow;
using fixture::PlatformTest;

namespace {

// The game's loop: accelerators first, then translate and dispatch. Returns the quit code.
int32_t RunLoop(AcceleratorHandle table) {
    // Ends when GetMessage gives 0, either at a quit message or, in these headless runs, when
    // neither the queue nor the idle handler has anything more. The last message's wParam is the
    // result: 3 after PostQuitMessage(3), and 0 is expected when the input simply ran dry.
    Message message{};
    while (GetMessage(&message, nullptr, 0, 0) != 0) {
        // A non-zero result means the key has already become a command. Translating and
        // dispatching it as well would hand the window the same key a second time.
        if (TranslateAccelerator(message.window, table, &message) == 0) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    return static_cast<int32_t>(message.wParam);
}

using MessageLoopTest = PlatformTest;

TEST_F(MessageLoopTest, PostedMessagesComeInOrderAndQuitEndsTheLoop) {
    WindowHandle window = MakeMainWindow();
    ASSERT_NE(window, nullptr);
    PostMessage(window, WM_USER, 1, 2);
    PostMessage(window, WM_LBUTTONDOWN, 0, 3);
    PostQuitMessage(7);
    PostMessage(window, WM_USER, 9, 9); // after the quit: never taken

    Message message{};
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.window, window);
    EXPECT_EQ(message.message, WM_USER);
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_EQ(message.lParam, 2);
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.message, WM_LBUTTONDOWN);
    // The quit message makes GetMessage return 0 but still fills in the message, which is how a
    // loop gets at the exit code in wParam.
    EXPECT_EQ(GetMessage(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_TRUE(HeadlessQuitPosted());
    EXPECT_EQ(HeadlessQuitCode(), 7);
}

// The paint is due from the moment the window is shown, before anything is posted, yet it is taken
// fourth: a posted message and both halves of the tap go ahead of it.
TEST_F(MessageLoopTest, PaintComesOnlyWhenTheQueueIsEmpty) {
    WindowHandle window = MakeMainWindow();
    PostMessage(window, WM_USER, 0, 0);
    HeadlessTap(10, 20);

    Message message{};
    std::vector<uint32_t> taken;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
        taken.push_back(message.message);
    }
    EXPECT_EQ(taken, (std::vector<uint32_t>{WM_USER, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_PAINT}));
    EXPECT_EQ(message.window, window);
}

// The two numbers are equal in every case because the script's sleep is all that moves the time:
// 40 ms slept before a message puts its paint 40 ms after the previous one.
struct PacingCase {
    uint32_t handlerSleep; // what each scripted message costs before it is posted
    uint32_t paintGap;     // the time between two paints that follows
};

// The paint follows each message at once and waits for nothing; without a message there is no
// paint, however much time passes.

void PrintTo(const PacingCase& c, std::ostream* out) {
    *out << "sleep " << c.handlerSleep;
}

// Shared between the test and the idle handler through the context pointer, so it must outlive the
// loop.
struct PacingScript {
    int left;
    uint32_t sleep;
};

void PostAfterSleeping(void* context) {
    PacingScript* script = static_cast<PacingScript*>(context);
    // Starting from 3, the first three idle calls each post one message. The fourth finds 0 and
    // posts nothing, which is what ends RunLoop.
    if (script->left-- > 0) {
        // The sleep comes before the post, so the message and the paint behind it both carry the
        // later time.
        Sleep(script->sleep);
        PostMessage(HeadlessMainWindow(), WM_USER, 0, 0);
    }
}

class PaintPacingTest : public PlatformTest, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(PaintPacingTest, OnePaintFollowsEachMessageWithoutWaiting) {
    MakeMainWindow();
    PacingScript script{3, GetParam().handlerSleep};
    HeadlessSetIdleHandler(PostAfterSleeping, &script);
    RunLoop(nullptr);
    std::vector<uint32_t> paintTimes;
    // The first paint has no message before it and is compared with this 0: it must come at the
    // very start of the clock.
    uint32_t lastMessageTime = 0;
    for (const fixture::Received& received : fixture::Log()) {
        if (received.message == WM_PAINT) {
            paintTimes.push_back(received.time);
            EXPECT_EQ(received.time, lastMessageTime) << "the paint waited";
        } else {
            lastMessageTime = received.time;
        }
    }
    // Four paints for three messages: the extra one at the front belongs to the window being
    // shown.
    EXPECT_EQ(LoggedMessages(), (std::vector<uint32_t>{WM_PAINT, WM_USER, WM_PAINT, WM_USER,
                                                       WM_PAINT, WM_USER, WM_PAINT}));
    ASSERT_EQ(paintTimes.size(), 4u);
    for (size_t i = 1; i < paintTimes.size(); ++i) {
        EXPECT_EQ(paintTimes[i] - paintTimes[i - 1], GetParam().paintGap) << "paint " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Sleeps, PaintPacingTest,
                         ::testing::Values(PacingCase{0, 0}, PacingCase{5, 5}, PacingCase{40, 40}));

// The close button and the focus loss travel with the posted messages, in the order they were
// made, while pen and keys wait behind them. No paint is expected in the log, although the shown
// window is due one: the pump does not deliver it.
TEST_F(MessageLoopTest, PostedMessagesOvertakeQueuedInput) {
    WindowHandle window = MakeMainWindow();
    HeadlessTap(10, 20);
    HeadlessKey('B', false);
    HeadlessCloseButton();
    PostMessage(window, WM_USER, 1, 0);
    HeadlessFocusLoss();
    HeadlessPump();
    // The character stays with its key, behind the posted messages.
    EXPECT_EQ(LoggedMessages(),
              (std::vector<uint32_t>{WM_CLOSE, WM_USER, WM_KILLFOCUS, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                     WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
}

// What each kind of host input becomes in the queue.
TEST_F(MessageLoopTest, HostInputBecomesTheHandheldsMessages) {
    // For the pen, a and b are x and y; for a key down, a is the key and b tells whether it
    // repeats.
    struct Case {
        DeviceInput input;
        int32_t a, b;
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    // A pen position packs x into the low word and y into the high one, so 120, 240 gives
    // 0x00F00078. For keys the low word is the repeat count 1, bit 30 says the key was down
    // before, and bit 31 marks a release, hence 0xC0000001 for a key up.
    const Case cases[] = {
        {INPUT_PEN_DOWN, 120, 240, WM_LBUTTONDOWN, 1, 120 | 240 << 16},
        {INPUT_PEN_UP, 239, 319, WM_LBUTTONUP, 0, 239 | 319 << 16},
        {INPUT_KEY_DOWN, 'Q', 0, WM_KEYDOWN, 'Q', 0x00000001},
        {INPUT_KEY_DOWN, 'Q', 1, WM_KEYDOWN, 'Q', 0x40000001}, // a repeat: it was down before
        {INPUT_KEY_UP, 'Q', 0, WM_KEYUP, 'Q', static_cast<intptr_t>(0xC0000001u)},
        {INPUT_RESUME, 0, 0, WM_USER, 0, 0},
        {INPUT_CLOSE, 0, 0, WM_CLOSE, 0, 0},
        {INPUT_FOCUS_LOST, 0, 0, WM_KILLFOCUS, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Only one message is taken per case, so the reset keeps leftovers, such as the paint
        // still due, out of the next one.
        HeadlessReset();
        WindowHandle window = MakeMainWindow();
        CoreInput(c.input, c.a, c.b);
        Message message{};
        ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
        EXPECT_EQ(message.window, window);
        EXPECT_EQ(message.message, c.message);
        EXPECT_EQ(message.wParam, c.wParam);
        EXPECT_EQ(message.lParam, c.lParam);
    }
}

struct RedrawScript {
    int idles = 0;
};

// First the host loses the picture; then nothing more comes.
void RedrawOnce(void* context) {
    // Only the first idle call asks for a redraw. The second adds nothing, so two calls are
    // expected in all.
    if (static_cast<RedrawScript*>(context)->idles++ == 0) {
        HeadlessRedraw();
    }
}

TEST_F(MessageLoopTest, APaintIsDueOnlyAfterAMessageTheWindowShownOrARedraw) {
    MakeMainWindow();
    RedrawScript script;
    HeadlessSetIdleHandler(RedrawOnce, &script);
    EXPECT_EQ(RunLoop(nullptr), 0);
    // Shown: one paint. Idle: the redraw, one paint. Idle again: silence ends the loop.
    EXPECT_EQ(LoggedMessages(), (std::vector<uint32_t>{WM_PAINT, WM_PAINT}));
    EXPECT_EQ(script.idles, 2);
    EXPECT_EQ(HeadlessClock(), 0u) << "no time passes for a paint";
}

TEST_F(MessageLoopTest, AHiddenWindowHasNoFocusToLose) {
    WindowHandle window = MakeMainWindow();
    ShowWindow(window, SW_HIDE);
    HeadlessPump();
    // Drops whatever showing and hiding delivered, so that the final check sees only what the
    // focus losses cause.
    fixture::Log().clear();
    HeadlessFocusLoss();
    EXPECT_EQ(HeadlessPump(), 0u);
    // Showing the window gives it the focus back. Of the two losses that follow, only the first
    // has a focus to take, so one WM_KILLFOCUS is expected.
    ShowWindow(window, SW_SHOW);
    HeadlessFocusLoss();
    HeadlessFocusLoss();
    HeadlessPump();
    EXPECT_EQ(LoggedMessages(), (std::vector<uint32_t>{WM_KILLFOCUS}));
}

// Hiding must also cancel the paint that became due when the window was made. Other messages may
// reach the log, so only WM_PAINT is ruled out.
TEST_F(MessageLoopTest, HiddenWindowGetsNoPaintAndAnEmptyScriptEndsTheLoop) {
    WindowHandle window = MakeMainWindow();
    ShowWindow(window, SW_HIDE);
    EXPECT_EQ(RunLoop(nullptr), 0);
    for (uint32_t message : LoggedMessages()) {
        EXPECT_NE(message, WM_PAINT);
    }
}

struct Script {
    int calls = 0;
};

void TapOnce(void* context) {
    Script* script = static_cast<Script*>(context);
    if (script->calls++ == 0) {
        HeadlessTap(120, 240);
    }
}

TEST_F(MessageLoopTest, IdleHandlerRunsAfterEachPaintUntilItInjectsNothing) {
    MakeMainWindow();
    Script script;
    HeadlessSetIdleHandler(TapOnce, &script);
    EXPECT_EQ(RunLoop(nullptr), 0);
    // The first call follows the opening paint and injects the tap; the second follows the tap's
    // paint, injects nothing and lets the loop end. Down and up share one paint, as both are
    // queued before it is due.
    EXPECT_EQ(script.calls, 2);
    EXPECT_EQ(LoggedMessages(),
              (std::vector<uint32_t>{WM_PAINT, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_PAINT}));
    const fixture::Received& down = fixture::Log()[2];
    EXPECT_EQ(down.lParam & 0xFFFF, 120);
    EXPECT_EQ(down.lParam >> 16 & 0xFFFF, 240);
}

TEST_F(MessageLoopTest, FilteredLoopsTakeTheirOwnMessagesAndEndOnAnEmptyQueue) {
    MakeMainWindow();
    fixture::RegisterTestClass("OTHER");
    WindowHandle other = CreateWindowEx(0, "OTHER", "o", 0, 0, 0, 10, 10, nullptr, nullptr,
                                        &fixture::MODULE, nullptr);
    Message message{};
    // With nothing that fits the filter, GetMessage returns 0 instead of blocking. The main
    // window's due paint does not count, being for another window here and outside the message
    // range in the next call.
    EXPECT_EQ(GetMessage(&message, other, 0, 0), 0);
    EXPECT_EQ(GetMessage(&message, nullptr, WM_USER, WM_USER), 0);

    // A filter takes only its own messages, but the quit message always.
    PostMessage(HeadlessMainWindow(), WM_USER, 0, 0);
    PostMessage(other, WM_USER + 1, 0, 0);
    PostQuitMessage(4);
    // The main window's message was posted earlier, but the filter passes over it and leaves it
    // queued.
    ASSERT_EQ(GetMessage(&message, other, 0, 0), 1);
    EXPECT_EQ(message.message, WM_USER + 1);
    EXPECT_EQ(GetMessage(&message, other, 0, 0), 0);
    EXPECT_EQ(message.wParam, 4u);
    // Taking the quit does not empty the queue: the message passed over before is still there for
    // an unfiltered call.
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.message, WM_USER);
}

void PostQuitFromIdle(void*) {
    PostQuitMessage(3);
}

TEST_F(MessageLoopTest, QuitPostedFromTheScriptGivesItsCode) {
    MakeMainWindow();
    // The handler queues no input, only the quit, and the GetMessage call that ran it must still
    // pick that up instead of reporting an empty queue.
    HeadlessSetIdleHandler(PostQuitFromIdle, nullptr);
    EXPECT_EQ(RunLoop(nullptr), 3);
}

TEST_F(MessageLoopTest, PostingToAnUnknownWindowFails) {
    MakeMainWindow();
    int local = 0;
    // The address of a local is a non-null handle that belongs to no window. The post must return
    // 0 and leave nothing behind for the pump to deliver.
    EXPECT_EQ(PostMessage(reinterpret_cast<WindowHandle>(&local), WM_USER, 0, 0), 0);
    EXPECT_EQ(HeadlessPump(), 0u);
}

TEST_F(MessageLoopTest, HidingTheShownWindowLosesItsFocusOnce) {
    WindowHandle window = MakeMainWindow();
    // SWP_NOSIZE makes the zero width and height be ignored. The second, identical call hides a
    // window that is already hidden and must not report another focus loss.
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE);
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE);
    HeadlessPump();
    EXPECT_EQ(LoggedMessages(), (std::vector<uint32_t>{WM_KILLFOCUS}));

    // Focus taken by another program first: the hide that follows loses nothing more.
    SetWindowPos(window, HWND_TOP, 0, 0, 240, 320, SWP_SHOWWINDOW | SWP_NOSIZE);
    fixture::Log().clear();
    // Here the focus goes first and the window is hidden afterwards, so the single WM_KILLFOCUS
    // comes from this call.
    HeadlessFocusLoss();
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE);
    HeadlessPump();
    EXPECT_EQ(LoggedMessages(), (std::vector<uint32_t>{WM_KILLFOCUS}));
}

struct AcceleratorCase {
    uint32_t key;
    bool control;
    uint32_t command; // 0: no command
};

void PrintTo(const AcceleratorCase& c, std::ostream* out) {
    *out << (c.control ? "Ctrl+" : "") << static_cast<char>(c.key);
}

class AcceleratorTest : public PlatformTest,
                        public ::testing::WithParamInterface<AcceleratorCase> {};

TEST_P(AcceleratorTest, KeyGivesTheTableCommandOnlyWithItsModifier) {
    const AcceleratorCase& c = GetParam();
    MakeMainWindow();
    AcceleratorHandle table = LoadAccelerators(&fixture::MODULE, fixture::ACCELERATORS_ID);
    ASSERT_NE(table, nullptr);
    HeadlessKey(c.key, c.control);
    // A posted quit would overtake the keys; the loop ends when the input has run out.
    RunLoop(table);
    // The log also holds paints and key messages, so the commands are picked out. Comparing the
    // whole list also proves that the key's press and release together give one command, not two.
    std::vector<uintptr_t> commands;
    for (const fixture::Received& received : fixture::Log()) {
        if (received.message == WM_COMMAND) {
            commands.push_back(received.wParam);
        }
    }
    if (c.command == 0) {
        EXPECT_TRUE(commands.empty());
    } else {
        EXPECT_EQ(commands, (std::vector<uintptr_t>{c.command}));
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, AcceleratorTest,
                         ::testing::Values(AcceleratorCase{'A', true, fixture::COMMAND_ABOUT},
                                           AcceleratorCase{'Q', true, fixture::COMMAND_QUIT},
                                           AcceleratorCase{'A', false, 0},
                                           AcceleratorCase{'Q', false, 0},
                                           AcceleratorCase{'B', true, 0}));

TEST_F(MessageLoopTest, PumpTranslatesWithTheLoadedTableAndQueuesCharacters) {
    MakeMainWindow();
    // The handle is not kept: loading the table is enough for HeadlessPump to use it, unlike
    // RunLoop, which is handed one.
    LoadAccelerators(&fixture::MODULE, fixture::ACCELERATORS_ID);
    HeadlessKey('Q', true);
    HeadlessKey('B', false);
    HeadlessPump();
    std::vector<fixture::Received> interesting;
    for (const fixture::Received& received : fixture::Log()) {
        if (received.message == WM_COMMAND || received.message == WM_CHAR) {
            interesting.push_back(received);
        }
    }
    // Ctrl+Q must yield its command and no character, and B its character and no command. The
    // character is a lower-case b, since no shift is held.
    ASSERT_EQ(interesting.size(), 2u);
    EXPECT_EQ(interesting[0].message, WM_COMMAND);
    EXPECT_EQ(interesting[0].wParam, fixture::COMMAND_QUIT);
    EXPECT_EQ(interesting[1].message, WM_CHAR);
    EXPECT_EQ(interesting[1].wParam, static_cast<uintptr_t>('b'));
    // The character came straight after its key down, before the key up.
    std::vector<uint32_t> order = LoggedMessages();
    // B was the last key injected, so its three messages close the log.
    std::vector<uint32_t> tail(order.end() - 3, order.end());
    EXPECT_EQ(tail, (std::vector<uint32_t>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
}

TEST_F(MessageLoopTest, PumpStopsAtQuit) {
    WindowHandle window = MakeMainWindow();
    PostMessage(window, WM_USER, 0, 0);
    PostQuitMessage(0);
    PostMessage(window, WM_USER, 0, 0);
    // The count covers delivered messages only: the first WM_USER is counted, the quit is not.
    EXPECT_EQ(HeadlessPump(), 1u);
    EXPECT_TRUE(HeadlessQuitPosted());
    // The message posted behind the quit was held back, not dropped, and a second pump delivers
    // it.
    EXPECT_EQ(HeadlessPump(), 1u);
}

} // namespace
