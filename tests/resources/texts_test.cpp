// texts_test.cpp: the generator draws the game's own texts, word for word.
#include <gtest/gtest.h>

#include <string>

#include "resources/texts.h"

namespace {

// Compares the string constants from resources/texts.h with literals typed out here, so a changed
// letter, capital or full stop fails. Panel lines and captions come first, then the rules text,
// then the version and licence lines. The tests change no shared state, so their order does not
// matter.
TEST(Texts, PanelLinesAreTheGamesOwn) {
    EXPECT_EQ(LOST_LINES[0], "You have lost.");
    EXPECT_EQ(LOST_LINES[1], "GAME OVER.");
    EXPECT_EQ(LOST_LINES[2], "Try once again.");
    EXPECT_EQ(std::size(LOST_LINES), 3u);
    EXPECT_EQ(NEW_LEVEL_LINES[0], "Start new level");
    EXPECT_EQ(EXIT_LINES[0], "The game will be completed.");
    EXPECT_EQ(EXIT_LINES[1], "To continue?");
    EXPECT_EQ(STOP_LINES[0], "The current game will be stopped.");
    EXPECT_EQ(STOP_LINES[1], "To continue?");
    EXPECT_EQ(OK_TEXT, "OK");
    EXPECT_EQ(YES_TEXT, "Yes");
    EXPECT_EQ(NO_TEXT, "No");
    EXPECT_EQ(START_STOP_TEXT, "Start/Stop");
    EXPECT_EQ(HELP_TEXT, "Help");
    EXPECT_EQ(ABOUT_TEXT, "About");
    EXPECT_EQ(LEVEL_TEXT, "Level");
    EXPECT_EQ(SCORE_TEXT, "Score");
    EXPECT_EQ(GAME_NAME, "Tovrin");
}

TEST(Texts, RulesAreThreeParagraphsWordForWord) {
    // Ends the test unless there are three paragraphs, since the checks below read indexes 0 to 2.
    ASSERT_EQ(std::size(RULES_PARAGRAPHS), 3u);
    EXPECT_EQ(RULES_PARAGRAPHS[0],
              "The aim of game is the connection of all game bloks on a field so that "
              "\"track\" has turned out. For this purpose it is necessary to install new blocks.");
    EXPECT_EQ(RULES_PARAGRAPHS[1],
              "The blocks in \"track\" necessarily should have the neighbours in the nearest "
              "crate of a field on a vertical or horizontal. The blocks located on a diagonal "
              "can not make a \"track\".");
    EXPECT_EQ(RULES_PARAGRAPHS[2],
              "At installation of blocks it is necessary to avoid, that in line either column or "
              "diagonal there were more then five blocks.");
    int quoted = 0;
    int bare = 0;
    for (std::string_view paragraph : RULES_PARAGRAPHS) {
        // Searching on from one past each hit finds every use; a paragraph without the word, such
        // as the third, adds nothing.
        for (size_t at = paragraph.find("track"); at != std::string_view::npos;
             at = paragraph.find("track", at + 1)) {
            // The word has five letters, so at + 5 is the character after it; at > 0 prevents a
            // read before the paragraph's start.
            bool inQuotes = at > 0 && paragraph[at - 1] == '"' && paragraph[at + 5] == '"';
            (inQuotes ? quoted : bare)++;
        }
    }
    // One use in the first paragraph and two in the second.
    EXPECT_EQ(quoted, 3);
    EXPECT_EQ(bare, 0);
}

TEST(Texts, AboutPanelNamesTheGameVersionAndLicence) {
    EXPECT_EQ(GAME_VERSION, "Version 1.0.0");
    bool licence = false;
    for (std::string_view line : ABOUT_LINES) {
        // One matching line is enough, while the checks below apply to every line.
        licence = licence || line.find("MIT licence") != std::string_view::npos;
        EXPECT_EQ(line.find("http"), std::string_view::npos) << line;
        EXPECT_EQ(line.find("www"), std::string_view::npos) << line;
    }
    EXPECT_TRUE(licence);
}

} // namespace
