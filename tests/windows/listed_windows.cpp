// listed_windows.cpp: counts the windows the window manager lists under a title.
#include "tests/windows/listed_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

int32_t ListedWindows(XTestDisplay* display, const char* title) {
    auto* connection = static_cast<Display*>(display->connection);
    Atom list = XInternAtom(connection, "_NET_CLIENT_LIST", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so at most the first 1024 windows are read. A missing
    // property still returns Success, but leaves data null.
    if (XGetWindowProperty(connection, DefaultRootWindow(connection), list, 0, 1024, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) != Success ||
        data == nullptr) {
        return 0;
    }
    int32_t found = 0;
    // Xlib returns 32-bit items as an array of longs, which matches Window even where long has 64
    // bits.
    auto* windows = reinterpret_cast<Window*>(data);
    for (unsigned long i = 0; i < count; ++i) {
        char* name = nullptr;
        // This reads WM_NAME; a window without one is not counted.
        if (XFetchName(connection, windows[i], &name) != 0 && name != nullptr) {
            found += std::string(name) == title ? 1 : 0;
            XFree(name);
        }
    }
    XFree(data);
    return found;
}
