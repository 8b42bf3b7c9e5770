// command_line_test.cpp: which arguments make a desktop program print and end instead of play.
#include <gtest/gtest.h>

#include <vector>

#include "platform/command_line/command_line.h"

// Runs the command-line readers over tables of arguments and checks the help text they go with.
// Each row holds what follows the program's name, and a loop puts a fixed name in front to form an
// argv before comparing the reader's answer with the row. The action, the whole-number switch and
// the journal options are each read from the full list by a separate call, so some rows mix in
// another reader's words to show that these are passed over.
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
        // The name takes index 0, so a row without arguments gives a count of 1 and {"--",
        // "--help"} gives 3. Unlike main's argv, this vector has no null pointer after its last
        // entry: a reader must stop at the count.
        std::vector<const char*> argv = {"tovrin"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::string shown;
        for (const char* a : c.arguments) {
            // The quotes make an empty argument visible in a failure message, as ''.
            shown += std::string(" '") + a + "'";
        }
        EXPECT_EQ(ReadCommandLine(static_cast<int>(argv.size()), argv.data()), c.expected) << shown;
    }
}

// The switch is read independently of the action: "--integer-scale" before "--help" still counts
// as asked, although the action for such a list is the help. A value joined on with "=" makes it a
// different word, and "--" ends the search.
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
        // The message reads argv[1] only when a row has arguments, since the empty row leaves
        // nothing but the name.
        EXPECT_EQ(AsksForIntegerScale(static_cast<int>(argv.size()), argv.data()), c.expected)
            << argv.size() - 1 << " arguments, the first " << (argv.size() > 1 ? argv[1] : "");
    }
}

// The Windows program shares the texts but has no whole-number switch: its help must not offer
// one, and the desktop's must.
TEST(CommandLineTest, OnlyTheHelpOfAProgramWithTheSwitchOffersWholeNumberScales) {
    // Comparing "was it found" with the flag checks both directions: with false the text must be
    // absent, with true present. "--version" is expected either way.
    for (bool integerScale : {false, true}) {
        std::string help = HelpText(integerScale);
        EXPECT_EQ(help.find("--integer-scale") != std::string::npos, integerScale) << help;
        EXPECT_EQ(help.find("F10") != std::string::npos, integerScale) << help;
        EXPECT_NE(help.find("--version"), std::string::npos) << help;
        EXPECT_EQ(help.back(), '\n');
    }
}

TEST(CommandLineTest, JournalOptionsTakeTheirValuesAsGivenAndRefuseWhatCannotGoTogether) {
    struct Case {
        std::vector<const char*> arguments; // after the program's name
        bool accepted;
        const char* record;
        const char* replay;
        bool fast;
        // Tells "--seed 0" from no seed at all, as both leave the seed at 0.
        bool seedGiven;
        uint32_t seed;
        const char* error; // when refused
    };
    // The pairing rules cannot depend on order: "--fast" is accepted before its "--replay" as well
    // as after it. A repeated option keeps its last value, so "--replay a --replay b" gives "b".
    // The seed rows sit on the edge of 32 bits: 4294967295 is the largest value that fits, and
    // 4294967296 must be refused rather than wrap to 0.
    const Case cases[] = {
        {{}, true, "", "", false, false, 0, ""},
        {{"--record", "game.journal"}, true, "game.journal", "", false, false, 0, ""},
        // A path is the next argument exactly, spaces, "~", "$" and a leading "-" included.
        {{"--replay", "~/my $game *.journal"},
         true,
         "",
         "~/my $game *.journal",
         false,
         false,
         0,
         ""},
        {{"--replay", "-x", "--fast"}, true, "", "-x", true, false, 0, ""},
        {{"--fast", "--replay", "a"}, true, "", "a", true, false, 0, ""},
        {{"--replay", "a", "--replay", "b"}, true, "", "b", false, false, 0, ""},
        {{"--seed", "0"}, true, "", "", false, true, 0, ""},
        {{"--seed", "4294967295", "--record", "r"}, true, "r", "", false, true, 4294967295u, ""},
        {{"--", "--record"}, true, "", "", false, false, 0, ""},
        {{"--record=game.journal", "-record", "x"}, true, "", "", false, false, 0, ""},
        {{"--record"}, false, "", "", false, false, 0, "--record needs a file"},
        {{"--replay", ""}, false, "", "", false, false, 0, "--replay needs a file"},
        {{"--seed"}, false, "", "", false, false, 0, "--seed needs a number"},
        {{"--seed", "4294967296"},
         false,
         "",
         "",
         false,
         false,
         0,
         "--seed takes a whole number from 0 to 4294967295, not \"4294967296\""},
        {{"--seed", "-1"},
         false,
         "",
         "",
         false,
         false,
         0,
         "--seed takes a whole number from 0 to 4294967295, not \"-1\""},
        {{"--seed", "12x"},
         false,
         "",
         "",
         false,
         false,
         0,
         "--seed takes a whole number from 0 to 4294967295, not \"12x\""},
        {{"--record", "a", "--replay", "b"},
         false,
         "",
         "",
         false,
         false,
         0,
         "--record and --replay cannot go together"},
        {{"--fast"}, false, "", "", false, false, 0, "--fast goes with --replay"},
        {{"--record", "a", "--fast"}, false, "", "", false, false, 0, "--fast goes with --replay"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"tovrin"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::string shown;
        for (const char* a : c.arguments) {
            shown += std::string(" '") + a + "'";
        }
        // Fresh for each row, so nothing carries over from the row before and the row without
        // arguments checks the defaults.
        JournalOptions options;
        std::string error;
        ASSERT_EQ(ReadJournalOptions(static_cast<int>(argv.size()), argv.data(), &options, &error),
                  c.accepted)
            << shown << ": " << error;
        // A refused row is judged by its message alone; the option values in such a row are
        // fillers that are not compared.
        if (!c.accepted) {
            EXPECT_EQ(error, c.error) << shown;
            continue;
        }
        EXPECT_EQ(options.record, c.record) << shown;
        EXPECT_EQ(options.replay, c.replay) << shown;
        EXPECT_EQ(options.fast, c.fast) << shown;
        EXPECT_EQ(options.seedGiven, c.seedGiven) << shown;
        EXPECT_EQ(options.seed, c.seed) << shown;
    }
}
