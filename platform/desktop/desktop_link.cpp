// desktop_link.cpp: which display the single-copy link keys on: the one SDL really shows the
// window on, whatever else the environment names.
#include <cstdlib>
#include <cstring>

#include "platform/desktop/desktop.h"
#include "platform/link/link.h"

void DesktopKeyLink() {
    const char* missing = "";
    if (!DesktopStartVideo(&missing)) {
        return; // no window will open: the start says so then
    }
    // A Wayland session names both displays; SDL may still show on X11 (a nested X server,
    // VNC, SDL_VIDEODRIVER), and a copy there must meet only copies on that X display.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* display = nullptr;
    if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
        display = std::getenv("DISPLAY");
    } else if (driver != nullptr && std::strcmp(driver, "wayland") == 0) {
        display = std::getenv("WAYLAND_DISPLAY");
        if (display == nullptr || display[0] == '\0') {
            display = "wayland-0"; // where the Wayland library connects without it
        }
    }
    if (display != nullptr) {
        LinkConfigure(nullptr, display);
    }
}
