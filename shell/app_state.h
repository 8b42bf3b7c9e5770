// app_state.h: the shell's program-wide record that ties the module, the window and the surface.
#pragma once

#include "platform/platform.h"

struct ScreenSurface;

struct AppState {
    InstanceHandle instance; // set first at start-up; every image load passes it
    WindowHandle mainWindow; // the main window, once it exists
    ScreenSurface* surface;  // null before the start creates it and after the end frees it
    bool expectFocusLoss;    // the program is hiding or closing its own window
};

extern AppState appState;
