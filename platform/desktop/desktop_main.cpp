// desktop_main.cpp: the game's main() on the desktop: run the program, then close its window.
#include "platform/desktop/desktop.h"
#include "platform/device.h"

int main(int, char**) {
    int32_t result = CoreRunProgram("");
    DesktopCloseWindow();
    return result;
}
