// device.h: the small boundary between the platform core and a device (desktop, headless, later a
// browser canvas). No host type crosses it.
//
// The core (platform/core) keeps everything that is the same on every device: the message queue,
// the window records, the resources, the random generator, the display memory and the link to
// another running copy. A device supplies only what touches the host: a picture on a screen, input,
// a clock, dialogs. Exactly one device library is linked into a program.
#pragma once

#include "platform/platform.h"

// ---------------------------------------------------------------------------------------------
// Called by the core; implemented by each device.

// Faults a device can be told to inject (only the headless device ever reports one).
enum DeviceFault : uint32_t {
    FAULT_REGISTER_CLASS,
    FAULT_CREATE_WINDOW,
    FAULT_FULL_SCREEN,
    FAULT_ALLOCATION,
};
bool DeviceFails(DeviceFault fault);

// Opens the host window for the program's one top-level window, titled `title`, with the
// application icon (may be null). False, after one line on stderr naming what is missing, when
// the host has no display to give.
bool DeviceOpenWindow(const char* title, const char* className, IconHandle icon);
// Hides or shows the host window; `raise` also brings it to the front and asks for the focus.
// When the program hides its own focused window the core queues the WM_KILLFOCUS that follows,
// unless the device has just reported it through CoreInput: one focus loss either way.
void DeviceShowWindow(bool visible, bool raise);
// Shows a 240 x 320 frame of 5-6-5 pixels, 2 bytes each low byte first, rows from the top.
// The core calls it only when the frame differs from the one shown last.
void DeviceShowFrame(const uint8_t* frame);
// What the display reports, read when the program asks.
GXDisplayProperties DeviceDisplayProperties();
// The display orientation (DMDO_0 ...), and a request to change it.
uint32_t DeviceOrientation();
void DeviceSetOrientation(uint32_t orientation);
// A modal message box; IDOK, or 0 when it could not be shown.
int32_t DeviceMessageBox(const char* text, const char* caption, uint32_t flags);
uint32_t DeviceTicks();
void DeviceSleep(uint32_t milliseconds);
// Waits at most timeoutMs for host input (0: only look), handing each event to the core through
// CoreInput. Returns early once anything was handed over.
void DeviceWaitForInput(uint32_t timeoutMs);
// True when the core should stop waiting for input and end the message loop (the headless
// device says so once its script has run out; the desktop never does).
bool DeviceLoopExhausted();

// ---------------------------------------------------------------------------------------------
// Called by a device; implemented by the core.

// Queues an input message for the program's top-level window: WM_LBUTTONDOWN / WM_LBUTTONUP with
// the pen position packed as x | y << 16, WM_KEYDOWN / WM_KEYUP with a virtual key, WM_KILLFOCUS
// when another program takes the focus, WM_CLOSE from the title bar.
void CoreInput(uint32_t message, uintptr_t wParam, intptr_t lParam);
// The display memory the core last showed (for a device that must redraw, e.g. on exposure).
const uint8_t* CoreShownFrame();
// The largest well-formed image of an icon group (see ICON GROUP FORMAT): its size and its
// pixels (4 bytes each: 0, blue, green, red; bottom row first). False when there is none.
bool CoreLargestIcon(IconHandle icon, int32_t* width, int32_t* height, const uint8_t** pixels);
