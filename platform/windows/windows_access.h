// windows_access.h: the Windows device's screen-reader side: the game's window described through
// Active Accessibility, its focus and its news. Read only beside <windows.h>, by the window device.
#pragma once

#include <windows.h>

#include "platform/device.h"

// The window the description belongs to, once it is open (null when it is gone).
void WindowsAccessOpen(HWND window);
// The answer to WM_GETOBJECT: the client object for OBJID_CLIENT, 0 for what the system answers.
LRESULT WindowsAccessObject(WPARAM wParam, LPARAM lParam);
// Tells the readers what changed since the last call: the described targets, the focus and what
// the change means (the news). Cheap when nothing changed.
void WindowsAccessUpdate();
// Readers' clients still holding the objects are cut off: the window is going.
void WindowsAccessClose();

// Supplied by the window device.
// A band of device pixels as the screen pixels that show it, through the picture's place in the
// window.
RECT WindowsDeviceToScreen(DeviceRect band);
// Called by the access objects when a reader's client acted (a press, a focus taken), so that the
// wait for input returns to the program.
void WindowsAccessActed();
