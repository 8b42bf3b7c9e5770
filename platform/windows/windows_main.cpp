// windows_main.cpp: the game's entry on Windows: run the program, then close its window.
//
// The system's start-up code calls main() in a windowed program as well; the name WinMain is the
// game's own entry, which the core calls.
#include "platform/device.h"
#include "platform/windows/windows_device.h"

int main() {
    int32_t result = CoreRunProgram("");
    WindowsCloseWindow();
    return result;
}
