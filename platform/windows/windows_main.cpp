// windows_main.cpp: the game's entry on Windows: read the start options, run the program, then
// close its window.
//
// The system's start-up code calls main() in a windowed program as well; the name WinMain is the
// game's own entry, which the core calls. "--seed N" deals the games of seed N (for tests);
// other arguments are ignored.
#include <cstdlib>
#include <cstring>

#include "platform/device.h"
#include "platform/windows/windows_device.h"

int main(int argc, char** argv) {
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
