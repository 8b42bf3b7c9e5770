// access_words_test.cpp: the sentences every screen reader says, from descriptions drawn as boards.
#include "platform/words/access_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// A description drawn as a board: '.' empty, '#' block, 'o' obstacle, 'x' removed, one string of
// twelve cells per row (rows not given are empty), then the five buttons.
DeviceTargets Board(DeviceGamePhase phase, int32_t level, int32_t score,
                    std::initializer_list<const char*> rows = {}) {
    // Targets are added in a fixed order that the tests index by: the cells row by row, then the
    // buttons. The cell at row r, column c, both from 0, is target r * 12 + c, so the cells are 0
    // to 143 and the buttons 144 to 148.
    DeviceTargets targets{};
    targets.phase = phase;
    targets.level = level;
    targets.score = score;
    // A null entry stands for a row that was not given. The caller may pass at most
    // DEVICE_BOARD_CELLS rows.
    const char* lines[DEVICE_BOARD_CELLS] = {};
    int32_t given = 0;
    for (const char* row : rows) {
        lines[given++] = row;
    }
    for (int32_t row = 0; row < DEVICE_BOARD_CELLS; ++row) {
        for (int32_t column = 0; column < DEVICE_BOARD_CELLS; ++column) {
            // All columns of a given row are read, so each string must hold its full twelve
            // characters.
            const char c = lines[row] != nullptr ? lines[row][column] : '.';
            // A character other than the three marks counts as empty.
            const DeviceTargetWhat what = c == '#'   ? TARGET_BLOCK
                                          : c == 'o' ? TARGET_OBSTACLE
                                          : c == 'x' ? TARGET_REMOVED
                                                     : TARGET_EMPTY;
            // Cells are squares of 20, with the column giving x and the row giving y: row 1,
            // column 2 covers (40, 20) to (60, 40). The flag before the name is true for cells
            // only while a game is being played, and the null name leaves a cell to be described
            // by its place.
            targets.targets[targets.count++] =
                DeviceTarget{{column * 20, row * 20, column * 20 + 20, row * 20 + 20},
                             TARGET_CELL,
                             what,
                             static_cast<int8_t>(row),
                             static_cast<int8_t>(column),
                             phase == DEVICE_PLAYING,
                             nullptr};
        }
    }
    // The two arrays run in step: names[i] is the label of whats[i].
    const char* names[] = {"Start/Stop", "Help", "About", "Minimise", "Exit"};
    const DeviceTargetWhat whats[] = {TARGET_START_STOP, TARGET_HELP, TARGET_ABOUT, TARGET_MINIMIZE,
                                      TARGET_EXIT};
    for (int32_t i = 0; i < 5; ++i) {
        // The buttons share the 240 width, 48 each, in a strip that starts where the cells end.
        // Row and column are -1 because a button has no place on the board.
        targets.targets[targets.count++] = DeviceTarget{
            {i * 48, 240, i * 48 + 48, 280}, TARGET_BUTTON, whats[i], -1, -1, true, names[i]};
    }
    return targets;
}

// A description of an open panel: its text and one OK.
DeviceTargets Panel(DevicePanel panel, DeviceGamePhase phase, int32_t level, int32_t score,
                    const char* text) {
    // An open panel is described without any cells, so a comparison of a board with a panel has no
    // cells on one side.
    DeviceTargets targets{};
    targets.phase = phase;
    targets.panel = panel;
    targets.panelText = text;
    targets.level = level;
    targets.score = score;
    targets.targets[targets.count++] =
        DeviceTarget{{90, 200, 150, 220}, TARGET_ANSWER, TARGET_OK, -1, -1, true, "OK"};
    return targets;
}

// The line breaks matter: the tests expect them to come out as single spaces in the spoken text.
constexpr const char* LOST_TEXT = "You have lost.\nGAME OVER.\nTry once again.";

// The words count rows and columns from 1 while the index counts from 0: target 13 is 1 * 12 + 1,
// which is read as row 2, column 2.
TEST(AccessWordsTest, ATargetIsNamedByItsPlaceAndStateOrByItsOwnWords) {
    const DeviceTargets board =
        Board(DEVICE_PLAYING, 1, 0,
              {"#...........", ".o..........", "............", "............", "............",
               "............", "............", "............", "............", "............",
               "............", "...........x"});
    struct Case {
        int32_t index;
        const char* words;
    } cases[] = {
        {0, "Row 1, column 1, block"},
        {1, "Row 1, column 2, empty"},
        {13, "Row 2, column 2, obstacle"},
        {143, "Row 12, column 12, removed"},
        {144, "Start/Stop"},
        {148, "Exit"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TargetWords(board.targets[c.index]), c.words) << "target " << c.index;
    }
    // A button without a name gives an empty string, not a description made up from its place.
    DeviceTarget unnamed = board.targets[144];
    unnamed.name = nullptr;
    EXPECT_EQ(TargetWords(unnamed), "");
}

// Each run of line breaks becomes one space, also where an empty line parts two paragraphs, and
// breaks at either end are dropped. Null and empty text both give an empty string.
TEST(AccessWordsTest, APanelsTextIsSpokenAsOneLineOfSentences) {
    struct Case {
        const char* text;
        const char* words;
    } cases[] = {
        {nullptr, ""},
        {"", ""},
        {"Start new level", "Start new level"},
        {LOST_TEXT, "You have lost. GAME OVER. Try once again."},
        // Paragraphs are an empty line apart; a line may end without its full stop.
        {"Tap a cell\nto place a block.\n\nFive in a row\nloses.", "Tap a cell to place a block. "
                                                                   "Five in a row loses."},
        {"\nTrailing\n", "Trailing"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PanelWords(c.text), c.words) << (c.text != nullptr ? c.text : "(null)");
    }
}

// "No game." is expected for level 0 and score 0. After a game has stopped, its level 4 and score
// 300 are still read out, and an open panel does not hide the counters.
TEST(AccessWordsTest, TheCountersCanBeReadWhateverThePhase) {
    EXPECT_EQ(StatusWords(Board(DEVICE_NO_GAME, 0, 0)), "No game.");
    EXPECT_EQ(StatusWords(Board(DEVICE_PLAYING, 3, 120)), "Level 3. Score 120.");
    EXPECT_EQ(StatusWords(Panel(DEVICE_PANEL_LOST, DEVICE_LOST, 2, 45, LOST_TEXT)),
              "Level 2. Score 45.");
    EXPECT_EQ(StatusWords(Board(DEVICE_NO_GAME, 4, 300)), "Level 4. Score 300.");
}

// NewsWords gets the description before and after a change and returns only what is new. The
// scenes below are reused by several cases, so a change to one of them alters the expected words
// of each case that names it.
TEST(AccessWordsTest, EachChangeAPlayerCannotSeeIsSaidOnce) {
    const DeviceTargets idle = Board(DEVICE_NO_GAME, 0, 0);
    const DeviceTargets start = Board(DEVICE_PLAYING, 1, 0, {"............", "..o........."});
    // The block is at index 4 of the first string, hence "row 1, column 5" in the words.
    const DeviceTargets placed = Board(DEVICE_PLAYING, 1, 5, {"....#.......", "..o........."});
    const DeviceTargets second = Board(DEVICE_PLAYING, 1, 12, {"....##......", "..o........."});
    const DeviceTargets lost = Panel(DEVICE_PANEL_LOST, DEVICE_LOST, 1, 12, LOST_TEXT);
    // Level and phase stay as they were in play and only the panel tells of the win, so the words
    // name level 1 as won and then add the panel's text.
    const DeviceTargets won =
        Panel(DEVICE_PANEL_NEW_LEVEL, DEVICE_PLAYING, 1, 80, "Start new level");
    const DeviceTargets levelTwo = Board(DEVICE_PLAYING, 2, 80);
    // Level and score equal those of the board called second, so opening the rules must speak the
    // panel's text and nothing about the counters.
    const DeviceTargets rules = Panel(DEVICE_PANEL_RULES, DEVICE_PLAYING, 1, 12, "Rule one.");
    const DeviceTargets stopped = Board(DEVICE_NO_GAME, 1, 12);
    // The board behind the lost panel, with its five blocks marked as removed. The loss was
    // already told when the panel opened, so closing it must stay silent.
    const DeviceTargets over = Board(DEVICE_LOST, 1, 12, {"....xxxxx...", "..o........."});
    struct Case {
        const char* what;
        // The cases refer to the scenes above instead of copying them, so those locals must
        // outlive the table.
        const DeviceTargets& before;
        const DeviceTargets& after;
        const char* words;
    } cases[] = {
        {"a game begins", idle, start, "Level 1 begins. Score 0."},
        {"a block is placed", start, placed, "Block placed at row 1, column 5. Score 5."},
        {"the next block", placed, second, "Block placed at row 1, column 6. Score 12."},
        {"nothing changed", second, second, ""},
        {"the game is lost", second, lost,
         "Five in a row: the game is lost. You have lost. GAME OVER. Try once again."},
        {"the open panel is described again", lost, lost, ""},
        {"the level is won", second, won, "Level 1 won. Score 80. Start new level"},
        {"the next level begins", won, levelTwo, "Level 2 begins. Score 80."},
        {"the rules open", second, rules, "Rule one."},
        // The board comes back with its blocks: none of them was placed by this change.
        {"the rules close", rules, second, ""},
        {"the game is stopped", second, stopped, "The game is stopped."},
        {"the lost panel closes", lost, over, ""},
        {"a new game after the lost one", over, start, "Level 1 begins. Score 0."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NewsWords(c.before, c.after), c.words) << c.what;
    }
}

// The text starts as "n=" to show that the number is appended and the earlier text kept. The
// lowest int32_t is included because its positive value does not fit in 32 bits, so simply
// negating it would overflow.
TEST(AccessWordsTest, NumbersAreWrittenInFullWithTheirSign) {
    struct Case {
        int32_t value;
        const char* text;
    } cases[] = {{0, "0"},
                 {7, "7"},
                 {120, "120"},
                 {-5, "-5"},
                 {2147483647, "2147483647"},
                 {-2147483647 - 1, "-2147483648"}};
    for (const Case& c : cases) {
        std::string text = "n=";
        AppendDecimal(c.value, &text);
        EXPECT_EQ(text, std::string("n=") + c.text);
    }
}

// The list is written out by hand, so a new panel kind has to be added here to be covered. No
// panel at all must give an empty name.
TEST(AccessWordsTest, EveryPanelHasAShortNameForItsDialog) {
    const DevicePanel panels[] = {DEVICE_PANEL_RULES,     DEVICE_PANEL_ABOUT, DEVICE_PANEL_LOST,
                                  DEVICE_PANEL_NEW_LEVEL, DEVICE_PANEL_EXIT,  DEVICE_PANEL_STOP};
    for (const DevicePanel panel : panels) {
        EXPECT_STRNE(PanelNameWords(panel), "") << panel;
    }
    EXPECT_STREQ(PanelNameWords(DEVICE_PANEL_NONE), "");
}

// The board's name and the press a reader offers are words of their own: never empty, and never
// a button's name, which a reader would then say twice in a row.
TEST(AccessWordsTest, TheBoardAndThePressHaveWordsOfTheirOwn) {
    // The board has all 144 cells and five buttons, so both phrases are compared with the words of
    // every target, cells included.
    const DeviceTargets board = Board(DEVICE_PLAYING, 1, 0);
    for (const char* words : {BoardNameWords(), PressWords()}) {
        EXPECT_STRNE(words, "");
        for (int32_t i = 0; i < board.count; ++i) {
            EXPECT_NE(TargetWords(board.targets[i]), words) << "target " << i;
        }
    }
}

} // namespace
