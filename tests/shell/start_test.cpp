// start_test.cpp: the program's start on the headless device: the first screen, the single-copy
// rule and every way the start can end early.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "tests/shell/reference_screen.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/frames.h"

namespace {

// Starts the program on the headless device and checks what the device recorded: window calls,
// message boxes, allocations, presents and display memory. Tests of the loop or of the exit code
// go through WinMain; the others call StartInstance directly. Recorded calls and appState pile up
// until the next reset, so a test that loops over cases or needs its own configuration calls Fresh
// again before each start. Failing starts come from a table that pairs a device configuration with
// the traces it must leave, and a window with its own procedure plays the copy that is already
// running.
class StartTest : public ShellTest {};

// Compares edges, not sizes: right and bottom are coordinates, so {0, 0, 240, 320} covers the full
// 240 by 320 screen only because it starts at the origin.
bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(StartTest, StartShowsTheComposedScreenFullScreenWithOnePresent) {
    ASSERT_TRUE(StartInstance(&PROGRAM_MODULE, SW_SHOW));

    WindowHandle window = HeadlessMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(appState.mainWindow, window);
    EXPECT_EQ(appState.instance, &PROGRAM_MODULE);
    EXPECT_TRUE(HeadlessWindowVisible(window));
    EXPECT_TRUE(SameRect(HeadlessWindowRect(window), Rect{0, 0, 240, 320}));
    EXPECT_TRUE(HeadlessDisplayOpen());
    EXPECT_EQ(HeadlessPresentCount(), 1u);
    // Must stop the test here, since the last check reads through this pointer.
    ASSERT_NE(appState.surface, nullptr);

    std::vector<uint8_t> expected = ReferenceStartupFrame();
    // The reference is empty when it could not be built, and FramesMatch takes bare pointers
    // without a length, so the size has to be settled before the comparison.
    ASSERT_EQ(expected.size(), FRAME_BYTES);
    std::vector<uint8_t> shown = ShownFrame();
    EXPECT_TRUE(FramesMatch(shown.data(), expected.data(), "startup"));
    // Display memory was just matched against the reference; this ties it to the back buffer too,
    // so later paints present the same picture.
    EXPECT_EQ(std::memcmp(appState.surface->backBuffer, shown.data(), FRAME_BYTES), 0);
}

TEST_F(StartTest, TheWindowIsMadeFullScreenThenGrownToTheTopAndShown) {
    ASSERT_TRUE(StartInstance(&PROGRAM_MODULE, SW_SHOWNORMAL));
    WindowHandle window = appState.mainWindow;

    // One row for each recorded call, in order. Fields a call has no use for are compared as well
    // and must be 0. Rows 26 to 293 belong to the window as created (26 + 268 = 294), and the move
    // then stretches it over all 320.
    struct Expected {
        WindowCallKind kind;
        int32_t x, y, width, height;
        uint32_t flags;
    };
    // The created window lies between the task bar (26 rows) and the menu bar.
    const Expected expected[] = {
        {CALL_CREATE_WINDOW, 0, 26, 240, 268, WS_VISIBLE},
        {CALL_FULL_SCREEN, 0, 0, 0, 0, 42},
        {CALL_MOVE_WINDOW, 0, 0, 240, 320, 0},
        {CALL_SHOW_WINDOW, 0, 0, 0, 0, static_cast<uint32_t>(SW_SHOWNORMAL)},
        {CALL_OPEN_DISPLAY, 0, 0, 0, 0, GX_FULLSCREEN},
    };
    // The display settings calls are left out because this test is about the window alone; how
    // many there are and where they fall does not matter here.
    std::vector<RecordedCall> calls;
    for (const RecordedCall& call : HeadlessCalls()) {
        if (call.kind != CALL_CHANGE_DISPLAY_SETTINGS && call.kind != CALL_ENUM_DISPLAY_SETTINGS) {
            calls.push_back(call);
        }
    }
    // A fatal check, so the index below cannot run past the end of the expected rows.
    ASSERT_EQ(calls.size(), std::size(expected));
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].kind, expected[i].kind);
        EXPECT_EQ(calls[i].window, window);
        EXPECT_EQ(calls[i].x, expected[i].x);
        EXPECT_EQ(calls[i].y, expected[i].y);
        EXPECT_EQ(calls[i].width, expected[i].width);
        EXPECT_EQ(calls[i].height, expected[i].height);
        EXPECT_EQ(calls[i].flags, expected[i].flags);
    }
}

TEST_F(StartTest, BothCountersStartEmpty) {
    ASSERT_TRUE(StartInstance(&PROGRAM_MODULE, SW_SHOW));
    std::vector<uint8_t> expected = ReferenceStartupFrame();
    ASSERT_EQ(expected.size(), FRAME_BYTES);
    std::vector<uint8_t> shown = ShownFrame();
    // The four digit cells of each counter show the empty box, no glyph.
    for (ScreenPlace digits : {LEVEL_DIGITS_PLACE, SCORE_DIGITS_PLACE}) {
        for (int32_t y = digits.y; y < digits.y + 24; ++y) {
            // A row is 240 pixels of 2 bytes, so 480 bytes: a place at (100, 10) starts at 10 *
            // 480 + 100 * 2 = 5000.
            size_t offset = static_cast<size_t>(y * 480 + digits.x * 2);
            // 56 pixels are four cells of 14. Stopping at the first wrong row gives one message
            // instead of up to 24 for each counter.
            ASSERT_EQ(std::memcmp(shown.data() + offset, expected.data() + offset, 56 * 2), 0)
                << "counter at (" << digits.x << ", " << digits.y << "), row " << y;
        }
    }
}

TEST_F(StartTest, TheStartBindsTheBoardSpritesForTheRun) {
    ASSERT_TRUE(StartInstance(&PROGRAM_MODULE, SW_SHOW));
    // Holds a reference to the global sprite, not a copy, and pairs it with the image number it
    // must have been loaded from. Fresh emptied these globals, so whatever they hold now was bound
    // by the start.
    struct Bound {
        const Sprite& sprite;
        uint16_t id;
    };
    const Bound bound[] = {{blockSprite, 137}, {appearFrames, 168},   {removalFrames, 169},
                           {digitSprite, 170}, {obstacleSprite, 171}, {tileSprite, 136}};
    for (const Bound& entry : bound) {
        Sprite fromResource{};
        LoadSprite(&PROGRAM_MODULE, entry.id, &fromResource);
        // Compares addresses, not picture content: loading the same image again must give the same
        // pixels pointer, which shows that the right image is bound.
        EXPECT_EQ(entry.sprite.pixels, fromResource.pixels) << "image " << entry.id;
        EXPECT_EQ(entry.sprite.width, fromResource.width) << "image " << entry.id;
        EXPECT_EQ(entry.sprite.height, fromResource.height) << "image " << entry.id;
    }
}

TEST_F(StartTest, TheWindowClassIsDescribedForTheGame) {
    ASSERT_TRUE(StartInstance(&PROGRAM_MODULE, SW_SHOW));
    ASSERT_EQ(HeadlessRegisteredClasses().size(), 1u);
    const WindowClass& registered = HeadlessRegisteredClasses()[0].description;
    EXPECT_EQ(registered.style, 3u); // redrawn when resized either way
    EXPECT_EQ(registered.procedure, &MainWndProc);
    EXPECT_EQ(registered.classExtraBytes, 0);
    EXPECT_EQ(registered.windowExtraBytes, 0);
    EXPECT_EQ(registered.instance, &PROGRAM_MODULE);
    // Checked apart from the equality below, which would also hold if both sides were null. The
    // background is treated the same way.
    EXPECT_NE(registered.icon, nullptr);
    EXPECT_EQ(registered.icon, LoadIcon(&PROGRAM_MODULE, 101));
    EXPECT_EQ(registered.cursor, nullptr);
    EXPECT_NE(registered.background, nullptr);
    EXPECT_EQ(registered.background, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(registered.menuName, nullptr);
    EXPECT_EQ(HeadlessRegisteredClasses()[0].className, "TOVRIN");
}

// The loop takes messages until the device runs dry; this sees the program at its first idle.
struct IdleView {
    // Counts idles, so the test can tell that the other fields come from a single look and were
    // not overwritten by a later one.
    int calls = 0;
    bool surfaceAlive = false;
    bool displayOpen = false;
    uint32_t presents = 0;
    Rect windowRect{};
};

// Runs inside WinMain, while the loop is still going. It queues nothing, so the device stays dry
// and the loop ends after this one call.
void LookAtIdle(void* context) {
    auto* view = static_cast<IdleView*>(context);
    view->calls++;
    view->surfaceAlive = appState.surface != nullptr;
    view->displayOpen = HeadlessDisplayOpen();
    view->presents = HeadlessPresentCount();
    view->windowRect = HeadlessWindowRect(HeadlessMainWindow());
}

TEST_F(StartTest, WinMainRunsTheLoopAndPaintPresentsAgain) {
    HeadlessConfig config;
    config.captureFrames = true;
    // Frame capture is part of the configuration given at reset, so the device from SetUp, which
    // had the defaults, is replaced.
    Fresh(config);
    IdleView view;
    HeadlessSetIdleHandler(LookAtIdle, &view);

    EXPECT_EQ(WinMain(&PROGRAM_MODULE, nullptr, "", SW_SHOW), 0);

    EXPECT_EQ(view.calls, 1);
    EXPECT_TRUE(view.surfaceAlive);
    EXPECT_TRUE(view.displayOpen);
    EXPECT_TRUE(SameRect(view.windowRect, Rect{0, 0, 240, 320}));
    // The start's present, then the paint of the never-validated window.
    EXPECT_EQ(view.presents, 2u);
    const auto& frames = HeadlessFrames();
    ASSERT_EQ(frames.size(), 2u);
    // The paint must show the same picture again, not a newly composed or changed one.
    EXPECT_TRUE(frames[0] == frames[1]);
}

TEST_F(StartTest, RunsStartedAtDifferentMomentsDrawDifferentNumbers) {
    // Plays a whole new process for each call: reset, let the clock run to the given moment,
    // start, then draw.
    auto drawsStartedAt = [this](uint32_t clock) {
        Fresh(HeadlessConfig{});
        Sleep(clock); // the virtual clock moves on
        // Not a fatal check, because those return without a value and this lambda has to return
        // its draws.
        EXPECT_TRUE(StartInstance(&PROGRAM_MODULE, SW_SHOW));
        std::vector<int32_t> draws;
        // Eight draws are compared as a sequence, since a single draw could be equal for two
        // different seeds by chance.
        for (int i = 0; i < 8; ++i) {
            draws.push_back(RandomDraw());
        }
        return draws;
    };
    std::vector<int32_t> early = drawsStartedAt(1000);
    std::vector<int32_t> late = drawsStartedAt(7777);
    std::vector<int32_t> earlyAgain = drawsStartedAt(1000);
    EXPECT_NE(early, late);
    // The same starting moment must repeat the sequence, so the numbers depend on the clock and on
    // nothing left over from the runs in between. This also needs Fresh to put the clock back.
    EXPECT_EQ(early, earlyAgain);
}

// How a start that does not reach the loop must have ended.
struct EarlyEnd {
    const char* name;
    void (*configure)(HeadlessConfig& config);
    std::vector<std::string> messages; // each captioned "Error", in order
    // Also false where creation was tried and refused: a failed creation is expected to leave no
    // recorded call.
    bool windowCreated;
    bool windowMoved;
    // Stands for three things at once: one counted allocation, a surface still held after WinMain
    // returns, and display settings having been looked at. The next Fresh or TearDown frees that
    // surface.
    bool surfaceAllocated;
};

const char* const COLOUR_DEPTH = "The display not less than 65536 colours is required.";
const char* const COLOUR_CODING = "The given coding of colour is not supported by the program.";
const char* const DIMENSION = "The given screen dimension is not supported by the program.";

// The rows follow the order of the start, so the three flags turn true from left to right: a
// failure at full screen leaves a created window, a lack of memory a moved one as well. The last
// row breaks two display rules together and expects both messages, format first, so the first
// finding must not cut the second check short.
const EarlyEnd EARLY_ENDS[] = {
    {"class registration fails",
     [](HeadlessConfig& c) { c.failRegisterClass = true; },
     {},
     false,
     false,
     false},
    {"window creation fails",
     [](HeadlessConfig& c) { c.failCreateWindow = true; },
     {},
     false,
     false,
     false},
    {"full screen fails",
     [](HeadlessConfig& c) { c.failFullScreen = true; },
     {"Could not modify the window."},
     true,
     false,
     false},
    {"no memory for the surface",
     [](HeadlessConfig& c) { c.failAllocation = true; },
     {"Not enough memory to start the game."},
     true,
     true,
     false},
    {"8 bits per pixel",
     [](HeadlessConfig& c) { c.display.bitsPerPixel = 8; },
     {COLOUR_DEPTH},
     true,
     true,
     true},
    {"888 format only",
     [](HeadlessConfig& c) { c.display.format = kfDirect888; },
     {COLOUR_CODING},
     true,
     true,
     true},
    {"no known format",
     [](HeadlessConfig& c) { c.display.format = 0; },
     {COLOUR_CODING},
     true,
     true,
     true},
    {"landscape display",
     [](HeadlessConfig& c) {
         // The same number of pixels as 240 by 320, so this row fails a check that looks only at
         // the area.
         c.display.width = 320;
         c.display.height = 240;
     },
     {DIMENSION},
     true,
     true,
     true},
    {"wrong format and size",
     [](HeadlessConfig& c) {
         c.display.format = kfDirect888;
         c.display.width = 480;
         c.display.height = 640;
     },
     {COLOUR_CODING, DIMENSION},
     true,
     true,
     true},
};

TEST_F(StartTest, EachFailedStartEndsWithCodeZeroBeforeTheDisplayIsTaken) {
    for (const EarlyEnd& end : EARLY_ENDS) {
        SCOPED_TRACE(end.name);
        HeadlessConfig config;
        end.configure(config);
        // Frees the surface the previous row may have left and clears its recorded calls, so the
        // counts below belong to this row alone.
        Fresh(config);

        EXPECT_EQ(WinMain(&PROGRAM_MODULE, nullptr, "", SW_SHOW), 0);

        std::vector<std::string> texts;
        for (const RecordedMessageBox& box : HeadlessMessageBoxes()) {
            texts.push_back(box.text);
            EXPECT_EQ(box.caption, "Error");
            EXPECT_EQ(box.flags, MB_OK);
        }
        // Compares number, order and wording at once; an empty list means the start must end
        // without a word.
        EXPECT_EQ(texts, end.messages);
        EXPECT_EQ(CallsOf(CALL_CREATE_WINDOW), end.windowCreated ? 1u : 0u);
        EXPECT_EQ(CallsOf(CALL_MOVE_WINDOW), end.windowMoved ? 1u : 0u);
        EXPECT_EQ(HeadlessAllocations(), end.surfaceAllocated ? 1u : 0u);
        EXPECT_EQ(appState.surface != nullptr, end.surfaceAllocated);
        // Without a surface the display settings are not even looked at.
        EXPECT_EQ(CallsOf(CALL_CHANGE_DISPLAY_SETTINGS) > 0, end.surfaceAllocated);
        EXPECT_EQ(CallsOf(CALL_OPEN_DISPLAY), 0u);
        EXPECT_FALSE(HeadlessDisplayOpen());
        EXPECT_EQ(HeadlessPresentCount(), 0u);
        // Nothing was composed: the board sprites are bound first thing.
        EXPECT_EQ(blockSprite.pixels, nullptr);
    }
}

// A window of the test's own standing in for a running copy.
std::vector<Message> foreignMessages;

// Keeps each message it is given and answers 0 without the default procedure, so what reached the
// window can be counted afterwards.
intptr_t ForeignWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) {
    foreignMessages.push_back(Message{window, message, wParam, lParam, 0});
    return 0;
}

WindowHandle MakeForeignWindow(const char* className, const char* title) {
    WindowClass windowClass{};
    windowClass.procedure = ForeignWindowProc;
    windowClass.className = className;
    // This window goes through the same device as the program's own, so its class stays registered
    // and its creation is among the recorded calls. The counts in the tests below allow for that.
    EXPECT_NE(RegisterClass(&windowClass), 0);
    WindowHandle window =
        CreateWindowEx(0, className, title, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(window, nullptr);
    // Drops whatever creating the window delivered, leaving only what the program sends later.
    foreignMessages.clear();
    return window;
}

// Counts the WM_USER messages for one window and checks that both parameters are 0. Other messages
// are passed over.
uint32_t ResumeRequests(WindowHandle window) {
    uint32_t count = 0;
    for (const Message& message : foreignMessages) {
        if (message.window == window && message.message == WM_USER) {
            EXPECT_EQ(message.wParam, 0u);
            EXPECT_EQ(message.lParam, 0);
            count++;
        }
    }
    return count;
}

TEST_F(StartTest, ARunningCopyIsAskedToComeForwardAndThisOneEnds) {
    WindowHandle running = MakeForeignWindow("TOVRIN", "Tovrin");

    EXPECT_EQ(WinMain(&PROGRAM_MODULE, nullptr, "", SW_SHOW), 0);
    HeadlessPump();

    EXPECT_EQ(ResumeRequests(running), 1u);
    EXPECT_EQ(CallsOf(CALL_CREATE_WINDOW), 1u); // the stand-in's own
    EXPECT_EQ(CallsOf(CALL_FULL_SCREEN), 0u);
    EXPECT_EQ(HeadlessAllocations(), 0u);
    EXPECT_TRUE(HeadlessMessageBoxes().empty());
}

TEST_F(StartTest, OnlyAnExactClassAndTitleIsTakenForARunningCopy) {
    struct NearMiss {
        const char* className;
        const char* title;
    };
    // Each row is off in one respect only: a longer title, a title in other case, a longer class
    // name, a class name in other case.
    const NearMiss nearMisses[] = {
        {"TOVRIN", "Tovrin 2"}, {"TOVRIN", "tovrin"}, {"TOVRIN2", "Tovrin"}, {"tovrin", "Tovrin"}};
    for (const NearMiss& miss : nearMisses) {
        SCOPED_TRACE(std::string(miss.className) + " / " + miss.title);
        Fresh(HeadlessConfig{});
        WindowHandle other = MakeForeignWindow(miss.className, miss.title);

        bool started = StartInstance(&PROGRAM_MODULE, SW_SHOW);
        HeadlessPump();

        EXPECT_EQ(ResumeRequests(other), 0u);
        // A foreign window of the game's own class keeps the class from being registered again.
        bool classTaken = std::string(miss.className) == "TOVRIN";
        EXPECT_EQ(started, !classTaken);
        EXPECT_EQ(CallsOf(CALL_CREATE_WINDOW), classTaken ? 1u : 2u);
    }
}

} // namespace
