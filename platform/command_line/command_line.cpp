// command_line.cpp: the desktop programs' options and the words they answer with.
#include "platform/command_line/command_line.h"

#include <cstring>

CommandLineAction ReadCommandLine(int argc, const char* const* argv) {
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

bool AsksForIntegerScale(int argc, const char* const* argv) {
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

std::string HelpText(bool integerScale) {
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

std::string VersionText(const char* version) {
    return std::string("tovrin ") + version + "\n";
}
