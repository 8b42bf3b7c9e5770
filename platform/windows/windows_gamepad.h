// windows_gamepad.h: the Windows device's gamepads through XInput, as the access layer's keys.
// Read only beside <windows.h>, by the window device.
#pragma once

#include <windows.h>

#include <cstdint>

// At the window's first wait: XInput looked for, the watch on new devices, the pads already
// there.
void WindowsPadsStart(HWND window);
// A device came (WM_DEVICECHANGE): XInput's slots are looked at for a short while.
void WindowsPadsDeviceChanged();
// How long the wait may sleep before the pads must be read: INFINITE while none is connected or
// the window is behind another program's.
DWORD WindowsPadsWaitMs(bool inFront);
// Reads the pads while `inFront` (the window is in front, as on the SDL desktop) and hands their
// new presses to the access layer; behind, nothing is read. The number of actions handed over.
uint32_t WindowsPadsRead(bool inFront);
// The watch on new devices ends with the window.
void WindowsPadsStop();
