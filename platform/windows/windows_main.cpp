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

// A windowed program is given no console. Its words go where its output was sent (a file, a
// pipe), or else to the console of the program that started it.
void Print(const std::string& text) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD type =
        out == nullptr || out == INVALID_HANDLE_VALUE ? FILE_TYPE_UNKNOWN : GetFileType(out);
    DWORD mode = 0;
    bool usable = type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE ||
                  (type == FILE_TYPE_CHAR && GetConsoleMode(out, &mode));
    if (!usable) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
            return;
        }
        out = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
        if (out == INVALID_HANDLE_VALUE) {
            return;
        }
    }
    // Lines end as Windows text does.
    std::string lines;
    for (char c : text) {
        if (c == '\n') {
            lines += '\r';
        }
        lines += c;
    }
    DWORD written = 0;
    WriteFile(out, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    switch (ReadCommandLine(argc, argv)) {
    case COMMAND_HELP:
        // The picture is always at a whole scale here: no --integer-scale to offer.
        Print(HelpText(false));
        return 0;
    case COMMAND_VERSION:
        Print(VersionText(TOVRIN_VERSION));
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
    int32_t result = CoreRunProgram("");
    WindowsCloseWindow();
    return result;
}
