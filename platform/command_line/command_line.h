// command_line.h: what a desktop program's arguments ask for before the game starts, the same for
// the SDL desktop and the Windows program.
//
// The game takes no arguments. A desktop program is still expected to answer --help and
// --version from a terminal without opening a window, and the SDL desktop's own --integer-scale
// asks for whole-number scales from the start; --record, --replay and --fast keep a game as a
// journal and play one back, --seed deals the games of a known seed; every other argument is
// ignored, as the handheld ignored its command line. Host-free and without output, so that it can
// be checked alone and both programs answer with the same words.
#pragma once

#include <cstdint>
#include <string>

enum CommandLineAction {
    COMMAND_RUN,     // start the game
    COMMAND_HELP,    // print the usage and end
    COMMAND_VERSION, // print the version and end
};

// The first of --help (-h) and --version (-V) among the arguments decides; "--" ends the
// options, so an argument after it is never taken for one. argv[0] is the program's name.
CommandLineAction ReadCommandLine(int argc, const char* const* argv);

// True when --integer-scale comes before any "--": the picture is then scaled by whole factors
// only, with black bars, instead of filling the window.
bool AsksForIntegerScale(int argc, const char* const* argv);

// The answer to --help. `integerScale` for a program that offers whole-number scales as a choice
// (the SDL desktop, which otherwise fills the window); one that always shows whole scales leaves
// the option out.
std::string HelpText(bool integerScale);

// The answer to --version, for the version the build gives.
std::string VersionText(const char* version);

// What the journal's options and the seed ask for. Paths are kept exactly as given, to be opened
// as they are (no shell, no expansion).
struct JournalOptions {
    std::string record;     // --record FILE: write the game's journal there; empty: none
    std::string replay;     // --replay FILE: play that journal back; empty: none
    bool fast = false;      // --fast: the replay at once to its end instead of at the game's pace
    bool seedGiven = false; // --seed N: the start deals the games of seed N (0..4294967295)
    uint32_t seed = 0;
};

// Reads --record FILE, --replay FILE, --fast and --seed N among the arguments before any "--";
// a repeated option's last use counts. False, with one line in *error (no program name, no
// full stop), for an option without its value, a seed that is not a whole number in range,
// --record with --replay (a replay is not the player's game) or --fast without --replay.
bool ReadJournalOptions(int argc, const char* const* argv, JournalOptions* options,
                        std::string* error);

// What a desktop says on its standard output when a replay ends without a failed check (a failed
// one says the journal's own line on its errors): "replay: passed, N messages, every frame as
// recorded", or "replay: closed after N messages" when the player closed it first; with its line
// end.
std::string ReplayEndText(bool passed, uint32_t messages);
