// desktop_dialog.cpp: the desktop's modal message box, over the game's window when there is one:
// a window of its own that the device draws itself (dialog.h), the same on every desktop.
#include <cstdio>

#include "platform/desktop/desktop.h"
#include "platform/desktop/dialog.h"
#include "platform/device.h"
#include "platform/link/link.h"

int32_t DeviceMessageBox(const char* text, const char* caption) {
    const char* missing = "";
    if (!DesktopStartVideo(&missing)) {
        std::fprintf(stderr, "tovrin: no display to show the message \"%s\" on%s\n", text, missing);
        return 0;
    }
    // A second start meanwhile is answered; its request waits in the queue for the box's end.
    return ShowDialog(text, caption, DialogHost{desktopWindow, DesktopModalEvent, LinkService});
}
