// controls_test.cpp: the buttons and the message panels, played through the pen on the headless
// device: stop and exit questions, rules and about, presses whose pen-up comes late or never,
// the minimise button and a suspension with a panel open.
#include <gtest/gtest.h>

#include <algorithm>

#include "interface/controls.h"
#include "interface/game_flow.h"
#include "platform/headless.h"
#include "rules/rules.h"
#include "shell/app_state.h"
#include "tests/interface/game_driver.h"

namespace {

class ControlsTest : public ::testing::Test {
  protected:
    void TearDown() override { EndProgram(); }

    void StartGame(uint32_t seed = 5, bool capture = false) {
        StartProgram(seed, capture);
        TapIn(START_STOP_BUTTON);
        ASSERT_TRUE(gameState.running);
    }
};

size_t CountCalls(WindowCallKind kind) {
    const auto& calls = HeadlessCalls();
    return static_cast<size_t>(std::count_if(
        calls.begin(), calls.end(), [kind](const RecordedCall& c) { return c.kind == kind; }));
}

// The program started a second time: it finds the running copy and asks it to come forward.
void StartAgain() {
    EXPECT_EQ(WinMain(&PROGRAM_MODULE, nullptr, "", SW_SHOW), 0);
    HeadlessPump();
}

TEST_F(ControlsTest, StopAnsweredNoKeepsTheGameAsItWas) {
    StartGame();
    TapIn(HELP_BUTTON); // leaves the rules panel's hot rectangles behind
    TapIn(CLOSE_MARK);
    const auto cells = BoardCells();
    const GameState game = gameState;
    const Frame before = Screen();

    TapIn(START_STOP_BUTTON);
    EXPECT_TRUE(uiState.panelOpen);
    EXPECT_TRUE(uiState.pendingStop);
    Frame expected = before;
    DrawPanel(expected, STOP_PANEL);
    ExpectFrame(Screen(), expected, "stop-question");

    TapIn(NO_BUTTON);
    EXPECT_FALSE(uiState.panelOpen);
    EXPECT_FALSE(uiState.pendingStop);
    EXPECT_TRUE(gameState.running);
    EXPECT_EQ(gameState.level, game.level);
    EXPECT_EQ(gameState.shownScore, game.shownScore);
    EXPECT_EQ(BoardCells(), cells);
    ExpectFrame(Screen(), before, "after-no");
}

TEST_F(ControlsTest, StopAnsweredYesShowsTheIdleScreenAtOnce) {
    StartGame(5, true);
    const Frame before = Screen();
    TapIn(START_STOP_BUTTON);
    PenDown(60, 200); // "Yes"
    HeadlessClearFrames();
    PenUp(60, 200);

    EXPECT_FALSE(gameState.running);
    EXPECT_EQ(gameState.level, 0);
    EXPECT_EQ(gameState.bankedScore, 0);
    EXPECT_EQ(gameState.shownScore, 0);
    EXPECT_FALSE(uiState.answerYes);
    EXPECT_EQ(std::count(std::begin(board), std::end(board), CELL_EMPTY), 144);

    // The grid, the idle picture and the blank level counter reach the display in one frame;
    // the blank score counter follows.
    Frame expected = before;
    for (int32_t col = 0; col < 12; ++col) {
        for (int32_t row = 0; row < 12; ++row) {
            DrawReferenceCell(expected, col, row, CELL_EMPTY);
        }
    }
    DrawImage(expected, PackedImage(IDLE_PICTURE), 10, 10, true);
    PasteRegion(expected, LEVEL_COUNTER, CounterPixels(0));
    const auto& frames = HeadlessFrames();
    ASSERT_EQ(frames.size(), 2u);
    ExpectFrame(frames[0], expected, "idle-level");
    PasteRegion(expected, SCORE_COUNTER, CounterPixels(0));
    ExpectFrame(frames[1], expected, "idle");

    const uint32_t presents = HeadlessPresentCount();
    TapIn(CellRect(4, 4));
    EXPECT_EQ(HeadlessPresentCount(), presents);
    TapIn(START_STOP_BUTTON);
    EXPECT_FALSE(uiState.panelOpen);
    EXPECT_TRUE(gameState.running);
    EXPECT_EQ(gameState.level, 1);
}

TEST_F(ControlsTest, ExitAnsweredNoGoesOn) {
    StartGame();
    TapIn(ABOUT_BUTTON); // leaves the about panel's hot rectangles behind
    TapIn(CLOSE_MARK);
    const Frame before = Screen();
    TapIn(CLOSE_BUTTON);
    EXPECT_TRUE(uiState.pendingExit);
    Frame expected = before;
    DrawPanel(expected, EXIT_PANEL);
    ExpectFrame(Screen(), expected, "exit-question");
    TapIn(NO_BUTTON);
    EXPECT_FALSE(uiState.pendingExit);
    EXPECT_FALSE(HeadlessQuitPosted());
    EXPECT_TRUE(gameState.running);
    ExpectFrame(Screen(), before, "after-no");
}

TEST_F(ControlsTest, ExitAnsweredYesEndsTheProgramAtThePenUp) {
    StartGame();
    TapIn(CLOSE_BUTTON);
    PenDown(60, 200);
    EXPECT_FALSE(HeadlessQuitPosted());
    EXPECT_TRUE(uiState.answerYes);

    // The pen-up is handed over by hand, so that what it posts can be read off the queue.
    HeadlessPenUp(60, 200);
    Message message{};
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
    ASSERT_EQ(message.message, WM_LBUTTONUP);
    DispatchMessage(&message);
    EXPECT_TRUE(appState.expectFocusLoss); // the program closes its own window
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.window, HeadlessMainWindow());
    EXPECT_EQ(message.message, WM_CLOSE);
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(message.lParam, 0);
    DispatchMessage(&message);
    HeadlessPump();
    EXPECT_TRUE(HeadlessQuitPosted());
    EXPECT_EQ(HeadlessQuitCode(), 0);
    EXPECT_EQ(appState.surface, nullptr);
    EXPECT_FALSE(uiState.answerYes);
    EXPECT_FALSE(HeadlessDisplayOpen());
}

TEST_F(ControlsTest, AnExitAnswerWhosePenUpWasLostEndsTheProgramBeforeStartStopAsks) {
    // The exit question is answered "Yes", but its pen-up is lost; Start/Stop is tapped next.
    // The exit is carried out at that pen-up, before the stop question could open and take
    // the answer.
    StartGame();
    const auto cells = BoardCells();
    TapIn(CLOSE_BUTTON);
    PenDown(60, 200);
    ASSERT_TRUE(uiState.pendingExit);
    TapIn(START_STOP_BUTTON);

    EXPECT_TRUE(HeadlessQuitPosted());
    EXPECT_EQ(HeadlessQuitCode(), 0);
    EXPECT_FALSE(uiState.panelOpen);
    EXPECT_FALSE(uiState.pendingExit || uiState.pendingStop || uiState.answerYes);
    EXPECT_TRUE(gameState.running);
    EXPECT_EQ(BoardCells(), cells);
}

TEST_F(ControlsTest, TheExitQuestionEndsAProgramWithNoGameToo) {
    StartProgram(2);
    TapIn(CLOSE_BUTTON);
    TapIn(YES_BUTTON);
    EXPECT_TRUE(HeadlessQuitPosted());
    EXPECT_EQ(HeadlessQuitCode(), 0);
}

TEST_F(ControlsTest, RulesAndAboutOpenAndCloseThroughTheirX) {
    const struct {
        Rect button;
        uint16_t panel;
    } cases[] = {{HELP_BUTTON, RULES_PANEL}, {ABOUT_BUTTON, ABOUT_PANEL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "panel " << c.panel);
        StartGame();
        const GameState game = gameState;
        const Frame before = Screen();
        TapIn(c.button);
        EXPECT_TRUE(uiState.panelOpen);
        Frame expected = before;
        DrawPanel(expected, c.panel);
        ExpectFrame(Screen(), expected, "open");
        TapIn(CLOSE_MARK);
        EXPECT_FALSE(uiState.panelOpen);
        EXPECT_FALSE(uiState.answerYes);
        EXPECT_TRUE(gameState.running);
        EXPECT_EQ(gameState.level, game.level);
        ExpectFrame(Screen(), before, "closed");
        EndProgram();
    }
}

TEST_F(ControlsTest, APressDrawsTheButtonDownWithoutPresentingIt) {
    const struct {
        Rect button;
        uint16_t down;
    } cases[] = {{START_STOP_BUTTON, 143},
                 {CLOSE_BUTTON, 155},
                 {HELP_BUTTON, 145},
                 {ABOUT_BUTTON, 148},
                 {MINIMIZE_BUTTON, 153}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "image " << c.down);
        StartProgram(4);
        const Frame screen = Screen();
        const uint32_t presents = HeadlessPresentCount();
        PenDown(c.button.left, c.button.bottom - 1);
        Frame expected = screen;
        DrawImage(expected, PlainImage(c.down), c.button.left, c.button.top, true);
        ExpectFrame(BackBuffer(), expected, "pressed");
        EXPECT_EQ(HeadlessPresentCount(), presents);
        EXPECT_TRUE(Screen() == screen);
        EndProgram();
    }
}

TEST_F(ControlsTest, HelpPressedAndLiftedOverTheBoardOpensTheRules) {
    StartGame();
    const auto cells = BoardCells();
    const Frame before = Screen();
    PenDown(50, 280);
    PenUp(130, 130);
    EXPECT_TRUE(uiState.panelOpen);
    EXPECT_FALSE(uiState.helpDown);
    EXPECT_EQ(BoardCells(), cells);
    Frame expected = before;
    DrawPanel(expected, RULES_PANEL);
    ExpectFrame(Screen(), expected, "rules");
}

TEST_F(ControlsTest, APressWhosePenUpNeverCameIsServedByTheNextPenUp) {
    StartGame();
    const Frame before = Screen();
    PenDown(50, 300);  // About; its pen-up is lost
    PenDown(150, 242); // nothing there
    EXPECT_TRUE(uiState.aboutDown);
    EXPECT_FALSE(uiState.panelOpen);
    PenUp(150, 242);
    EXPECT_TRUE(uiState.panelOpen);
    Frame expected = before;
    DrawPanel(expected, ABOUT_PANEL);
    ExpectFrame(Screen(), expected, "about");
}

TEST_F(ControlsTest, TwoArmedButtonsOpenTheirPanelsOneAfterTheOther) {
    StartGame();
    const Frame before = Screen();
    PenDown(50, 280); // Help; its pen-up is lost
    PenDown(50, 300); // About
    PenUp(50, 300);
    Frame expected = before;
    DrawImage(expected, PlainImage(148), 5, 295, true); // About waits, still down
    DrawPanel(expected, RULES_PANEL);
    ExpectFrame(Screen(), expected, "rules");
    EXPECT_TRUE(uiState.aboutDown);

    // Closing the rules lets the waiting About open, over a clean screen.
    TapIn(CLOSE_MARK);
    EXPECT_TRUE(uiState.panelOpen);
    expected = before;
    DrawPanel(expected, ABOUT_PANEL);
    ExpectFrame(Screen(), expected, "about");
    TapIn(CLOSE_MARK);
    EXPECT_FALSE(uiState.panelOpen);
    ExpectFrame(Screen(), before, "closed");
}

// A panel the lost pen-up sequences open, the place that answers it and places that must not.
struct Answer {
    uint16_t panel;
    Rect tap;
    std::vector<Rect> ignored;
    // Pen-downs after the answering one, whose pen-ups are lost but the last.
    std::vector<Rect> thenDowns = {};
};
const Answer STOP_NO = {STOP_PANEL, NO_BUTTON, {CLOSE_MARK}};
const Answer STOP_YES = {STOP_PANEL, YES_BUTTON, {CLOSE_MARK}};
const Answer EXIT_NO = {EXIT_PANEL, NO_BUTTON, {CLOSE_MARK}};
const Answer EXIT_YES = {EXIT_PANEL, YES_BUTTON, {CLOSE_MARK}};
const Answer RULES_X = {RULES_PANEL, CLOSE_MARK, {YES_BUTTON, NO_BUTTON}};
const Answer ABOUT_X = {ABOUT_PANEL, CLOSE_MARK, {YES_BUTTON, NO_BUTTON}};
const Answer LOST_OK_SEEN = {LOST_PANEL, LOST_OK, {CLOSE_MARK}};
const Answer NEW_LEVEL_OK_SEEN = {NEW_LEVEL_PANEL, NEW_LEVEL_OK, {CLOSE_MARK}};

// Four blocks in a row: a block at (4, 0) completes a line; two blocks with a gap at (1, 3)
// between them: a block there joins all.
const std::vector<std::string> LOSING = {
    "oooo........", "............", "............", "............", "............", "............",
    "............", "............", "............", "............", "............", "............",
};
const std::vector<std::string> WINNING = {
    "............", "............", "............", "o.o.........", "............", "............",
    "............", "............", "............", "............", "............", "............",
};

// How a sequence ends.
struct Outcome {
    bool ended; // the exit question was answered "Yes"
    bool running;
    bool hidden;
    int32_t level;
};
constexpr Outcome GOES_ON = {false, true, false, 1};
constexpr Outcome HIDDEN = {false, true, true, 1};
constexpr Outcome ENDED = {true, false, false, 0}; // running and level not looked at
constexpr Outcome STOPPED = {false, false, false, 0};
constexpr Outcome STOPPED_AND_HIDDEN = {false, false, true, 0};
constexpr Outcome GAME_OVER = {false, false, false, 1};
constexpr Outcome NEXT_LEVEL = {false, true, false, 2};

// Pen-downs whose pen-ups are lost but the last, the panels they open, and how it ends.
struct LostPenUpCase {
    const char* what;
    std::vector<Rect> downs;
    std::vector<Answer> panels; // in the order they open
    Outcome outcome;
    const std::vector<std::string>* board = nullptr; // replaces the dealt one
};

void PlayLostPenUpCase(const LostPenUpCase& c) {
    StartProgram(5);
    TapIn(START_STOP_BUTTON);
    ASSERT_TRUE(gameState.running);
    if (c.board != nullptr) {
        SetBoard(*c.board);
    }
    const auto cells = BoardCells();
    const Frame before = Screen();
    for (const Rect& at : c.downs) {
        PenDown((at.left + at.right) / 2, (at.top + at.bottom) / 2);
    }
    PenUp(0, 0);

    for (const Answer& answer : c.panels) {
        SCOPED_TRACE(::testing::Message() << "panel " << answer.panel);
        ASSERT_TRUE(uiState.panelOpen);
        // The panel is on screen: drawing it over the screen once more changes nothing.
        const Frame shown = Screen();
        Frame expected = shown;
        DrawPanel(expected, answer.panel);
        ExpectFrame(shown, expected, "panel");
        for (const Rect& other : answer.ignored) {
            TapIn(other);
            ASSERT_TRUE(uiState.panelOpen);
            EXPECT_TRUE(Screen() == shown);
        }
        if (answer.thenDowns.empty()) {
            TapIn(answer.tap);
            continue;
        }
        PenDown((answer.tap.left + answer.tap.right) / 2, (answer.tap.top + answer.tap.bottom) / 2);
        for (const Rect& at : answer.thenDowns) {
            PenDown((at.left + at.right) / 2, (at.top + at.bottom) / 2);
        }
        PenUp(0, 0);
    }
    EXPECT_FALSE(uiState.panelOpen);
    EXPECT_EQ(HeadlessQuitPosted(), c.outcome.ended);
    if (c.outcome.ended) {
        return;
    }
    EXPECT_EQ(gameState.running, c.outcome.running);
    EXPECT_EQ(gameState.level, c.outcome.level);
    EXPECT_FALSE(uiState.startStopDown || uiState.exitDown || uiState.helpDown ||
                 uiState.aboutDown || uiState.minimizeDown);
    EXPECT_FALSE(uiState.pendingExit || uiState.pendingStop || uiState.pendingGameOver ||
                 uiState.pendingNextLevel);
    EXPECT_EQ(HeadlessWindowVisible(HeadlessMainWindow()), !c.outcome.hidden);
    if (c.board == nullptr && c.outcome.running) {
        // Nothing is left of any panel, and every button is up again.
        EXPECT_EQ(BoardCells(), cells);
        ExpectFrame(BackBuffer(), before, "answered");
    }
}

TEST_F(ControlsTest, AfterALostPenUpEachPanelAnswersItsOwnButtons) {
    // The pen goes down on each place in turn and lifts only after the last: every button but
    // the last loses its pen-up. The pen-up serves Start/Stop, Close, Help, About, Minimise in
    // that order, one panel at a time; a button still armed waits until the panel before it has
    // been answered and its answer carried out.
    const LostPenUpCase cases[] = {
        {"Start/Stop, Close", {START_STOP_BUTTON, CLOSE_BUTTON}, {STOP_NO, EXIT_NO}, GOES_ON},
        {"Close, Start/Stop", {CLOSE_BUTTON, START_STOP_BUTTON}, {STOP_NO, EXIT_NO}, GOES_ON},
        {"Start/Stop, Help", {START_STOP_BUTTON, HELP_BUTTON}, {STOP_NO, RULES_X}, GOES_ON},
        {"Help, Start/Stop", {HELP_BUTTON, START_STOP_BUTTON}, {STOP_NO, RULES_X}, GOES_ON},
        {"Start/Stop, About", {START_STOP_BUTTON, ABOUT_BUTTON}, {STOP_NO, ABOUT_X}, GOES_ON},
        {"About, Start/Stop", {ABOUT_BUTTON, START_STOP_BUTTON}, {STOP_NO, ABOUT_X}, GOES_ON},
        {"Close, Help", {CLOSE_BUTTON, HELP_BUTTON}, {EXIT_NO, RULES_X}, GOES_ON},
        {"Help, Close", {HELP_BUTTON, CLOSE_BUTTON}, {EXIT_NO, RULES_X}, GOES_ON},
        {"Close, About", {CLOSE_BUTTON, ABOUT_BUTTON}, {EXIT_NO, ABOUT_X}, GOES_ON},
        {"About, Close", {ABOUT_BUTTON, CLOSE_BUTTON}, {EXIT_NO, ABOUT_X}, GOES_ON},
        {"Help, About", {HELP_BUTTON, ABOUT_BUTTON}, {RULES_X, ABOUT_X}, GOES_ON},
        {"About, Help", {ABOUT_BUTTON, HELP_BUTTON}, {RULES_X, ABOUT_X}, GOES_ON},
        {"Start/Stop, Help, About",
         {START_STOP_BUTTON, HELP_BUTTON, ABOUT_BUTTON},
         {STOP_NO, RULES_X, ABOUT_X},
         GOES_ON},
        // A "Yes" is carried out before the waiting button's panel opens, which cannot take it.
        {"Close, Help; Yes", {CLOSE_BUTTON, HELP_BUTTON}, {EXIT_YES}, ENDED},
        {"Help, Close; Yes", {HELP_BUTTON, CLOSE_BUTTON}, {EXIT_YES}, ENDED},
        {"About, Start/Stop; Yes", {ABOUT_BUTTON, START_STOP_BUTTON}, {STOP_YES, ABOUT_X}, STOPPED},
        {"Start/Stop, Close; Yes, Yes",
         {START_STOP_BUTTON, CLOSE_BUTTON},
         {STOP_YES, EXIT_YES},
         ENDED},
        // The answer's own pen-up is lost and another button is pressed: the answer is carried
        // out first, and the other button's panel cannot take it over.
        {"Close; Yes, Help",
         {CLOSE_BUTTON},
         {{EXIT_PANEL, YES_BUTTON, {CLOSE_MARK}, {HELP_BUTTON}}},
         ENDED},
        {"Start/Stop; Yes, About",
         {START_STOP_BUTTON},
         {{STOP_PANEL, YES_BUTTON, {CLOSE_MARK}, {ABOUT_BUTTON}}, ABOUT_X},
         STOPPED},
        {"Close; No, Help",
         {CLOSE_BUTTON},
         {{EXIT_PANEL, NO_BUTTON, {}, {HELP_BUTTON}}, RULES_X},
         GOES_ON},
        // Minimise opens no panel; it hides the game once the panels before it are answered.
        {"Minimise, Close", {MINIMIZE_BUTTON, CLOSE_BUTTON}, {EXIT_NO}, HIDDEN},
        {"Close, Minimise", {CLOSE_BUTTON, MINIMIZE_BUTTON}, {EXIT_NO}, HIDDEN},
        {"Minimise, Help", {MINIMIZE_BUTTON, HELP_BUTTON}, {RULES_X}, HIDDEN},
        {"About, Minimise", {ABOUT_BUTTON, MINIMIZE_BUTTON}, {ABOUT_X}, HIDDEN},
        {"Start/Stop, Minimise", {START_STOP_BUTTON, MINIMIZE_BUTTON}, {STOP_NO}, HIDDEN},
        {"Minimise, Start/Stop; Yes",
         {MINIMIZE_BUTTON, START_STOP_BUTTON},
         {STOP_YES},
         STOPPED_AND_HIDDEN},
        // A panel the turn opens at the pen-down sets its own rectangles over the press's; the
        // button waits for its consequence too (after a lost game Start/Stop starts a new one).
        {"Close, losing tap",
         {CLOSE_BUTTON, CellRect(4, 0)},
         {LOST_OK_SEEN, EXIT_NO},
         GAME_OVER,
         &LOSING},
        {"Help, losing tap",
         {HELP_BUTTON, CellRect(4, 0)},
         {LOST_OK_SEEN, RULES_X},
         GAME_OVER,
         &LOSING},
        {"Start/Stop, losing tap",
         {START_STOP_BUTTON, CellRect(4, 0)},
         {LOST_OK_SEEN},
         GOES_ON,
         &LOSING},
        {"Start/Stop, winning tap",
         {START_STOP_BUTTON, CellRect(1, 3)},
         {NEW_LEVEL_OK_SEEN, STOP_NO},
         NEXT_LEVEL,
         &WINNING},
        {"About, winning tap",
         {ABOUT_BUTTON, CellRect(1, 3)},
         {NEW_LEVEL_OK_SEEN, ABOUT_X},
         NEXT_LEVEL,
         &WINNING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayLostPenUpCase(c);
        EndProgram();
    }
}

TEST_F(ControlsTest, TapsOutsideTheHotRectanglesOfAnOpenPanelAreIgnored) {
    const struct {
        Rect button;
        std::vector<std::pair<int32_t, int32_t>> misses;
    } cases[] = {
        {CLOSE_BUTTON,
         {{33, 200},
          {103, 200},
          {60, 190},
          {60, 215},
          {141, 200},
          {211, 200},
          {170, 215},
          {120, 120},
          {55, 257},
          {223, 307},
          {194, 307}}},
        {HELP_BUTTON, {{179, 230}, {230, 230}, {200, 219}, {200, 240}, {55, 282}}},
    };
    for (const auto& c : cases) {
        StartGame();
        TapIn(c.button);
        ASSERT_TRUE(uiState.panelOpen);
        const UiState ui = uiState;
        const Frame screen = Screen();
        for (const auto& [x, y] : c.misses) {
            SCOPED_TRACE(::testing::Message() << "tap at (" << x << ", " << y << ")");
            const uint32_t presents = HeadlessPresentCount();
            Tap(x, y);
            EXPECT_TRUE(uiState.panelOpen);
            EXPECT_EQ(uiState.pendingExit, ui.pendingExit);
            EXPECT_FALSE(uiState.startStopDown || uiState.exitDown || uiState.helpDown ||
                         uiState.aboutDown || uiState.minimizeDown);
            EXPECT_FALSE(HeadlessQuitPosted());
            EXPECT_EQ(HeadlessPresentCount(), presents);
            EXPECT_TRUE(Screen() == screen);
        }
        EndProgram();
    }
}

TEST_F(ControlsTest, MinimiseHidesTheGameAndASecondStartBringsItBack) {
    StartGame();
    const GameState game = gameState;
    const Frame before = Screen();
    const size_t closes = CountCalls(CALL_CLOSE_DISPLAY);
    const uint32_t presents = HeadlessPresentCount();
    TapIn(MINIMIZE_BUTTON);
    EXPECT_EQ(HeadlessPresentCount(), presents); // the up image waits for the return

    EXPECT_FALSE(HeadlessDisplayOpen());
    EXPECT_FALSE(HeadlessWindowVisible(HeadlessMainWindow()));
    EXPECT_EQ(CountCalls(CALL_CLOSE_DISPLAY), closes + 1); // the focus loss closes nothing more
    EXPECT_FALSE(appState.expectFocusLoss);
    const auto& calls = HeadlessCalls();
    const auto hide = std::find_if(calls.rbegin(), calls.rend(), [](const RecordedCall& call) {
        return call.kind == CALL_SET_WINDOW_POS;
    });
    ASSERT_NE(hide, calls.rend());
    EXPECT_EQ(hide->window, HeadlessMainWindow());
    EXPECT_EQ(hide->insertAfter, 1u);
    EXPECT_EQ(hide->flags, 0x81u);
    EXPECT_EQ(hide->x, 0);
    EXPECT_EQ(hide->y, 0);
    EXPECT_EQ(hide->width, 0);
    EXPECT_EQ(hide->height, 0);

    StartAgain();
    EXPECT_TRUE(HeadlessDisplayOpen());
    EXPECT_TRUE(HeadlessWindowVisible(HeadlessMainWindow()));
    ExpectFrame(Screen(), before, "resumed"); // the minimise button is up again
    EXPECT_EQ(gameState.level, game.level);
    EXPECT_EQ(gameState.shownScore, game.shownScore);
    TapIn(HELP_BUTTON);
    EXPECT_TRUE(uiState.panelOpen);
}

TEST_F(ControlsTest, APanelOpenAcrossASuspensionStillAnswers) {
    StartGame();
    const auto cells = BoardCells();
    const Frame before = Screen();
    TapIn(START_STOP_BUTTON);
    const Frame question = Screen();
    HeadlessFocusLoss();
    HeadlessPump();
    EXPECT_FALSE(HeadlessDisplayOpen());
    EXPECT_FALSE(HeadlessWindowVisible(HeadlessMainWindow()));

    StartAgain();
    ExpectFrame(Screen(), question, "resumed");
    EXPECT_TRUE(uiState.panelOpen);
    TapIn(NO_BUTTON);
    EXPECT_FALSE(uiState.panelOpen);
    EXPECT_TRUE(gameState.running);
    EXPECT_EQ(BoardCells(), cells);
    ExpectFrame(Screen(), before, "answered");
}

} // namespace
