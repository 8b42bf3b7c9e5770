// desktop_dialog.cpp: the desktop's modal message box, over the game's window when there is one.
#include <cstdio>

#include "platform/desktop/desktop.h"
#include "platform/device.h"

int32_t DeviceMessageBox(const char* text, const char* caption) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, desktopWindow) != 0) {
        std::fprintf(stderr, "tovrin: cannot show the message \"%s\" (SDL: %s)\n", text,
                     SDL_GetError());
        return 0;
    }
    return 1;
}
