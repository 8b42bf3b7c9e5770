// desktop_main.cpp: the game's main() on the desktop: answer --help and --version, or run the
// program (in whole-number scales with --integer-scale), then close its window.
#include <cstdio>

#include "platform/desktop/desktop.h"
#include "platform/desktop/desktop_command_line.h"
#include "platform/device.h"

int main(int argc, char** argv) {
    switch (ReadCommandLine(argc, argv)) {
    case COMMAND_HELP:
        std::printf("Usage: tovrin [--integer-scale] [--help] [--version]\n"
                    "A puzzle on a 12 x 12 board: join every block into one group without\n"
                    "making a line of five.\n"
                    "\n"
                    "  --integer-scale  scale the picture by whole numbers only, with black\n"
                    "                   bars, instead of filling the window (F10 switches)\n"
                    "  --help           show this help and exit\n"
                    "  --version        show the version and exit\n"
                    "\n"
                    "Other arguments are ignored. Starting tovrin while it runs brings the\n"
                    "running game back. F11 or Alt+Enter switches full screen.\n");
        return 0;
    case COMMAND_VERSION:
        std::printf("tovrin %s\n", TOVRIN_VERSION);
        return 0;
    case COMMAND_RUN:
        break;
    }
    DesktopSetScaleMode(AsksForIntegerScale(argc, argv) ? SCALE_INTEGER : SCALE_FILL);
    DesktopKeyLink();
    int32_t result = CoreRunProgram("");
    DesktopCloseWindow();
    return result;
}
