// command_line_test.cpp: which arguments make a desktop program print and end instead of play.
#include <gtest/gtest.h>

#include <vector>

#include "platform/command_line/command_line.h"

TEST(CommandLineTest, HelpAndVersionAreAnsweredEverythingElseIgnored) {
    struct Case {
        std::vector<const char*> arguments; // after the program's name
        CommandLineAction expected;
    };
    const Case cases[] = {
        {{}, COMMAND_RUN},
        {{"--help"}, COMMAND_HELP},
        {{"-h"}, COMMAND_HELP},
        {{"--version"}, COMMAND_VERSION},
        {{"-V"}, COMMAND_VERSION},
        {{"--fullscreen", "level9", ""}, COMMAND_RUN},       // ignored, as the game always did
        {{"--helpme", "-help", "--Version"}, COMMAND_RUN},   // only the exact words
        {{"extra", "--version", "--help"}, COMMAND_VERSION}, // the first one decides
        {{"--help", "--version"}, COMMAND_HELP},
        {{"--", "--help"}, COMMAND_RUN}, // after "--" nothing is an option
        {{"--integer-scale"}, COMMAND_RUN},
        {{"--integer-scale", "--help"}, COMMAND_HELP},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"tovrin"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::string shown;
        for (const char* a : c.arguments) {
            shown += std::string(" '") + a + "'";
        }
        EXPECT_EQ(ReadCommandLine(static_cast<int>(argv.size()), argv.data()), c.expected) << shown;
    }
}

TEST(CommandLineTest, IntegerScaleIsAskedOnlyByItsExactWordBeforeTheEnd) {
    struct Case {
        std::vector<const char*> arguments; // after the program's name
        bool expected;
    };
    const Case cases[] = {
        {{}, false},
        {{"--integer-scale"}, true},
        {{"level9", "--integer-scale", "--help"}, true},
        {{"--integer-scale=1", "-integer-scale", "--integer"}, false},
        {{"--", "--integer-scale"}, false},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"tovrin"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(AsksForIntegerScale(static_cast<int>(argv.size()), argv.data()), c.expected)
            << argv.size() - 1 << " arguments, the first " << (argv.size() > 1 ? argv[1] : "");
    }
}

// The Windows program shares the texts but has no whole-number switch: its help must not offer
// one, and the desktop's must.
TEST(CommandLineTest, OnlyTheHelpOfAProgramWithTheSwitchOffersWholeNumberScales) {
    for (bool integerScale : {false, true}) {
        std::string help = HelpText(integerScale);
        EXPECT_EQ(help.find("--integer-scale") != std::string::npos, integerScale) << help;
        EXPECT_EQ(help.find("F10") != std::string::npos, integerScale) << help;
        EXPECT_NE(help.find("--version"), std::string::npos) << help;
        EXPECT_EQ(help.back(), '\n');
    }
}
