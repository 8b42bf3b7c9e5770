// program.cpp: the run of the program itself, for the device's main(). Kept apart so that a
// test, which brings its own WinMain or none, never needs the program's resources.
#include "platform/device.h"
#include "platform/link/link.h"
#include "platform/platform.h"

int32_t CoreRunProgram(const char* commandLine) {
    int32_t result =
        WinMain(&PROGRAM_MODULE, nullptr, commandLine != nullptr ? commandLine : "", SW_SHOWNORMAL);
    LinkShutdown();
    return result;
}
