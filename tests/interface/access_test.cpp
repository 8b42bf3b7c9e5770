// access_test.cpp: play without a pointer on the headless device: the targets the game
// describes, the focus moving over them, and whole games by keys giving the pen's own frames.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "interface/controls.h"
#include "interface/game_flow.h"
#include "platform/device.h"
#include "platform/headless.h"
#include "rules/rules.h"
#include "tests/interface/game_driver.h"

namespace {

// The handheld's virtual keys the desktop hands to the game beside the access actions.
constexpr uint32_t VK_TAB_KEY = 0x09;
constexpr uint32_t VK_RETURN_KEY = 0x0D;
constexpr uint32_t VK_ESCAPE_KEY = 0x1B;
constexpr uint32_t NO_KEY = 0;

// A target as a test names it: a cell by its place, anything else by which it is.
struct Goal {
    DeviceTargetKind kind;
    DeviceTargetWhat what;
    int32_t col;
    int32_t row;
};

Goal CellGoal(int32_t col, int32_t row) {
    return Goal{TARGET_CELL, TARGET_EMPTY, col, row};
}
Goal Button(DeviceTargetWhat what) {
    return Goal{TARGET_BUTTON, what, -1, -1};
}
Goal Answer(DeviceTargetWhat what) {
    return Goal{TARGET_ANSWER, what, -1, -1};
}

bool Is(const DeviceTarget& target, const Goal& goal) {
    if (target.kind != goal.kind) {
        return false;
    }
    return goal.kind == TARGET_CELL ? target.column == goal.col && target.row == goal.row
                                    : target.what == goal.what;
}

int32_t IndexOf(const Goal& goal) {
    const DeviceTargets* targets = CoreTargets();
    for (int32_t i = 0; i < targets->count; ++i) {
        if (Is(targets->targets[i], goal)) {
            return i;
        }
    }
    return -1;
}

std::string Describe(int32_t index) {
    if (index < 0) {
        return "no focus";
    }
    const DeviceTarget& target = CoreTargets()->targets[index];
    if (target.kind == TARGET_CELL) {
        return "cell (" + std::to_string(target.column) + ", " + std::to_string(target.row) + ")";
    }
    return target.name != nullptr ? target.name : "?";
}

std::string Describe(const Goal& goal) {
    const int32_t index = IndexOf(goal);
    if (index >= 0) {
        return Describe(index);
    }
    return goal.kind == TARGET_CELL ? "unlisted cell" : "unlisted target";
}

// A key as a device hands it over: the key itself to the game, the action beside it.
void Press(uint32_t virtualKey, DeviceAccessAction action) {
    if (virtualKey != NO_KEY) {
        CoreInput(INPUT_KEY_DOWN, static_cast<int32_t>(virtualKey), 0);
    }
    CoreAccess(action);
    if (virtualKey != NO_KEY) {
        CoreInput(INPUT_KEY_UP, static_cast<int32_t>(virtualKey), 0);
    }
    HeadlessPump();
}

void Move(DeviceAccessAction action) {
    Press(NO_KEY, action);
}

void ShowFocus() {
    if (CoreFocus() < 0) {
        Move(ACCESS_NEXT); // the first key only shows the focus
    }
}

DeviceRect RectOf(const Goal& goal) {
    const int32_t index = IndexOf(goal);
    EXPECT_GE(index, 0) << Describe(goal);
    return index >= 0 ? CoreTargets()->targets[index].rect : DeviceRect{0, 0, 0, 0};
}

// Takes the focus to the goal by keys alone: arrows over the board, Tab and Shift+Tab
// elsewhere, the shorter way round.
void Reach(const Goal& goal) {
    ShowFocus();
    const int32_t wanted = IndexOf(goal);
    ASSERT_GE(wanted, 0) << "not listed: " << Describe(goal);
    for (int step = 0; step < 200 && CoreFocus() != wanted; ++step) {
        const DeviceTarget& at = CoreTargets()->targets[CoreFocus()];
        if (at.kind == TARGET_CELL && goal.kind == TARGET_CELL) {
            if (at.column != goal.col) {
                Move(at.column < goal.col ? ACCESS_RIGHT : ACCESS_LEFT);
            } else {
                Move(at.row < goal.row ? ACCESS_DOWN : ACCESS_UP);
            }
            continue;
        }
        const int32_t count = CoreTargets()->count;
        const int32_t forward = ((wanted - CoreFocus()) % count + count) % count;
        Press(VK_TAB_KEY, forward <= count - forward ? ACCESS_NEXT : ACCESS_PREVIOUS);
    }
    ASSERT_EQ(CoreFocus(), wanted)
        << "focus on " << Describe(CoreFocus()) << ", wanted " << Describe(goal);
}

// One step of a scripted game: the target tapped, or Escape; and a board to set before it.
struct Step {
    Goal goal;
    bool escape;
    std::vector<std::string> board; // empty: the board as the game has it
    DevicePanel opens;              // the panel open after the step
};

const std::vector<std::string> NEAR_WIN = {
    "o...........", "o...........", "............", "oo..........", "............", "............",
    "............", "............", "............", "............", "............", "............",
};
const std::vector<std::string> FOUR_IN_A_ROW = {
    "............", "............", "............", "............", "............", "oooo........",
    "............", "............", "............", "............", "............", "............",
};

// Every panel opened and answered, a level won, a block tapped twice, a game lost, a new game
// stopped, and the program ended.
std::vector<Step> WholeGame() {
    return {
        {Button(TARGET_HELP), false, {}, DEVICE_PANEL_RULES},
        {Answer(TARGET_CLOSE_MARK), true, {}, DEVICE_PANEL_NONE}, // Escape closes the rules
        {Button(TARGET_ABOUT), false, {}, DEVICE_PANEL_ABOUT},
        {Answer(TARGET_CLOSE_MARK), false, {}, DEVICE_PANEL_NONE},
        {Button(TARGET_START_STOP), false, {}, DEVICE_PANEL_NONE},
        {CellGoal(7, 4), false, {}, DEVICE_PANEL_NONE},
        {CellGoal(7, 4), false, {}, DEVICE_PANEL_NONE}, // the same cell again: nothing happens
        {Button(TARGET_START_STOP), false, {}, DEVICE_PANEL_STOP},
        {Answer(TARGET_NO), true, {}, DEVICE_PANEL_NONE}, // Escape says "No"
        {Button(TARGET_EXIT), false, {}, DEVICE_PANEL_EXIT},
        {Answer(TARGET_NO), false, {}, DEVICE_PANEL_NONE},
        {CellGoal(0, 2), false, NEAR_WIN, DEVICE_PANEL_NEW_LEVEL}, // every block joined
        {Answer(TARGET_OK), false, {}, DEVICE_PANEL_NONE},
        {CellGoal(11, 11), false, {}, DEVICE_PANEL_NONE},
        {CellGoal(4, 5), false, FOUR_IN_A_ROW, DEVICE_PANEL_LOST}, // five in a row
        {Answer(TARGET_OK), false, {}, DEVICE_PANEL_NONE},
        {Button(TARGET_START_STOP), false, {}, DEVICE_PANEL_NONE},
        {Button(TARGET_START_STOP), false, {}, DEVICE_PANEL_STOP},
        {Answer(TARGET_YES), false, {}, DEVICE_PANEL_NONE}, // the game stops
        {Button(TARGET_EXIT), false, {}, DEVICE_PANEL_EXIT},
        {Answer(TARGET_YES), false, {}, DEVICE_PANEL_NONE}, // the program ends
    };
}

// Every frame shown during each step, step by step.
using Recording = std::vector<std::vector<Frame>>;

Recording Record(bool byKeys) {
    StartProgram(11, true);
    Recording recording;
    for (const Step& step : WholeGame()) {
        if (!step.board.empty()) {
            SetBoard(step.board);
        }
        if (byKeys) {
            if (!step.escape) {
                Reach(step.goal);
            }
            HeadlessClearFrames(); // moving the focus shows nothing: checked below
            Press(step.escape ? VK_ESCAPE_KEY : VK_RETURN_KEY,
                  step.escape ? ACCESS_ESCAPE : ACCESS_TAP);
        } else {
            const DeviceRect rect = RectOf(step.goal);
            HeadlessClearFrames();
            Tap((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        }
        EXPECT_EQ(CoreTargets()->panel, step.opens) << "after step " << recording.size();
        recording.push_back(HeadlessFrames());
        recording.back().push_back(Screen());
    }
    EXPECT_EQ(gameState.level, 0); // stopped, after a level won and a game lost
    EXPECT_TRUE(HeadlessQuitPosted());
    return recording;
}

TEST(AccessGameTest, AWholeGameByKeysShowsThePensFramesTapForTap) {
    const Recording byPen = Record(false);
    const Recording byKeys = Record(true);
    ASSERT_EQ(byKeys.size(), byPen.size());
    for (size_t step = 0; step < byPen.size(); ++step) {
        SCOPED_TRACE(::testing::Message() << "step " << step);
        ASSERT_EQ(byKeys[step].size(), byPen[step].size());
        for (size_t frame = 0; frame < byPen[step].size(); ++frame) {
            ExpectFrame(byKeys[step][frame], byPen[step][frame],
                        "step" + std::to_string(step) + "-frame" + std::to_string(frame));
        }
    }
}

TEST(AccessGameTest, MovingTheFocusShowsNothingAndThePenHidesIt) {
    StartProgram(11, true);
    TapIn(START_STOP_BUTTON);
    const Frame before = Screen();
    HeadlessClearFrames();
    EXPECT_EQ(CoreFocus(), -1);
    Press(VK_TAB_KEY, ACCESS_NEXT); // only shows the focus, where it was: Start/Stop
    EXPECT_EQ(CoreFocus(), IndexOf(Button(TARGET_START_STOP)));
    Move(ACCESS_UP);
    Move(ACCESS_LEFT);
    EXPECT_EQ(CoreFocus(), IndexOf(CellGoal(1, 11)));
    EXPECT_TRUE(HeadlessFrames().empty());
    ExpectFrame(Screen(), before, "unchanged");
    EXPECT_EQ(gameState.level, 1);

    Tap(2, 242); // a pen tap on no target hides the focus; the next key shows it again
    EXPECT_EQ(CoreFocus(), -1);
    Move(ACCESS_RIGHT);
    EXPECT_EQ(CoreFocus(), IndexOf(CellGoal(1, 11)));
}

// ---------------------------------------------------------------------------------------------
// The focus moves.

enum class Setting { IDLE, PLAYING, STOP_QUESTION, RULES };

void Arrange(Setting setting) {
    StartProgram(11);
    if (setting != Setting::IDLE) {
        TapIn(START_STOP_BUTTON);
    }
    if (setting == Setting::STOP_QUESTION) {
        TapIn(START_STOP_BUTTON);
    } else if (setting == Setting::RULES) {
        TapIn(HELP_BUTTON);
    }
}

struct FocusCase {
    const char* name;
    Setting setting;
    Goal from;
    DeviceAccessAction action;
    Goal expected;
};

const FocusCase FOCUS_CASES[] = {
    {"right within a row", Setting::PLAYING, CellGoal(3, 4), ACCESS_RIGHT, CellGoal(4, 4)},
    {"up within a column", Setting::PLAYING, CellGoal(3, 4), ACCESS_UP, CellGoal(3, 3)},
    {"left edge stops", Setting::PLAYING, CellGoal(0, 6), ACCESS_LEFT, CellGoal(0, 6)},
    {"right edge stops", Setting::PLAYING, CellGoal(11, 6), ACCESS_RIGHT, CellGoal(11, 6)},
    {"top edge stops", Setting::PLAYING, CellGoal(5, 0), ACCESS_UP, CellGoal(5, 0)},
    {"bottom row, left, to Start/Stop", Setting::PLAYING, CellGoal(1, 11), ACCESS_DOWN,
     Button(TARGET_START_STOP)},
    {"bottom row, middle, to Start/Stop", Setting::PLAYING, CellGoal(7, 11), ACCESS_DOWN,
     Button(TARGET_START_STOP)},
    {"bottom row under minimise", Setting::PLAYING, CellGoal(9, 11), ACCESS_DOWN,
     Button(TARGET_MINIMIZE)},
    {"bottom row under exit", Setting::PLAYING, CellGoal(11, 11), ACCESS_DOWN, Button(TARGET_EXIT)},
    {"Start/Stop up to the board", Setting::PLAYING, Button(TARGET_START_STOP), ACCESS_UP,
     CellGoal(2, 11)},
    {"exit up to the board", Setting::PLAYING, Button(TARGET_EXIT), ACCESS_UP, CellGoal(11, 11)},
    {"down the wide buttons", Setting::PLAYING, Button(TARGET_START_STOP), ACCESS_DOWN,
     Button(TARGET_HELP)},
    {"About down stops", Setting::PLAYING, Button(TARGET_ABOUT), ACCESS_DOWN, Button(TARGET_ABOUT)},
    {"About right to minimise", Setting::PLAYING, Button(TARGET_ABOUT), ACCESS_RIGHT,
     Button(TARGET_MINIMIZE)},
    {"minimise right to exit", Setting::PLAYING, Button(TARGET_MINIMIZE), ACCESS_RIGHT,
     Button(TARGET_EXIT)},
    {"exit right stops", Setting::PLAYING, Button(TARGET_EXIT), ACCESS_RIGHT, Button(TARGET_EXIT)},
    {"minimise left to About", Setting::PLAYING, Button(TARGET_MINIMIZE), ACCESS_LEFT,
     Button(TARGET_ABOUT)},
    {"Tab from the last cell to Start/Stop", Setting::PLAYING, CellGoal(11, 11), ACCESS_NEXT,
     Button(TARGET_START_STOP)},
    {"Tab from exit round to the first cell", Setting::PLAYING, Button(TARGET_EXIT), ACCESS_NEXT,
     CellGoal(0, 0)},
    {"Shift+Tab from the first cell round to exit", Setting::PLAYING, CellGoal(0, 0),
     ACCESS_PREVIOUS, Button(TARGET_EXIT)},
    {"no game: Start/Stop up stays, the board does not answer", Setting::IDLE,
     Button(TARGET_START_STOP), ACCESS_UP, Button(TARGET_START_STOP)},
    {"no game: Tab from exit round to Start/Stop", Setting::IDLE, Button(TARGET_EXIT), ACCESS_NEXT,
     Button(TARGET_START_STOP)},
    {"no game: Start/Stop right to minimise", Setting::IDLE, Button(TARGET_START_STOP),
     ACCESS_RIGHT, Button(TARGET_MINIMIZE)},
    {"question: Yes right to No", Setting::STOP_QUESTION, Answer(TARGET_YES), ACCESS_RIGHT,
     Answer(TARGET_NO)},
    {"question: No left to Yes", Setting::STOP_QUESTION, Answer(TARGET_NO), ACCESS_LEFT,
     Answer(TARGET_YES)},
    {"question: No down stays", Setting::STOP_QUESTION, Answer(TARGET_NO), ACCESS_DOWN,
     Answer(TARGET_NO)},
    {"question: Tab from No round to Yes", Setting::STOP_QUESTION, Answer(TARGET_NO), ACCESS_NEXT,
     Answer(TARGET_YES)},
    {"rules: the X mark alone", Setting::RULES, Answer(TARGET_CLOSE_MARK), ACCESS_UP,
     Answer(TARGET_CLOSE_MARK)},
};

class FocusMoveTest : public ::testing::TestWithParam<FocusCase> {
  protected:
    void TearDown() override { EndProgram(); }
};

TEST_P(FocusMoveTest, LandsOnTheExpectedTarget) {
    const FocusCase& c = GetParam();
    Arrange(c.setting);
    const int32_t from = IndexOf(c.from);
    ASSERT_GE(from, 0) << Describe(c.from);
    CoreFocusTarget(from);
    HeadlessPump();
    ASSERT_EQ(CoreFocus(), from);
    Move(c.action);
    EXPECT_EQ(Describe(CoreFocus()), Describe(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Moves, FocusMoveTest, ::testing::ValuesIn(FOCUS_CASES),
                         [](const ::testing::TestParamInfo<FocusCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

class FocusFollowsTest : public ::testing::Test {
  protected:
    void TearDown() override { EndProgram(); }
};

TEST_F(FocusFollowsTest, APanelTakesTheFocusAndGivesItBack) {
    Arrange(Setting::PLAYING);
    Reach(Button(TARGET_HELP));
    Press(VK_RETURN_KEY, ACCESS_TAP);
    ASSERT_TRUE(uiState.panelOpen);
    EXPECT_EQ(Describe(CoreFocus()), Describe(Answer(TARGET_CLOSE_MARK)));
    Press(VK_RETURN_KEY, ACCESS_TAP);
    EXPECT_FALSE(uiState.panelOpen);
    EXPECT_EQ(Describe(CoreFocus()), Describe(Button(TARGET_HELP)));

    // Down and back up returns to the cell the focus left, not the nearest one.
    Reach(CellGoal(5, 11));
    Move(ACCESS_DOWN);
    Move(ACCESS_UP);
    EXPECT_EQ(Describe(CoreFocus()), Describe(CellGoal(5, 11)));

    // A lost game's board stops answering: the focus goes to Start/Stop.
    SetBoard(FOUR_IN_A_ROW);
    Reach(CellGoal(4, 5));
    Press(VK_RETURN_KEY, ACCESS_TAP);
    ASSERT_TRUE(uiState.pendingGameOver);
    EXPECT_EQ(Describe(CoreFocus()), Describe(Answer(TARGET_OK)));
    Press(VK_RETURN_KEY, ACCESS_TAP);
    EXPECT_EQ(Describe(CoreFocus()), Describe(Button(TARGET_START_STOP)));
}

TEST_F(FocusFollowsTest, TheWayBackHoldsOnlyForTheTargetJustReached) {
    Arrange(Setting::PLAYING);
    CoreFocusTarget(IndexOf(Button(TARGET_EXIT)));
    HeadlessPump();
    const struct {
        DeviceAccessAction action;
        Goal expected;
    } moves[] = {
        {ACCESS_UP, CellGoal(11, 11)},      {ACCESS_DOWN, Button(TARGET_EXIT)},
        {ACCESS_UP, CellGoal(11, 11)},      {ACCESS_LEFT, CellGoal(10, 11)},
        {ACCESS_UP, CellGoal(10, 10)},      {ACCESS_DOWN, CellGoal(10, 11)},
        {ACCESS_DOWN, Button(TARGET_EXIT)}, {ACCESS_LEFT, Button(TARGET_MINIMIZE)},
        {ACCESS_UP, CellGoal(9, 11)},
    };
    for (const auto& move : moves) {
        Move(move.action);
        EXPECT_EQ(Describe(CoreFocus()), Describe(move.expected));
    }
}

// Escape takes a one-answer panel's only answer, as a message box's Escape takes its OK.
struct EscapeCase {
    const char* name;
    std::vector<std::string> board;
    Goal cell;
    DevicePanel panel;
    int32_t levelAfter;
    DeviceGamePhase phaseAfter;
};

const EscapeCase ESCAPE_CASES[] = {
    {"won level", NEAR_WIN, CellGoal(0, 2), DEVICE_PANEL_NEW_LEVEL, 2, DEVICE_PLAYING},
    {"lost game", FOUR_IN_A_ROW, CellGoal(4, 5), DEVICE_PANEL_LOST, 1, DEVICE_LOST},
};

TEST_F(FocusFollowsTest, EscapeTakesTheOnlyAnswerOfAOneAnswerPanel) {
    for (const EscapeCase& c : ESCAPE_CASES) {
        SCOPED_TRACE(c.name);
        Arrange(Setting::PLAYING);
        SetBoard(c.board);
        // By pen, so the focus is hidden: Escape answers all the same.
        TapIn(CellRect(c.cell.col, c.cell.row));
        ASSERT_EQ(CoreTargets()->panel, c.panel);
        Press(VK_ESCAPE_KEY, ACCESS_ESCAPE);
        EXPECT_FALSE(uiState.panelOpen);
        EXPECT_EQ(CoreTargets()->panel, DEVICE_PANEL_NONE);
        EXPECT_EQ(gameState.level, c.levelAfter);
        EXPECT_EQ(CoreTargets()->phase, c.phaseAfter);
        EndProgram();
    }

    // Without a panel Escape taps nothing.
    Arrange(Setting::PLAYING);
    const Frame playing = Screen();
    Press(VK_ESCAPE_KEY, ACCESS_ESCAPE);
    ExpectFrame(Screen(), playing, "playing");
    EXPECT_FALSE(uiState.panelOpen);
}

// ---------------------------------------------------------------------------------------------
// Keys never do what the player did not aim at.

// One input as the player gives it, all of a case's inputs queued before the program takes any:
// a second press that comes while the first one's panel is still sliding in.
enum class Input { ENTER, ESCAPE, RIGHT, CLICK };

void Give(Input input, const Goal& goal) {
    switch (input) {
    case Input::ENTER:
        CoreInput(INPUT_KEY_DOWN, VK_RETURN_KEY, 0);
        CoreAccess(ACCESS_TAP);
        CoreInput(INPUT_KEY_UP, VK_RETURN_KEY, 0);
        break;
    case Input::ESCAPE:
        CoreInput(INPUT_KEY_DOWN, VK_ESCAPE_KEY, 0);
        CoreAccess(ACCESS_ESCAPE);
        CoreInput(INPUT_KEY_UP, VK_ESCAPE_KEY, 0);
        break;
    case Input::RIGHT:
        CoreAccess(ACCESS_RIGHT);
        break;
    case Input::CLICK: {
        const DeviceRect rect = RectOf(goal);
        HeadlessTap((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        break;
    }
    }
}

struct QuickCase {
    const char* name;
    std::vector<std::string> board; // empty: a game as dealt
    Goal goal;                      // where the focus is, or the pen clicks
    std::vector<Input> inputs;
    DevicePanel panel; // open afterwards
    int32_t blocksAdded;
};

// Two blocks far apart: a turn between them neither wins nor loses.
const std::vector<std::string> APART = {
    "o...........", "............", "............", "............", "............", "............",
    "............", "............", "............", "............", "............", "...........o",
};

const QuickCase QUICK_CASES[] = {
    {"Enter twice on exit",
     {},
     Button(TARGET_EXIT),
     {Input::ENTER, Input::ENTER},
     DEVICE_PANEL_EXIT,
     0},
    {"Enter twice on Start/Stop",
     {},
     Button(TARGET_START_STOP),
     {Input::ENTER, Input::ENTER},
     DEVICE_PANEL_STOP,
     0},
    {"double-click on exit",
     {},
     Button(TARGET_EXIT),
     {Input::CLICK, Input::CLICK},
     DEVICE_PANEL_EXIT,
     0},
    {"double-click on Start/Stop",
     {},
     Button(TARGET_START_STOP),
     {Input::CLICK, Input::CLICK},
     DEVICE_PANEL_STOP,
     0},
    {"Enter on the losing cell, then Escape",
     FOUR_IN_A_ROW,
     CellGoal(4, 5),
     {Input::ENTER, Input::ESCAPE},
     DEVICE_PANEL_LOST,
     -4}, // the line of five is gone
    {"Enter on the winning cell, then Enter",
     NEAR_WIN,
     CellGoal(0, 2),
     {Input::ENTER, Input::ENTER},
     DEVICE_PANEL_NEW_LEVEL,
     1},
    // No panel opens: the second tap acts on what the first turn ends with.
    {"Enter, right, Enter on the board",
     APART,
     CellGoal(3, 3),
     {Input::ENTER, Input::RIGHT, Input::ENTER},
     DEVICE_PANEL_NONE,
     2},
};

int32_t Blocks() {
    int32_t blocks = 0;
    for (int32_t cell : BoardCells()) {
        blocks += cell == CELL_BLOCK ? 1 : 0;
    }
    return blocks;
}

class QuickPressTest : public ::testing::TestWithParam<QuickCase> {
  protected:
    void TearDown() override { EndProgram(); }
};

TEST_P(QuickPressTest, APanelOpenedByTheFirstIsNotAnsweredByTheSecond) {
    const QuickCase& c = GetParam();
    Arrange(Setting::PLAYING);
    if (!c.board.empty()) {
        SetBoard(c.board);
    }
    if (c.inputs.front() != Input::CLICK) {
        Reach(c.goal);
    }
    const int32_t blocks = Blocks();
    for (Input input : c.inputs) {
        Give(input, c.goal);
    }
    HeadlessPump();
    EXPECT_FALSE(HeadlessQuitPosted());
    EXPECT_EQ(CoreTargets()->panel, c.panel);
    EXPECT_TRUE(gameState.running);
    EXPECT_EQ(Blocks() - blocks, c.blocksAdded);
    if (c.panel == DEVICE_PANEL_NONE) {
        return;
    }
    // Pressed once the panel is open, the key answers it.
    ShowFocus(); // after a click
    EXPECT_EQ(Describe(CoreFocus()), Describe(Answer(CoreTargets()->targets[0].what)));
    Press(VK_RETURN_KEY, ACCESS_TAP);
    EXPECT_EQ(CoreTargets()->panel, DEVICE_PANEL_NONE);
}

INSTANTIATE_TEST_SUITE_P(Presses, QuickPressTest, ::testing::ValuesIn(QUICK_CASES),
                         [](const ::testing::TestParamInfo<QuickCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

// The pen's messages as the game takes them, through the program's own loop, until the queue
// runs dry.
std::vector<uint32_t> PumpNotingThePen() {
    std::vector<uint32_t> pen;
    Message message{};
    while (GetMessage(&message, nullptr, 0, 0) != 0) {
        if (message.message == WM_LBUTTONDOWN || message.message == WM_LBUTTONUP) {
            pen.push_back(message.message);
        }
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return pen;
}

TEST_F(FocusFollowsTest, AKeyTapWhileThePenIsHeldTapsNothing) {
    StartProgram(11);
    ShowFocus(); // on Start/Stop
    const DeviceRect help = RectOf(Button(TARGET_HELP));
    const int32_t x = (help.left + help.right) / 2;
    const int32_t y = (help.top + help.bottom) / 2;
    HeadlessPenDown(x, y);
    std::vector<uint32_t> pen = PumpNotingThePen();
    for (int i = 0; i < 2; ++i) { // the first only shows the focus the pen hid
        Give(Input::ENTER, Button(TARGET_START_STOP));
        const std::vector<uint32_t> more = PumpNotingThePen();
        pen.insert(pen.end(), more.begin(), more.end());
    }
    EXPECT_EQ(CoreFocus(), IndexOf(Button(TARGET_START_STOP)));
    HeadlessPenUp(x, y);
    const std::vector<uint32_t> more = PumpNotingThePen();
    pen.insert(pen.end(), more.begin(), more.end());
    EXPECT_EQ(pen, (std::vector<uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(CoreTargets()->panel, DEVICE_PANEL_RULES); // what the pen aimed at
    EXPECT_FALSE(gameState.running);

    // Once the pen is up, a key taps again.
    Press(VK_RETURN_KEY, ACCESS_TAP);
    EXPECT_EQ(CoreTargets()->panel, DEVICE_PANEL_NONE);
}

// While a key's turn or answer is drawn, the ring is shown only over a target nothing else is
// being drawn over: never over a panel sliding in above it, nor where a panel slides away from.
struct RingCase {
    const char* name;
    std::vector<std::string> board;
    Goal cell;       // tapped by keys first
    bool thenAnswer; // then the panel it opened is answered by keys, and that step is watched
    bool ringThroughout;
    Goal focusAfter;
};

const RingCase RING_CASES[] = {
    {"a turn", APART, CellGoal(4, 5), false, true, CellGoal(4, 5)},
    {"a losing turn", FOUR_IN_A_ROW, CellGoal(4, 5), false, false, Answer(TARGET_OK)},
    {"the lost game's OK", FOUR_IN_A_ROW, CellGoal(4, 5), true, false, Button(TARGET_START_STOP)},
    {"a winning turn", NEAR_WIN, CellGoal(0, 2), false, false, Answer(TARGET_OK)},
};

bool Differs(const Frame& a, const Frame& b, int32_t x, int32_t y) {
    if (x < 0 || x >= 240 || y < 0 || y >= 320) {
        return false;
    }
    const size_t at = static_cast<size_t>(y * 240 + x) * 2;
    return a[at] != b[at] || a[at + 1] != b[at + 1];
}

// Something else was drawn over the target: its pixels changed, and so did the pixels right
// around it (a target redrawn on its own changes only inside itself, a neighbour only outside).
bool DrawnOver(const Frame& now, const Frame& before, const DeviceRect& rect) {
    bool inside = false;
    for (int32_t y = rect.top; y < rect.bottom && !inside; ++y) {
        for (int32_t x = rect.left; x < rect.right && !inside; ++x) {
            inside = Differs(now, before, x, y);
        }
    }
    bool around = false;
    for (int32_t x = rect.left - 1; x <= rect.right; ++x) {
        around =
            around || Differs(now, before, x, rect.top - 1) || Differs(now, before, x, rect.bottom);
    }
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        around =
            around || Differs(now, before, rect.left - 1, y) || Differs(now, before, rect.right, y);
    }
    return inside && around;
}

TEST(AccessRingTest, TheRingIsShownOnlyOverWhatIsOnScreen) {
    for (const RingCase& c : RING_CASES) {
        SCOPED_TRACE(c.name);
        StartProgram(11, true);
        TapIn(START_STOP_BUTTON);
        SetBoard(c.board);
        Reach(c.cell);
        if (c.thenAnswer) {
            Press(VK_RETURN_KEY, ACCESS_TAP);
            ASSERT_TRUE(uiState.panelOpen);
        }
        const Frame before = Screen();
        HeadlessClearFrames();
        Press(VK_RETURN_KEY, ACCESS_TAP);
        const std::vector<Frame>& frames = HeadlessFrames();
        const std::vector<HeadlessRing>& rings = HeadlessRings();
        ASSERT_EQ(rings.size(), frames.size());
        ASSERT_GT(frames.size(), 1u);
        for (size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "frame " << i);
            if (!rings[i].shown) {
                EXPECT_FALSE(c.ringThroughout);
                continue;
            }
            const DeviceRect& ring = rings[i].rect;
            EXPECT_FALSE(DrawnOver(frames[i], i > 0 ? frames[i - 1] : before, ring))
                << "ring at " << ring.left << "," << ring.top;
        }
        EXPECT_EQ(Describe(CoreFocus()), Describe(c.focusAfter));
        EndProgram();
    }
}

// ---------------------------------------------------------------------------------------------
// The description of each state, against the board and the layout.

void ExpectCells(bool answering, const char* phase) {
    SCOPED_TRACE(phase);
    const DeviceTargets* targets = CoreTargets();
    ASSERT_EQ(targets->count, 144 + 5);
    for (int32_t row = 0; row < 12; ++row) {
        for (int32_t col = 0; col < 12; ++col) {
            const DeviceTarget& cell = targets->targets[row * 12 + col];
            ASSERT_EQ(cell.kind, TARGET_CELL);
            EXPECT_EQ(cell.row, row);
            EXPECT_EQ(cell.column, col);
            EXPECT_EQ(cell.answers, answering);
            EXPECT_EQ(cell.name, nullptr);
            const Rect rect = CellRect(col, row);
            EXPECT_TRUE(cell.rect.left == rect.left && cell.rect.top == rect.top &&
                        cell.rect.right == rect.right && cell.rect.bottom == rect.bottom);
        }
    }
    struct Expected {
        DeviceTargetWhat what;
        Rect rect;
        const char* name;
    };
    const Expected buttons[] = {
        {TARGET_START_STOP, START_STOP_BUTTON, "Start/Stop"},
        {TARGET_HELP, HELP_BUTTON, "Help"},
        {TARGET_ABOUT, ABOUT_BUTTON, "About"},
        {TARGET_MINIMIZE, MINIMIZE_BUTTON, "Minimise"},
        {TARGET_EXIT, CLOSE_BUTTON, "Exit"},
    };
    for (int32_t i = 0; i < 5; ++i) {
        const DeviceTarget& button = targets->targets[144 + i];
        EXPECT_EQ(button.kind, TARGET_BUTTON);
        EXPECT_EQ(button.what, buttons[i].what);
        EXPECT_STREQ(button.name, buttons[i].name);
        EXPECT_TRUE(button.answers);
        EXPECT_EQ(button.rect.left, buttons[i].rect.left);
        EXPECT_EQ(button.rect.bottom, buttons[i].rect.bottom);
    }
    EXPECT_EQ(targets->panel, DEVICE_PANEL_NONE);
    EXPECT_EQ(targets->panelText, nullptr);
}

DeviceTargetWhat WhatOf(int32_t value) {
    return value == CELL_BLOCK      ? TARGET_BLOCK
           : value == CELL_OBSTACLE ? TARGET_OBSTACLE
                                    : TARGET_EMPTY;
}

void ExpectStates(const std::vector<int32_t>& cells, const char* phase) {
    SCOPED_TRACE(phase);
    for (int32_t row = 0; row < 12; ++row) {
        for (int32_t col = 0; col < 12; ++col) {
            EXPECT_EQ(CoreTargets()->targets[row * 12 + col].what, WhatOf(cells[col * 12 + row]))
                << "cell (" << col << ", " << row << ")";
        }
    }
}

void ExpectPanel(DevicePanel panel, const std::string& text,
                 const std::vector<std::pair<DeviceTargetWhat, Rect>>& answers) {
    const DeviceTargets* targets = CoreTargets();
    EXPECT_EQ(targets->panel, panel);
    ASSERT_NE(targets->panelText, nullptr);
    EXPECT_EQ(std::string(targets->panelText), text);
    ASSERT_EQ(targets->count, static_cast<int32_t>(answers.size()));
    for (size_t i = 0; i < answers.size(); ++i) {
        const DeviceTarget& answer = targets->targets[i];
        EXPECT_EQ(answer.kind, TARGET_ANSWER);
        EXPECT_EQ(answer.what, answers[i].first);
        EXPECT_TRUE(answer.answers);
        EXPECT_EQ(answer.rect.left, answers[i].second.left);
        EXPECT_EQ(answer.rect.top, answers[i].second.top);
        EXPECT_EQ(answer.rect.right, answers[i].second.right);
        EXPECT_EQ(answer.rect.bottom, answers[i].second.bottom);
    }
}

class TargetsTest : public ::testing::Test {
  protected:
    void TearDown() override { EndProgram(); }
};

// The five buttons alone, in their order, as the start-up and idle pictures leave them.
void ExpectButtonsAlone(const char* phase) {
    SCOPED_TRACE(phase);
    const DeviceTargets* targets = CoreTargets();
    const DeviceTargetWhat buttons[] = {TARGET_START_STOP, TARGET_HELP, TARGET_ABOUT,
                                        TARGET_MINIMIZE, TARGET_EXIT};
    ASSERT_EQ(targets->count, 5);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(targets->targets[i].kind, TARGET_BUTTON);
        EXPECT_EQ(targets->targets[i].what, buttons[i]);
        EXPECT_TRUE(targets->targets[i].answers);
    }
    EXPECT_EQ(targets->phase, DEVICE_NO_GAME);
    EXPECT_EQ(targets->panel, DEVICE_PANEL_NONE);
}

TEST_F(TargetsTest, IdleAndPlayingListTheBoardAndTheButtons) {
    StartProgram(5);
    // The start-up picture covers the board: no cell is on screen to be read.
    ExpectButtonsAlone("start-up");

    TapIn(START_STOP_BUTTON);
    ExpectCells(true, "dealt");
    EXPECT_EQ(CoreTargets()->phase, DEVICE_PLAYING);
    EXPECT_EQ(CoreTargets()->level, 1);
    EXPECT_EQ(CoreTargets()->score, LargestGroupOf(BoardCells()));
    ExpectStates(BoardCells(), "dealt");

    // A turn: the new block is described, with the new score.
    int32_t col = 0;
    int32_t row = 0;
    while (Cell(col, row) != CELL_EMPTY) {
        ++col;
    }
    const uint32_t serial = CoreTargets()->serial;
    TapIn(CellRect(col, row));
    ASSERT_FALSE(uiState.panelOpen) << "pick a seed whose first empty cell neither wins nor loses";
    EXPECT_EQ(CoreTargets()->targets[col].what, TARGET_BLOCK);
    ExpectStates(BoardCells(), "a turn");
    EXPECT_EQ(CoreTargets()->score, gameState.shownScore);
    EXPECT_NE(CoreTargets()->serial, serial);

    // A stopped game leaves the idle picture over the board; the next game's board is listed.
    TapIn(START_STOP_BUTTON);
    TapIn(YES_BUTTON);
    ExpectButtonsAlone("stopped");
    TapIn(START_STOP_BUTTON);
    ExpectCells(true, "dealt again");
    ExpectStates(BoardCells(), "dealt again");
}

// A panel is described from the first step of its slide, so a reader tells of it as it starts to
// show; the frames before the slide (a turn's animation) still go with the board.
struct SlideCase {
    const char* name;
    std::vector<std::string> board; // set after the game starts, or empty
    Rect tap;
    DevicePanel panel;
};

TEST(AccessSlideTest, APanelIsDescribedFromTheFirstStepOfItsSlide) {
    const SlideCase cases[] = {
        {"rules", {}, HELP_BUTTON, DEVICE_PANEL_RULES},
        {"about", {}, ABOUT_BUTTON, DEVICE_PANEL_ABOUT},
        {"exit", {}, CLOSE_BUTTON, DEVICE_PANEL_EXIT},
        {"stop", {}, START_STOP_BUTTON, DEVICE_PANEL_STOP},
        {"level won", NEAR_WIN, CellRect(0, 2), DEVICE_PANEL_NEW_LEVEL},
        {"game lost", FOUR_IN_A_ROW, CellRect(4, 5), DEVICE_PANEL_LOST},
    };
    for (const SlideCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartProgram(11, true);
        TapIn(START_STOP_BUTTON);
        if (!c.board.empty()) {
            SetBoard(c.board);
        }
        const Frame before = Screen();
        HeadlessClearFrames();
        TapIn(c.tap);
        ASSERT_EQ(CoreTargets()->panel, c.panel);
        const std::vector<Frame>& frames = HeadlessFrames();
        const std::vector<HeadlessRing>& rings = HeadlessRings();
        ASSERT_EQ(rings.size(), frames.size());
        // Every panel rises out of the control panel's first row: its first step changes it.
        size_t first = frames.size();
        for (size_t i = 0; i < frames.size() && first == frames.size(); ++i) {
            for (int32_t x = 0; x < 240; ++x) {
                if (Differs(frames[i], before, x, PANEL_BOTTOM)) {
                    first = i;
                    break;
                }
            }
        }
        ASSERT_LT(first + 2, frames.size()) << "no slide among " << frames.size() << " frames";
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(rings[i].panel, i >= first ? c.panel : DEVICE_PANEL_NONE) << "frame " << i;
        }
        EndProgram();
    }
}

TEST_F(TargetsTest, AnOpenPanelListsItsAnswersAloneWithItsWords) {
    StartProgram(5);
    TapIn(HELP_BUTTON);
    ExpectPanel(DEVICE_PANEL_RULES,
                "The aim of game is the connection of all game bloks on a field so that \"track\" "
                "has turned out. For this purpose it is necessary to install new blocks.\n\n"
                "The blocks in \"track\" necessarily should have the neighbours in the nearest "
                "crate of a field on a vertical or horizontal. The blocks located on a diagonal "
                "can not make a \"track\".\n\n"
                "At installation of blocks it is necessary to avoid, that in line either column "
                "or diagonal there were more then five blocks.",
                {{TARGET_CLOSE_MARK, CLOSE_MARK}});
    EXPECT_STREQ(CoreTargets()->targets[0].name, "Close");
    TapIn(CLOSE_MARK);
    TapIn(ABOUT_BUTTON);
    EXPECT_EQ(CoreTargets()->panel, DEVICE_PANEL_ABOUT);
    EXPECT_EQ(std::string(CoreTargets()->panelText).rfind("Tovrin\nVersion 1.0.0\n", 0), 0u);
    TapIn(CLOSE_MARK);
    TapIn(CLOSE_BUTTON);
    ExpectPanel(DEVICE_PANEL_EXIT, "The game will be completed.\nTo continue?",
                {{TARGET_YES, YES_BUTTON}, {TARGET_NO, NO_BUTTON}});
    EXPECT_STREQ(CoreTargets()->targets[0].name, "Yes");
    EXPECT_STREQ(CoreTargets()->targets[1].name, "No");
    TapIn(NO_BUTTON);
    TapIn(START_STOP_BUTTON);
    TapIn(START_STOP_BUTTON);
    ExpectPanel(DEVICE_PANEL_STOP, "The current game will be stopped.\nTo continue?",
                {{TARGET_YES, YES_BUTTON}, {TARGET_NO, NO_BUTTON}});
    EXPECT_EQ(CoreTargets()->phase, DEVICE_PLAYING);
    TapIn(NO_BUTTON);
    SetBoard(NEAR_WIN);
    TapIn(CellRect(0, 2));
    ExpectPanel(DEVICE_PANEL_NEW_LEVEL, "Start new level", {{TARGET_OK, NEW_LEVEL_OK}});
    EXPECT_STREQ(CoreTargets()->targets[0].name, "OK");
    EXPECT_EQ(CoreTargets()->score, 5);
}

TEST_F(TargetsTest, ALostGameShowsItsLastPositionAndTheBoardNoLongerAnswers) {
    StartProgram(5);
    TapIn(START_STOP_BUTTON);
    // Fill row 3 from the left until a line of five forms; a won level on the way is answered.
    std::vector<int32_t> lastTurn;
    int32_t placed = -1;
    for (int32_t col = 0; col < 12 && !uiState.pendingGameOver; ++col) {
        if (Cell(col, 3) != CELL_EMPTY) {
            continue;
        }
        lastTurn = BoardCells();
        placed = col;
        TapIn(CellRect(col, 3));
        if (uiState.pendingNextLevel) {
            TapIn(NEW_LEVEL_OK);
        }
    }
    ASSERT_TRUE(uiState.pendingGameOver);
    ExpectPanel(DEVICE_PANEL_LOST, "You have lost.\nGAME OVER.\nTry once again.",
                {{TARGET_OK, LOST_OK}});
    EXPECT_EQ(CoreTargets()->phase, DEVICE_LOST);

    TapIn(LOST_OK);
    ExpectCells(false, "game over");
    EXPECT_EQ(CoreTargets()->phase, DEVICE_LOST);
    EXPECT_EQ(CoreTargets()->score, gameState.shownScore);
    // The board in memory is empty now; the description keeps what the screen shows: the
    // blocks of the last turn, and the line that was removed marked as such.
    lastTurn[placed * 12 + 3] = CELL_BLOCK;
    int32_t removed = 0;
    for (int32_t row = 0; row < 12; ++row) {
        for (int32_t col = 0; col < 12; ++col) {
            const DeviceTargetWhat what = CoreTargets()->targets[row * 12 + col].what;
            if (what == TARGET_REMOVED) {
                ++removed;
                EXPECT_EQ(lastTurn[col * 12 + row], CELL_BLOCK) << col << ", " << row;
            } else {
                EXPECT_EQ(what, WhatOf(lastTurn[col * 12 + row])) << col << ", " << row;
            }
        }
    }
    EXPECT_GE(removed, 5);
    EXPECT_EQ(CoreTargets()->targets[3 * 12 + placed].what, TARGET_REMOVED);
}

} // namespace
