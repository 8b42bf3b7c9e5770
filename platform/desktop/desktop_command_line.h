// desktop_command_line.h: what the desktop program's arguments ask for before the game starts.
//
// The game takes no arguments. A desktop program is still expected to answer --help and
// --version from a terminal without opening a window, and the desktop's own --integer-scale asks
// for whole-number scales from the start; every other argument is ignored, as the handheld
// ignored its command line. Kept free of SDL and of output so it can be checked alone.
#pragma once

#include <cstring>

enum CommandLineAction {
    COMMAND_RUN,     // start the game
    COMMAND_HELP,    // print the usage and end
    COMMAND_VERSION, // print the version and end
};

// The first of --help (-h) and --version (-V) among the arguments decides; "--" ends the
// options, so an argument after it is never taken for one. argv[0] is the program's name.
inline CommandLineAction ReadCommandLine(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument == nullptr || std::strcmp(argument, "--") == 0) {
            break;
        }
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            return COMMAND_HELP;
        }
        if (std::strcmp(argument, "--version") == 0 || std::strcmp(argument, "-V") == 0) {
            return COMMAND_VERSION;
        }
    }
    return COMMAND_RUN;
}

// True when --integer-scale comes before any "--": the picture is then scaled by whole factors
// only, with black bars, instead of filling the window.
inline bool AsksForIntegerScale(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument == nullptr || std::strcmp(argument, "--") == 0) {
            break;
        }
        if (std::strcmp(argument, "--integer-scale") == 0) {
            return true;
        }
    }
    return false;
}
