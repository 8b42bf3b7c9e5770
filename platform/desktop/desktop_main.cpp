// desktop_main.cpp: the game's main() on the desktop: answer --help and --version, or run the
// program (in whole-number scales with --integer-scale), then close its window.
#include <cstdio>

#include "platform/command_line/command_line.h"
#include "platform/desktop/desktop.h"
#include "platform/device.h"

int main(int argc, char** argv) {
    switch (ReadCommandLine(argc, argv)) {
    case COMMAND_HELP:
        std::fputs(HelpText(true).c_str(), stdout);
        return 0;
    case COMMAND_VERSION:
        std::fputs(VersionText(TOVRIN_VERSION).c_str(), stdout);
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
