// desktop_dialog.cpp: the desktop's modal message box, over the game's window when there is one:
// a window of its own that the device draws itself (dialog.h), the same on every desktop.
#include <cstdio>

#include "platform/desktop/desktop.h"
#include "platform/desktop/desktop_wait.h"
#include "platform/desktop/dialog.h"
#include "platform/device.h"
#include "platform/link/link.h"

namespace {

// While the box is up: a second start is answered, and a close signal answers the box and
// ends the program as the host's request to end does.
void WhileTheBoxIsUp() {
    LinkService();
    if (TakeCloseSignal()) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

} // namespace

int32_t DeviceMessageBox(const char* text, const char* caption) {
    const char* missing = "";
    if (!DesktopStartVideo(&missing)) {
        std::fprintf(stderr, "tovrin: no display to show the message \"%s\" on%s\n", text, missing);
        return 0;
    }
    // A second start's request waits in the queue for the box's end.
    return ShowDialog(text, caption, DialogHost{desktopWindow, DesktopModalEvent, WhileTheBoxIsUp});
}
