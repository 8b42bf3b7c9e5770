// command_line.h: what a desktop program's arguments ask for before the game starts, the same for
// the SDL desktop and the Windows program.
//
// The game takes no arguments. A desktop program is still expected to answer --help and
// --version from a terminal without opening a window, and the SDL desktop's own --integer-scale
// asks for whole-number scales from the start; every other argument is ignored, as the handheld
// ignored its command line. Host-free and without output, so that it can be checked alone and
// both programs answer with the same words.
#pragma once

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
