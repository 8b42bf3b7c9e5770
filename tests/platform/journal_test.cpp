// journal_test.cpp: the journal's bytes, what a recording writes down at the queue's exit, and
// what a replay hands the program instead of its queue.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/headless.h"
#include "platform/journal.h"
#include "platform/platform.h"
#include "tests/platform/platform_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The sink is a plain function with a context pointer, so the context here is the byte vector
// itself and must outlive the recording. It only appends: bytes once handed over cannot be
// altered, so a journal has to be written front to back.
void AppendTo(void* context, const uint8_t* bytes, size_t size) {
    static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes, bytes + size);
}

// The frame a pen-down at x leaves: every byte x.
Bytes FrameOf(uint8_t value) {
    // Pairs with the memset in DrawingProcedure, so the hash of FrameOf(10) is the hash a pen-down
    // at x 10 must leave. This holds for x up to 255, as one byte carries it.
    return Bytes(DEVICE_FRAME_BYTES, value);
}

// What the window procedure was called with, kept so that a replay can be compared with its
// recording message by message.
struct Taken {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// A window procedure has no context of its own to write to, so the list is static. It outlives
// each test and has to be cleared before a session whose messages are compared. Take a copy before
// Replay, which empties it.
std::vector<Taken>& Handled() {
    static std::vector<Taken> handled;
    return handled;
}

// A window that draws on a pen-down, pausing as the game does, and whose pen-down at x 0 asks
// for the generator to be seeded again with the y.
intptr_t DrawingProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                          intptr_t lParam) {
    // WM_CREATE comes from CreateWindowEx and not through the queue, so the journal has no record
    // of it. Leaving it out keeps this list in step with the journal's messages.
    if (message != WM_CREATE) {
        Handled().push_back(Taken{message, wParam, lParam});
    }
    if (message == WM_LBUTTONDOWN) {
        // The point is packed with x in the low 16 bits and y in the high ones: a tap at (10, 300)
        // arrives as 10 | 300 << 16 = 19660810, and the mask gives back 10.
        const uint32_t x = static_cast<uint32_t>(lParam) & 0xFFFF;
        if (x == 0) {
            // Returns before any drawing or pause, so a tap at x 0 changes the generator and
            // leaves the frame as it was.
            SeedRandom(static_cast<uint32_t>(lParam) >> 16);
            return 0;
        }
        // One pause before the drawing and one after it give the session sleeps to compare: a
        // paced replay must repeat them, a fast one must drop them.
        Sleep(20);
        auto* memory = static_cast<uint8_t*>(GXBeginDraw());
        std::memset(memory, static_cast<int>(x), DEVICE_FRAME_BYTES);
        GXEndDraw();
        Sleep(4);
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// The class is registered before CreateWindowEx looks it up by name, and the display is opened
// before any message is dispatched, because a pen-down draws through GXBeginDraw.
WindowHandle StartWindow() {
    WindowClass windowClass{};
    windowClass.procedure = DrawingProcedure;
    windowClass.className = "TOVRIN";
    RegisterClass(&windowClass);
    WindowHandle window =
        CreateWindowEx(0, "TOVRIN", "Tovrin", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, &fixture::MODULE, nullptr);
    GXOpenDisplay(window, GX_FULLSCREEN);
    return window;
}

// The game's loop, until the quit or the end of input.
uint32_t RunLoop() {
    // Counts the messages dispatched. The quit makes GetMessage return 0 and is not among them.
    // TranslateMessage has to come before the dispatch, as it is what turns a key press into the
    // WM_CHAR that follows it.
    uint32_t count = 0;
    Message message{};
    while (GetMessage(&message, nullptr, 0, 0) != 0) {
        TranslateMessage(&message);
        DispatchMessage(&message);
        count++;
    }
    return count;
}

// The player's input of the recorded session.
void PlayerInput() {
    // The two taps draw different frames, 10s and then 200s, and the key between them draws
    // nothing, so the records show both a frame that changes and one that stays. Neither tap is at
    // x 0, which would reseed.
    HeadlessTap(10, 300);
    HeadlessKey('B', false);
    HeadlessTap(200, 5);
}

class JournalTest : public ::testing::Test {
  protected:
    // The device and the static list both carry over from the test before, so each test starts by
    // emptying them.
    void SetUp() override {
        HeadlessReset();
        Handled().clear();
    }

    // A session recorded from its start: the window, a seed, the program's own post and the
    // player's input.
    Bytes Record() {
        Bytes bytes;
        // Recording starts before the window and the seed, so that the seed counts as the start's
        // own and goes into the header. EXPECT is used because gtest's ASSERT macros need a
        // function that returns void.
        EXPECT_TRUE(JournalStartRecording(JournalSink{AppendTo, &bytes}));
        WindowHandle window = StartWindow();
        SeedRandom(77);
        // The negative lParam checks that the sign survives the journal.
        PostMessage(window, WM_USER + 5, 3, -4);
        PlayerInput();
        RunLoop();
        // The sink holds the address of the local vector, so the recording has to be over before
        // the function returns.
        EXPECT_FALSE(JournalRecording()) << "the quit ends the recording";
        return bytes;
    }

    // A fresh device replaying `bytes`: the same program, with input of its own that must not
    // be taken.
    void Replay(const Bytes& bytes, bool fast) {
        // Resets the device first, which also ends what the last session left behind: its queue,
        // sleeps and upload count start again.
        HeadlessReset();
        Handled().clear();
        std::string line;
        // A failed ASSERT leaves only this helper, not the test that called it, so callers still
        // check JournalReplayResult themselves.
        ASSERT_TRUE(JournalStartReplay(bytes.data(), bytes.size(),
                                       JournalReplayOptions{fast, false, nullptr, nullptr}, &line))
            << line;
        WindowHandle window = StartWindow();
        // Seed 5, the post of WM_USER + 6 and the tap at (33, 44) all differ from the recorded
        // session. If any of them got through, the messages or frames would no longer match.
        SeedRandom(5);
        PostMessage(window, WM_USER + 6, 0, 0);
        HeadlessTap(33, 44);
        RunLoop();
        JournalEndReplay();
    }
};

TEST_F(JournalTest, ARecordingHoldsTheSeedAndEveryMessageTakenWithTheFrameEachLeft) {
    const Bytes bytes = Record();
    Journal journal;
    std::string line;
    ASSERT_TRUE(JournalRead(bytes.data(), bytes.size(), &journal, &line)) << line;
    EXPECT_EQ(journal.seed, 77u);
    EXPECT_TRUE(journal.seededAtStart);

    // The three frames the session passes through: zeros before any drawing, 10s after the first
    // pen-down, 200s after the second.
    const uint32_t blank = JournalFrameHash(FrameOf(0).data());
    const uint32_t ten = JournalFrameHash(FrameOf(10).data());
    const uint32_t last = JournalFrameHash(FrameOf(200).data());
    struct Expected {
        JournalKind kind;
        // The session's one window is number 1. The quit and the end belong to no window and have
        // 0.
        uint32_t window;
        uint32_t message;
        uint64_t wParam;
        // Sixty-four signed bits keep both kinds of value apart: the posted -4 stays -4, while the
        // key-up's 0xC0000001 is the positive 3221225473.
        int64_t lParam;
        // The hash is taken before the message is handled. The pen-down at 10 therefore carries
        // the blank frame, and the 10s it draws first show in the pen-up's record.
        uint32_t frame;
    };
    // Posted before input, each key's character right after it, the paint once all is taken;
    // the frame of each record is the one the message before it left.
    const Expected expected[] = {
        {JOURNAL_MESSAGE, 1, WM_USER + 5, 3, -4, blank},
        {JOURNAL_MESSAGE, 1, WM_LBUTTONDOWN, 1, 10 | 300 << 16, blank},
        {JOURNAL_MESSAGE, 1, WM_LBUTTONUP, 0, 10 | 300 << 16, ten},
        {JOURNAL_MESSAGE, 1, WM_KEYDOWN, 'B', 1, ten},
        {JOURNAL_MESSAGE, 1, WM_CHAR, 'b', 1, ten},
        {JOURNAL_MESSAGE, 1, WM_KEYUP, 'B', 0xC0000001, ten},
        {JOURNAL_MESSAGE, 1, WM_LBUTTONDOWN, 1, 200 | 5 << 16, ten},
        {JOURNAL_MESSAGE, 1, WM_LBUTTONUP, 0, 200 | 5 << 16, last},
        {JOURNAL_MESSAGE, 1, WM_PAINT, 0, 0, last},
        {JOURNAL_MESSAGE, 0, WM_QUIT, 0, 0, last},
        {JOURNAL_END, 0, 0, 0, 0, last},
    };
    // Must stop the test on a mismatch, as the loop indexes both lists by the same number.
    ASSERT_EQ(journal.records.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const JournalRecord& record = journal.records[i];
        // Counted from 1, as the journal's own lines count records and messages.
        SCOPED_TRACE("record " + std::to_string(i + 1));
        EXPECT_EQ(record.kind, expected[i].kind);
        EXPECT_EQ(record.window, expected[i].window);
        EXPECT_EQ(record.message, expected[i].message);
        EXPECT_EQ(record.wParam, expected[i].wParam);
        EXPECT_EQ(record.lParam, expected[i].lParam);
        EXPECT_EQ(record.frame, expected[i].frame);
    }
}

TEST_F(JournalTest, EachMessageReachesTheSinkAsItIsTakenSoACrashKeepsIt) {
    Bytes bytes;
    ASSERT_TRUE(JournalStartRecording(JournalSink{AppendTo, &bytes}));
    StartWindow();
    // The seed goes into the header and makes no record, which is why the record count below
    // equals the number of messages taken.
    SeedRandom(3);
    HeadlessTap(10, 300);
    Message message{};
    // The three are the tap's pen-down, its pen-up and then the paint. The journal is read before
    // the dispatch, so a message whose handling crashes is already in it.
    for (uint32_t taken = 1; taken <= 3; ++taken) {
        ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
        // What the sink holds now is a journal that stops after the message just taken.
        Journal journal;
        std::string line;
        ASSERT_TRUE(JournalRead(bytes.data(), bytes.size(), &journal, &line)) << line;
        ASSERT_EQ(journal.records.size(), taken);
        EXPECT_EQ(journal.records.back().message, message.message);
        DispatchMessage(&message);
    }
}

TEST_F(JournalTest, AReplayHandsTheProgramTheJournalsMessagesAndNoneOfItsQueue) {
    const Bytes bytes = Record();
    // A copy, because Replay clears the list it is compared with.
    const std::vector<Taken> recorded = Handled();
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast" : "paced");
        Replay(bytes, fast);
        EXPECT_EQ(JournalReplayResult(), JOURNAL_PASSED) << JournalReplayLine();
        ASSERT_EQ(Handled().size(), recorded.size());
        for (size_t i = 0; i < recorded.size(); ++i) {
            EXPECT_EQ(Handled()[i].message, recorded[i].message) << i;
            EXPECT_EQ(Handled()[i].wParam, recorded[i].wParam) << i;
            EXPECT_EQ(Handled()[i].lParam, recorded[i].lParam) << i;
        }
        // Nine messages reach the window: the post, two for each tap, three for the key and the
        // paint. The quit stops the loop without reaching it, which makes ten.
        EXPECT_EQ(JournalReplayedMessages(), recorded.size() + 1) << "the quit too";
    }
}

TEST_F(JournalTest, TheProgramsSeedIsTheJournalsAndAReseedIsReplayedInItsPlace) {
    Bytes bytes;
    ASSERT_TRUE(JournalStartRecording(JournalSink{AppendTo, &bytes}));
    StartWindow();
    SeedRandom(77);
    // One draw from seed 77. Comparing draws shows which seed the generator really runs on,
    // whatever was passed to SeedRandom.
    const int32_t first = RandomDraw();
    // At x 0 the procedure calls SeedRandom(99) while it handles the pen-down, so the journal gets
    // a seed record between two messages.
    HeadlessTap(0, 99); // the window reseeds with 99
    RunLoop();
    const int32_t afterReseed = RandomDraw();

    HeadlessReset();
    std::string line;
    ASSERT_TRUE(JournalStartReplay(bytes.data(), bytes.size(), JournalReplayOptions{}, &line));
    StartWindow();
    // The program's own 1 gives way to the journal's 77, so the next draw equals the recorded one.
    SeedRandom(1);
    EXPECT_EQ(RandomDraw(), first);
    RunLoop();
    EXPECT_EQ(RandomDraw(), afterReseed);
    EXPECT_EQ(JournalReplayResult(), JOURNAL_PASSED) << JournalReplayLine();
}

// A device's test seed replaces the start's own, so the journal holds it as the start's and
// any device, which gives none, replays it; seeding again after the start would leave a reseed
// in the journal that no other device makes.
TEST_F(JournalTest, AStartSeedTheDeviceGivesIsTheStartsOwnAndReplaysWithoutIt) {
    Bytes bytes;
    ASSERT_TRUE(JournalStartRecording(JournalSink{AppendTo, &bytes}));
    // Given before the program seeds itself: the SeedRandom(77) below is then the call whose value
    // is replaced by 4242.
    CoreGiveStartSeed(4242);
    StartWindow();
    SeedRandom(77); // the start's tick count
    const int32_t first = RandomDraw();
    HeadlessTap(10, 300);
    RunLoop();
    Journal journal;
    std::string line;
    ASSERT_TRUE(JournalRead(bytes.data(), bytes.size(), &journal, &line)) << line;
    EXPECT_TRUE(journal.seededAtStart);
    EXPECT_EQ(journal.seed, 4242u);
    for (const JournalRecord& record : journal.records) {
        EXPECT_NE(record.kind, JOURNAL_SEED);
    }
    // The recording is over by now, so this seeds the generator plainly. An equal draw proves the
    // session ran on 4242 and not on 77.
    SeedRandom(4242);
    EXPECT_EQ(RandomDraw(), first);

    // The reset also drops the seed given to the device, so the replay can get 4242 from the
    // journal alone.
    HeadlessReset();
    std::vector<JournalResult> ended;
    JournalReplayOptions options;
    options.fast = true;
    options.context = &ended;
    // The lambda captures nothing, so it converts to a plain function pointer, and the vector
    // travels through the context.
    options.ended = [](void* context, JournalResult result) {
        static_cast<std::vector<JournalResult>*>(context)->push_back(result);
        // Told once the replay is over: the result reads the same.
        EXPECT_EQ(JournalReplayResult(), result);
    };
    ASSERT_TRUE(JournalStartReplay(bytes.data(), bytes.size(), options, &line)) << line;
    StartWindow();
    SeedRandom(1);
    EXPECT_EQ(RandomDraw(), first);
    RunLoop();
    JournalEndReplay();
    EXPECT_EQ(JournalReplayResult(), JOURNAL_PASSED) << JournalReplayLine();
    // One entry, although the replay both played out in the loop and was ended by
    // JournalEndReplay: the callback is told once.
    EXPECT_EQ(ended, std::vector<JournalResult>{JOURNAL_PASSED});
}

TEST_F(JournalTest, AProgramThatSeedsWhereTheJournalDoesNotStopsTheReplay) {
    Bytes bytes;
    ASSERT_TRUE(JournalStartRecording(JournalSink{AppendTo, &bytes}));
    StartWindow();
    SeedRandom(77);
    HeadlessTap(10, 20);
    RunLoop();

    HeadlessReset();
    std::string line;
    ASSERT_TRUE(JournalStartReplay(bytes.data(), bytes.size(), JournalReplayOptions{}, &line));
    StartWindow();
    // This first call stands where the journal has its start seed and is accepted. The second has
    // no counterpart before message 1, so the replay fails at once, before any message is taken.
    SeedRandom(1);
    SeedRandom(2);
    EXPECT_EQ(JournalReplayResult(), JOURNAL_FAILED);
    EXPECT_EQ(JournalReplayLine(), "replay: the program seeds its generator before message 1 "
                                   "(WM_LBUTTONDOWN at 10, 20), where the journal does not");
}

TEST_F(JournalTest, AChangedMessageStopsTheReplayAtItWithOneLine) {
    const Bytes bytes = Record();
    Journal journal;
    ASSERT_TRUE(JournalRead(bytes.data(), bytes.size(), &journal, nullptr));
    // The first pen-down lands one pixel to the right: the window draws 11s, not 10s.
    ASSERT_EQ(journal.records[1].message, WM_LBUTTONDOWN);
    journal.records[1].lParam = 11 | 300 << 16;
    // The replay cannot tell when it hands out the changed pen-down, whose own frame is still
    // blank. The mismatch shows at the next record, which expects 10s where the window has drawn
    // 11s, so the pen-up is held back.
    Replay(JournalWrite(journal), true);
    EXPECT_EQ(JournalReplayResult(), JOURNAL_FAILED);
    char expected[200];
    std::snprintf(expected, sizeof(expected),
                  "replay: the frame after message 2 (WM_LBUTTONDOWN at 11, 300) is 0x%08X, the "
                  "journal has 0x%08X",
                  JournalFrameHash(FrameOf(11).data()), JournalFrameHash(FrameOf(10).data()));
    EXPECT_EQ(JournalReplayLine(), expected);
    EXPECT_EQ(JournalReplayedMessages(), 2u) << "nothing after the message is played";
    EXPECT_EQ(Handled().size(), 2u);
}

TEST_F(JournalTest, FastSkipsThePausesAndShowsOnlyTheLastFramePacedDoesAsTheGame) {
    const Bytes bytes = Record();
    // Both values are taken before Replay, whose reset starts them afresh.
    const std::vector<uint32_t> sleeps = HeadlessSleeps();
    const uint32_t uploads = HeadlessUploadCount();
    // With no sleeps recorded, the checks below would hold without proving that fast skips
    // anything.
    ASSERT_FALSE(sleeps.empty());

    Replay(bytes, true);
    EXPECT_EQ(JournalReplayResult(), JOURNAL_PASSED) << JournalReplayLine();
    EXPECT_TRUE(HeadlessSleeps().empty());
    // Two pen-downs draw, but one upload is made, at the end. It must cover the whole screen,
    // since the display has seen none of the frames before it.
    EXPECT_EQ(HeadlessUploadCount(), 1u);
    EXPECT_EQ(HeadlessLastChange().bottom, DEVICE_HEIGHT) << "the last frame whole";
    EXPECT_EQ(std::memcmp(HeadlessDisplayMemory(), FrameOf(200).data(), DEVICE_FRAME_BYTES), 0);

    Replay(bytes, false);
    EXPECT_EQ(JournalReplayResult(), JOURNAL_PASSED) << JournalReplayLine();
    EXPECT_EQ(HeadlessSleeps(), sleeps);
    EXPECT_EQ(HeadlessUploadCount(), uploads);
}

TEST_F(JournalTest, TheCloseEndsAReplayAndReachesTheProgram) {
    const Bytes bytes = Record();
    HeadlessReset();
    Handled().clear();
    ASSERT_TRUE(
        JournalStartReplay(bytes.data(), bytes.size(), JournalReplayOptions{true, false}, nullptr));
    StartWindow();
    Message message{};
    // Stops after the pen-down at 10, in the middle of the journal, with one drawn frame not yet
    // shown.
    for (uint32_t expected : {WM_USER + 5, WM_LBUTTONDOWN}) {
        ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
        EXPECT_EQ(message.message, expected);
        DispatchMessage(&message);
    }
    EXPECT_EQ(HeadlessUploadCount(), 0u) << "a fast replay holds its frames back";
    // Not taken: the device's tap and access action, the program's post.
    HeadlessTap(1, 1);
    CoreAccess(ACCESS_ESCAPE);
    PostMessage(HeadlessMainWindow(), WM_USER + 7, 0, 0);
    HeadlessCloseButton();
    EXPECT_EQ(JournalReplayResult(), JOURNAL_CLOSED);
    EXPECT_EQ(HeadlessUploadCount(), 1u) << "and shows its last when it ends";
    // WM_CLOSE comes first although a tap, an access action and a post were made before it: those
    // were dropped while the journal played.
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.message, WM_CLOSE);
    // A paint is given out once nothing else is waiting, so getting it here shows that the queue
    // was empty.
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.message, WM_PAINT) << "the tap was not taken";
}

TEST_F(JournalTest, AReplayThatIsPlayedOutEndsTheProgramOrLeavesItToThePlayer) {
    // A journal that stops without its end: the recording was never closed.
    Bytes bytes;
    ASSERT_TRUE(JournalStartRecording(JournalSink{AppendTo, &bytes}));
    StartWindow();
    HeadlessTap(10, 300);
    Message message{};
    // Takes the tap's pen-down and pen-up and no more, so the journal has two records and neither
    // a quit nor an end.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
        DispatchMessage(&message);
    }
    for (bool thenPlay : {false, true}) {
        SCOPED_TRACE(thenPlay ? "then play" : "then end");
        HeadlessReset();
        ASSERT_TRUE(JournalStartReplay(bytes.data(), bytes.size(),
                                       JournalReplayOptions{true, thenPlay}, nullptr));
        WindowHandle window = StartWindow();
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
            DispatchMessage(&message);
        }
        // Neither the device's input nor what the program posts while the journal plays is
        // left over for the player.
        HeadlessTap(50, 60);
        CoreAccess(ACCESS_ESCAPE);
        PostMessage(window, WM_USER + 7, 0, 0);
        // The paint comes after any waiting input, so receiving it first proves that the tap, the
        // action and the post above are gone. A new tap then reaches the program as usual.
        if (thenPlay) {
            ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
            EXPECT_EQ(message.message, WM_PAINT) << "the screen is the player's again";
            HeadlessTap(50, 60);
            ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
            EXPECT_EQ(message.message, WM_LBUTTONDOWN);
        } else {
            // Without thenPlay the end of the journal acts as a quit, and the loop of the program
            // stops.
            EXPECT_EQ(GetMessage(&message, nullptr, 0, 0), 0);
        }
        // Passed in both cases: a journal without an end record is played out when its last
        // message has been handled and its checks held.
        EXPECT_EQ(JournalReplayResult(), JOURNAL_PASSED);
    }
}

// The player's taps after a game was brought back: once, when it first waits.
void TapsAfterTheResume(void* context) {
    // The handler stays set for the whole loop. Without the flag it would tap again at each wait,
    // and the queue would not run dry to let RunLoop finish.
    bool* done = static_cast<bool*>(context);
    if (!*done) {
        *done = true;
        HeadlessTap(201, 7);
        HeadlessTap(30, 40);
    }
}

TEST_F(JournalTest, AGameBroughtBackRecordsOnAndItsJournalContinuesTheKeptOne) {
    // Kept as a device keeps it: everything up to the last tap, the page closed before the quit.
    const Bytes whole = Record();
    Journal recorded;
    ASSERT_TRUE(JournalRead(whole.data(), whole.size(), &recorded, nullptr));
    Journal kept = recorded;
    // Drops the end, the quit and the paint, leaving eight records. The end's message is 0, so it
    // fails the test for WM_LBUTTONUP like the others.
    while (kept.records.back().message != WM_LBUTTONUP) {
        kept.records.pop_back();
    }
    const Bytes keptBytes = JournalWrite(kept);

    HeadlessReset();
    Handled().clear();
    Bytes more;
    // Fast, then left to the player. The sink set below gets what follows the journal, without the
    // kept records.
    JournalReplayOptions options{true, true};
    options.thenRecord = JournalSink{AppendTo, &more};
    ASSERT_TRUE(JournalStartReplay(keptBytes.data(), keptBytes.size(), options, nullptr));
    bool tapped = false;
    HeadlessSetIdleHandler(TapsAfterTheResume, &tapped);
    StartWindow();
    SeedRandom(5);
    RunLoop();
    // The handler's context is a local of this test, so it is taken away before that goes.
    HeadlessSetIdleHandler(nullptr, nullptr);
    EXPECT_EQ(JournalReplayResult(), JOURNAL_PASSED);
    const std::vector<Taken> resumed = Handled();

    // The kept bytes and what was recorded after them read as one journal: the kept records,
    // then the new taps where the player made them (their points lean on the kept last one).
    Bytes continued = keptBytes;
    // What was recorded after the resume has no header and makes sense only behind the kept bytes.
    // The kept journal ends with a pen-up at (200, 5), so the tap at (201, 7) is stored as moves
    // of 1 and 2.
    continued.insert(continued.end(), more.begin(), more.end());
    Journal journal;
    std::string line;
    ASSERT_TRUE(JournalRead(continued.data(), continued.size(), &journal, &line)) << line;
    ASSERT_GT(journal.records.size(), kept.records.size());
    std::vector<int64_t> downs;
    for (size_t i = 0; i < journal.records.size(); ++i) {
        const JournalRecord& record = journal.records[i];
        if (i < kept.records.size()) {
            EXPECT_EQ(record.message, kept.records[i].message) << "record " << i + 1;
            EXPECT_EQ(record.lParam, kept.records[i].lParam) << "record " << i + 1;
        } else if (record.message == WM_LBUTTONDOWN) {
            downs.push_back(record.lParam);
        }
    }
    EXPECT_EQ(downs, (std::vector<int64_t>{201 | 7 << 16, 30 | 40 << 16}));
    EXPECT_EQ(journal.records.back().kind, JOURNAL_END);

    // Replayed whole, it is the game that was brought back and played on, every check holding.
    HeadlessReset();
    Handled().clear();
    // Both parts are played as one journal under the first one's header, so the seed recorded at
    // the very start serves the resumed taps too.
    ASSERT_TRUE(JournalStartReplay(continued.data(), continued.size(),
                                   JournalReplayOptions{true, false}, &line))
        << line;
    StartWindow();
    SeedRandom(5);
    RunLoop();
    JournalEndReplay();
    EXPECT_EQ(JournalReplayResult(), JOURNAL_PASSED) << JournalReplayLine();
    ASSERT_EQ(Handled().size(), resumed.size());
    for (size_t i = 0; i < resumed.size(); ++i) {
        EXPECT_EQ(Handled()[i].message, resumed[i].message) << "message " << i + 1;
        EXPECT_EQ(Handled()[i].lParam, resumed[i].lParam) << "message " << i + 1;
    }
}

TEST_F(JournalTest, NothingIsRecordedAfterAKeptJournalThatEndedOrFailed) {
    const Bytes whole = Record();
    Journal changed;
    ASSERT_TRUE(JournalRead(whole.data(), whole.size(), &changed, nullptr));
    changed.records.pop_back(); // the end
    changed.records.pop_back(); // the quit
    // The last record is now the paint. Flipping one bit of its hash makes the check before it
    // fail, while the journal still reads as well formed.
    changed.records.back().frame ^= 1;
    // The whole journal holds its quit, so the game in it is over. The changed one stops on a
    // failed check. In neither case is there a game to go on recording.
    const struct {
        const char* name;
        Bytes bytes;
        JournalResult result;
    } cases[] = {
        {"ended", whole, JOURNAL_PASSED},
        {"a check fails", JournalWrite(changed), JOURNAL_FAILED},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        HeadlessReset();
        Bytes more;
        JournalReplayOptions options{true, true};
        // The sink is asked for in both cases, so an empty vector shows that recording was refused
        // and not merely left out.
        options.thenRecord = JournalSink{AppendTo, &more};
        ASSERT_TRUE(JournalStartReplay(each.bytes.data(), each.bytes.size(), options, nullptr));
        StartWindow();
        SeedRandom(5);
        HeadlessTap(50, 60);
        RunLoop();
        EXPECT_EQ(JournalReplayResult(), each.result);
        EXPECT_FALSE(JournalRecording());
        EXPECT_TRUE(more.empty()) << more.size() << " bytes recorded";
    }
}

// ---------------------------------------------------------------------------------------------
// The bytes.

// A journal with a record of every kind the writer has.
Journal EveryKind() {
    Journal journal{0xDEADBEEF, true, {}};
    // Takes the frame last, though the record has it second, so that the calls below show where
    // the frame changes from one message to the next.
    auto message = [&](uint32_t window, uint32_t name, uint64_t wParam, int64_t lParam,
                       uint32_t frame) {
        journal.records.push_back(
            JournalRecord{JOURNAL_MESSAGE, frame, 0, window, name, wParam, lParam});
    };
    message(1, WM_PAINT, 0, 0, 0x11111111);
    message(1, WM_LBUTTONDOWN, 1, 239 | 319 << 16, 0x11111111);
    // Moves the pen back from (239, 319) to (0, 0), which needs negative moves in both directions.
    message(1, WM_LBUTTONUP, 0, 0, 0x22222222);
    message(1, WM_KEYDOWN, 0x41, 1, 0x22222222);
    // Bit 30 marks a key that was already down: 1 | 1 << 30 is 0x40000001, the same lParam the
    // WM_CHAR below carries.
    message(1, WM_KEYDOWN, 0x41, 1 | 1 << 30, 0x22222222);
    message(1, WM_CHAR, 'a', 0x40000001, 0x33333333);
    message(1, WM_KEYUP, 0x41, 0xC0000001, 0x33333333);
    // A seed record carries no frame, so its frame has to be 0 here to compare equal when it is
    // read back.
    journal.records.push_back(JournalRecord{JOURNAL_SEED, 0, 12345, 0, 0, 0, 0});
    message(1, WM_LBUTTONDOWN, 7, 5, 0x44444444);           // a pen-down of another wParam
    message(2, WM_USER, UINT64_MAX, INT64_MIN, 0x44444444); // another window, extreme values
    // A key-up with an lParam other than the usual 0xC0000001, which the writer must keep as it
    // is.
    message(1, WM_KEYUP, 0x41, 5, 0);
    message(0, WM_QUIT, 3, 0, 0);
    journal.records.push_back(JournalRecord{JOURNAL_END, 0x55555555, 0, 0, 0, 0, 0});
    return journal;
}

// Compares every field, also those a kind does not use, so a reader that leaves a stray value in
// one is caught. The sizes are compared first, as the loop indexes both lists.
bool SameRecords(const Journal& a, const Journal& b) {
    if (a.seed != b.seed || a.seededAtStart != b.seededAtStart ||
        a.records.size() != b.records.size()) {
        return false;
    }
    for (size_t i = 0; i < a.records.size(); ++i) {
        const JournalRecord& x = a.records[i];
        const JournalRecord& y = b.records[i];
        if (x.kind != y.kind || x.frame != y.frame || x.seed != y.seed || x.window != y.window ||
            x.message != y.message || x.wParam != y.wParam || x.lParam != y.lParam) {
            return false;
        }
    }
    return true;
}

TEST(JournalFormatTest, EveryKindOfRecordReadsBackAsWritten) {
    const Journal journal = EveryKind();
    const Bytes bytes = JournalWrite(journal);
    Journal read;
    std::string line;
    ASSERT_TRUE(JournalRead(bytes.data(), bytes.size(), &read, &line)) << line;
    EXPECT_TRUE(SameRecords(read, journal));
    // Writing what was read gives the same bytes again, so nothing is lost that the field
    // comparison could miss.
    EXPECT_EQ(JournalWrite(read), bytes);
}

TEST(JournalFormatTest, ATapCostsAFewBytes) {
    // Two taps 20 pixels apart, the second on a frame the first changed.
    Journal journal{1, true, {}};
    journal.records.push_back(
        JournalRecord{JOURNAL_MESSAGE, 0, 0, 1, WM_LBUTTONDOWN, 1, 30 | 50 << 16});
    journal.records.push_back(
        JournalRecord{JOURNAL_MESSAGE, 0, 0, 1, WM_LBUTTONUP, 0, 30 | 50 << 16});
    // The frame changes from 0 to 9 here, which costs four bytes. The moves are 20 and -20, stored
    // as 40 and 39: the sign sits in the lowest bit, so small moves either way fit in one byte of
    // seven bits.
    journal.records.push_back(
        JournalRecord{JOURNAL_MESSAGE, 9, 0, 1, WM_LBUTTONDOWN, 1, 50 | 30 << 16});
    journal.records.push_back(
        JournalRecord{JOURNAL_MESSAGE, 9, 0, 1, WM_LBUTTONUP, 0, 50 | 30 << 16});
    // The sum is 3 + 3 + 7 + 3 = 16 bytes for two taps.
    const Bytes bytes = JournalWrite(journal);
    // Each message is its tag and the point's two moves, one byte each; only the second
    // pen-down carries a frame, the one the first tap left.
    EXPECT_EQ(bytes.size() - JOURNAL_HEADER_BYTES, (1 + 2) + (1 + 2) + (1 + 4 + 2) + (1 + 2));
}

struct BadJournal {
    const char* what;
    Bytes bytes;
    const char* line; // the start of the line it is refused with
};

// Four bytes of mark, one of version, one of flags and four of seed make the ten bytes before the
// first record. Flags of 1 are accepted, 3 is refused.
Bytes Header(uint8_t version = JOURNAL_VERSION, uint8_t flags = 1) {
    return Bytes{'T', 'O', 'V', 'J', version, flags, 1, 0, 0, 0};
}

// Takes the left side by value, so sums can be chained and neither operand is changed.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(JournalFormatTest, BadJournalsAreRefusedWithOneLineAndNothingRead) {
    // The points are stored as moves from (0, 0) with the sign in the lowest bit, so the bytes 2
    // and 4 mean 1 and 2.
    const Bytes pen{0x02, 1, 2, 3, 4, 0x02, 0x04}; // a pen-down with its frame, at (1, 2)
    const Bytes whole = JournalWrite(EveryKind());
    // Offsets count from the file's start, so the first record is at byte 10. A tag's low four
    // bits name the kind and 0x10 leaves out an unchanged frame. In the pen cases a move of 0x01
    // is -1, left of 0, and 0x80 0x80 0x08 is 131072, a move of 65536. The seed ending in 0x10 is
    // 2 to the power of 32, one more than fits.
    const BadJournal cases[] = {
        {"empty", {}, "journal: empty, not a Tovrin journal"},
        {"foreign", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0}, "journal: not a Tovrin journal"},
        {"a text", {'T', 'O', 'V', 'R', 'I', 'N'}, "journal: not a Tovrin journal"},
        {"its mark only", {'T', 'O', 'V', 'J'}, "journal: cut short in its header (4 of 10"},
        {"header cut", Bytes{'T', 'O', 'V', 'J', 1, 1, 0}, "journal: cut short in its header"},
        {"newer", Header(2), "journal: version 2 is newer than this program reads (1)"},
        {"much newer", Header(255) + pen, "journal: version 255 is newer"},
        {"version 0", Header(0), "journal: damaged header: version 0"},
        {"unknown header flags", Header(1, 3), "journal: damaged header: unknown flags"},
        {"unknown kind", Header() + Bytes{0x0F},
         "journal: damaged: a record of no known kind at "
         "byte 10, in record 1"},
        {"reserved bit", Header() + Bytes{0x44}, "journal: damaged: a record with unknown flags"},
        {"repeat on a pen", Header() + Bytes{0x22, 1, 2, 3, 4, 0, 0},
         "journal: damaged: a record with unknown flags"},
        {"a frame flag on a seed", Header() + Bytes{0x11, 5},
         "journal: damaged: a record with unknown flags"},
        {"cut in a frame", Header() + Bytes{0x02, 1, 2},
         "journal: cut short at byte 13, in "
         "record 1"},
        {"cut in a point", Header() + pen + Bytes{0x13, 0x80},
         "journal: cut short at byte 19, in "
         "record 2"},
        {"cut in a message", Header() + Bytes{0x19, 1, 0x90},
         "journal: cut short at byte 13, in record 1"},
        {"a number too long",
         Header() +
             Bytes{0x19, 1, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0},
         "journal: damaged: a number too large"},
        {"a seed beyond 32 bits", Header() + Bytes{0x01, 0x80, 0x80, 0x80, 0x80, 0x10},
         "journal: damaged: a number too large"},
        {"a pen left of 0", Header() + Bytes{0x12, 0x01, 0x00},
         "journal: damaged: a pen point beyond 16 bits"},
        {"a pen beyond 16 bits", Header() + Bytes{0x12, 0x80, 0x80, 0x08, 0x00},
         "journal: damaged: a pen point beyond 16 bits"},
        {"bytes after the end", whole + Bytes{0x14}, "journal: damaged: bytes after the end"},
        {"cut inside the last record", Bytes(whole.begin(), whole.end() - 2), "journal: cut short"},
    };
    for (const BadJournal& bad : cases) {
        SCOPED_TRACE(bad.what);
        // Filled with a seed of 42 and one record, so that a reader which clears or half fills the
        // journal before it refuses is noticed.
        Journal journal{42, true, {JournalRecord{}}};
        std::string line;
        EXPECT_FALSE(JournalRead(bad.bytes.data(), bad.bytes.size(), &journal, &line));
        // Searching backwards from position 0 can match only there, so this tests that the line
        // starts with the expected text.
        EXPECT_EQ(line.rfind(bad.line, 0), 0u) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(journal.seed, 42u) << "nothing is read";
        EXPECT_EQ(journal.records.size(), 1u);
        // Nor is anything played.
        HeadlessReset();
        std::string refusal;
        EXPECT_FALSE(JournalStartReplay(bad.bytes.data(), bad.bytes.size(), JournalReplayOptions{},
                                        &refusal));
        // Starting a replay refuses with the very line that reading gives, and no replay is left
        // running.
        EXPECT_EQ(refusal, line);
        EXPECT_FALSE(JournalReplaying());
    }
}

TEST(JournalFormatTest, AJournalThatStopsAfterAWholeRecordIsRead) {
    const Bytes whole = JournalWrite(EveryKind());
    const Journal every = EveryKind();
    // Cut after the header, and after each record but the end.
    Bytes cut = Header();
    Journal read;
    ASSERT_TRUE(JournalRead(cut.data(), cut.size(), &read, nullptr));
    EXPECT_TRUE(read.records.empty());
    // Stops one short of the full count, so the last journal tried lacks just its end record.
    for (size_t records = 1; records < every.records.size(); ++records) {
        Journal part = every;
        part.records.resize(records);
        const Bytes bytes = JournalWrite(part);
        // A shorter journal is byte for byte the beginning of the longer one: no record's bytes
        // depend on what comes after it. That is what lets a recording be appended to a sink and
        // read at any whole record.
        ASSERT_EQ(std::memcmp(bytes.data(), whole.data(), bytes.size()), 0);
        std::string line;
        ASSERT_TRUE(JournalRead(bytes.data(), bytes.size(), &read, &line)) << records << line;
        EXPECT_TRUE(SameRecords(read, part)) << records;
    }
}

TEST(JournalFormatTest, TheFrameHashSeesEveryPixel) {
    const Bytes blank(DEVICE_FRAME_BYTES, 0);
    const uint32_t base = JournalFrameHash(blank.data());
    // The first, a middle and the last pixel, each byte of it, one bit at a time.
    for (size_t at : {size_t{0}, size_t{1}, size_t{76801}, size_t{DEVICE_FRAME_BYTES - 1}}) {
        for (int bit = 0; bit < 8; ++bit) {
            // A fresh copy for each bit, so that the frame differs from the blank one in a single
            // bit.
            Bytes frame = blank;
            frame[at] = static_cast<uint8_t>(1 << bit);
            EXPECT_NE(JournalFrameHash(frame.data()), base) << at << " bit " << bit;
        }
    }
}

} // namespace
