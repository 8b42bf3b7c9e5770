// desktop_title.cpp: the window's title on X11, set without SDL's text conversion.
//
// SDL converts the title to the locale's encoding through iconv, which opens its tables; with
// no descriptor left it gives up and the window has no name at all, so no window list or search
// by name finds the game. The title is plain UTF-8 for _NET_WM_NAME, and the same bytes for the
// older WM_NAME when they are ASCII, so nothing needs converting.
#include <SDL_syswm.h>

#include <cstring>

#include "platform/desktop/desktop.h"

void DesktopSetHostTitle(SDL_Window* window, const char* title) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || title == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) {
        return;
    }
    Display* display = info.info.x11.display;
    ::Window xWindow = info.info.x11.window;
    auto bytes = reinterpret_cast<const unsigned char*>(title);
    int length = static_cast<int>(std::strlen(title));
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, xWindow, netName, utf8, 8, PropModeReplace, bytes, length);
    bool ascii = true;
    for (int i = 0; i < length; ++i) {
        ascii = ascii && bytes[i] < 0x80;
    }
    if (ascii) {
        XChangeProperty(display, xWindow, XA_WM_NAME, XA_STRING, 8, PropModeReplace, bytes, length);
    }
    XFlush(display);
#else
    (void)window;
    (void)title;
#endif
}
