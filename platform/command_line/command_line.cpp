// command_line.cpp: the desktop programs' options and the words they answer with.
#include "platform/command_line/command_line.h"

#include <cstdint>
#include <cstring>

// Turns a desktop program's arguments into decisions and builds the texts it answers with, without
// printing or opening anything itself. The three readers each scan the arguments on their own,
// from index 1 until a null entry or "--", and pass over what they don't know, so one reader's
// options don't disturb another's. They share no state and can be called in any order. Failures
// come back as a line of text for the caller to show.
CommandLineAction ReadCommandLine(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // The null test has to come first, since strcmp must not be given a null pointer.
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

bool ReadJournalOptions(int argc, const char* const* argv, JournalOptions* options,
                        std::string* error) {
    // Collected in a fresh local and copied out only at the end, so a failed read leaves the
    // caller's options as they were and nothing already in them mixes with the result.
    JournalOptions read;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument == nullptr || std::strcmp(argument, "--") == 0) {
            break;
        }
        bool record = std::strcmp(argument, "--record") == 0;
        bool replay = std::strcmp(argument, "--replay") == 0;
        bool seed = std::strcmp(argument, "--seed") == 0;
        if (std::strcmp(argument, "--fast") == 0) {
            read.fast = true;
            continue;
        }
        if (!record && !replay && !seed) {
            continue;
        }
        // The value is the next argument whatever it looks like: a file may begin with "-".
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // An empty value is refused like a missing one, because an empty path later stands for an
        // option that was not given.
        if (value == nullptr || value[0] == '\0') {
            *error = std::string(argument) + (seed ? " needs a number" : " needs a file");
            return false;
        }
        // Steps over the value so that it isn't read as an option too: "--record --fast" records
        // to a file named "--fast" and leaves fast unset.
        ++i;
        if (record) {
            read.record = value;
        } else if (replay) {
            read.replay = value;
        } else {
            uint64_t number = 0;
            bool whole = true;
            // Stops at the first bad character or as soon as the number passes 32 bits, so the
            // 64-bit sum can't overflow: 4294967296 is still 429496729 after nine digits, and its
            // tenth makes it too large. For "-1" the subtraction wraps around, but the digit test
            // rejects the character anyway.
            for (const char* c = value; *c != '\0' && whole; ++c) {
                number = number * 10 + static_cast<uint64_t>(*c - '0');
                whole = *c >= '0' && *c <= '9' && number <= UINT32_MAX;
            }
            if (!whole) {
                *error = std::string("--seed takes a whole number from 0 to 4294967295, not \"") +
                         value + "\"";
                return false;
            }
            read.seedGiven = true;
            read.seed = static_cast<uint32_t>(number);
        }
    }
    // Pairings are checked after the whole scan, so the order of the options doesn't matter:
    // --fast may stand before its --replay.
    if (!read.record.empty() && !read.replay.empty()) {
        *error = "--record and --replay cannot go together";
        return false;
    }
    if (read.fast && read.replay.empty()) {
        *error = "--fast goes with --replay";
        return false;
    }
    *options = read;
    return true;
}

std::string HelpText(bool integerScale) {
    std::string text =
        integerScale
            ? "Usage: tovrin [--integer-scale] [--record FILE | --replay FILE [--fast]]\n"
              "              [--help] [--version]\n"
            : "Usage: tovrin [--record FILE | --replay FILE [--fast]] [--help] [--version]\n";
    text += "A puzzle on a 12 x 12 board: join every block into one group without\n"
            "making a line of five.\n"
            "\n";
    // The same flag chose the usage line above; the two must agree on whether the option is
    // offered.
    if (integerScale) {
        text += "  --integer-scale  scale the picture by whole numbers only, with black\n"
                "                   bars, instead of filling the window (F10 switches)\n";
    }
    text += "  --record FILE    write the game as it is played to FILE, a journal\n"
            "  --replay FILE    play the journal in FILE back at the game's pace,\n"
            "                   taking no clicks or keys, checking every frame; a\n"
            "                   journal that stops before the game's end leaves\n"
            "                   the game to you from there (closing ends it)\n"
            "  --fast           with --replay: straight to the journal's end\n"
            "  --help           show this help and exit\n"
            "  --version        show the version and exit\n"
            "\n"
            "A replay says on standard output when it is over, or on standard error\n"
            "which frame differed (exit code 1 then). Other arguments are ignored.\n"
            "Starting tovrin while it runs brings the running game back. F11 or\n"
            "Alt+Enter switches full screen.\n";
    return text;
}

std::string VersionText(const char* version) {
    return std::string("tovrin ") + version + "\n";
}

std::string ReplayEndText(bool passed, uint32_t messages) {
    const std::string count = std::to_string(messages);
    return passed ? "replay: passed, " + count + " messages, every frame as recorded\n"
                  : "replay: closed after " + count + " messages\n";
}
