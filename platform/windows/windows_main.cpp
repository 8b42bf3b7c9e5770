// windows_main.cpp: the game's entry on Windows: answer --help and --version as the desktop does,
// or read the start options, run the program, then close its window.
//
// The system's start-up code calls main() in a windowed program as well; the name WinMain is the
// game's own entry, which the core calls. "--seed N" deals the games of seed N (for tests);
// other arguments are ignored.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/command_line/command_line.h"
#include "platform/device.h"
#include "platform/windows/windows_device.h"

namespace {

// Windows' own commands answer "/?" with their usage: so does the game, as it answers --help.
CommandLineAction ReadWindowsCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "/?") == 0) {
            return COMMAND_HELP;
        }
    }
    return ReadCommandLine(argc, argv);
}

} // namespace

int main(int argc, char** argv) {
    // DLLs the program or the system loads for it later come from the system's folder only,
    // never from the program's folder or the current one, where anybody may have put a DLL.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    switch (ReadWindowsCommandLine(argc, argv)) {
    case COMMAND_HELP:
        WindowsPrint(false, HelpText(true).c_str());
        return 0;
    case COMMAND_VERSION:
        WindowsPrint(false, VersionText(TOVRIN_VERSION).c_str());
        return 0;
    case COMMAND_RUN:
        break;
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seed") == 0) {
            char* end = nullptr;
            unsigned long seed = std::strtoul(argv[i + 1], &end, 10);
            if (end != argv[i + 1] && *end == '\0') {
                WindowsSetSeed(static_cast<uint32_t>(seed));
            }
        }
    }
    WindowsSetScaleMode(AsksForIntegerScale(argc, argv));
    int32_t result = CoreRunProgram("");
    WindowsCloseWindow();
    return result;
}
