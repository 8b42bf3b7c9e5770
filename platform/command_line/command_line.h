// desktop_command_line.h: what the desktop program's arguments ask for before the game starts.
//
// The game takes no arguments. A desktop program is still expected to answer --help and
// --version from a terminal without opening a window, and the desktop's own --integer-scale asks
// for whole-number scales from the start; every other argument is ignored, as the handheld
// ignored its command line. Kept free of SDL and of output so it can be checked alone, and so
// that the Windows program answers with the same words.
#pragma once

#include <cstring>
#include <string>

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

// The answer to --help. `integerScale` for a program that offers whole-number scales as a choice
// (the SDL desktop, which otherwise fills the window); one that always shows whole scales leaves
// the option out.
inline std::string HelpText(bool integerScale) {
    std::string text = integerScale ? "Usage: tovrin [--integer-scale] [--help] [--version]\n"
                                    : "Usage: tovrin [--help] [--version]\n";
    text += "A puzzle on a 12 x 12 board: join every block into one group without\n"
            "making a line of five.\n"
            "\n";
    if (integerScale) {
        text += "  --integer-scale  scale the picture by whole numbers only, with black\n"
                "                   bars, instead of filling the window (F10 switches)\n";
    }
    text += "  --help           show this help and exit\n"
            "  --version        show the version and exit\n"
            "\n"
            "Other arguments are ignored. Starting tovrin while it runs brings the\n"
            "running game back. F11 or Alt+Enter switches full screen.\n";
    return text;
}

// The answer to --version, for the version the build gives.
inline std::string VersionText(const char* version) {
    return std::string("tovrin ") + version + "\n";
}
