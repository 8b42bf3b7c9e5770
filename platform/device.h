// device.h: the host contract: the seven calls a device supplies so the game runs on a host, and
// the three calls it makes back into the platform core.
//
// A device is a small set of files that touch one host: the SDL2 desktop window, the browser's
// canvas, the headless test device. The platform core (platform/core) keeps everything that is
// the same on every host: the message queue, the windows, the resources, the display memory,
// the generator, the display settings. Exactly one device library is linked into a program, and
// the game never knows which. Plain types only: a device needs nothing of the game's interface.
//
// Everything is called on the one thread that runs the program.
#pragma once

#include <cstdint>

// The display every device shows: 240 x 320 pixels of 5-6-5, two bytes each, low byte first,
// rows from the top with no gap (DEVICE_FRAME_BYTES in all).
constexpr int32_t DEVICE_WIDTH = 240;
constexpr int32_t DEVICE_HEIGHT = 320;
constexpr int32_t DEVICE_FRAME_BYTES = DEVICE_WIDTH * DEVICE_HEIGHT * 2;

// The application's icon: width x height pixels of 4 bytes each (0, blue, green, red), bottom row
// first, as the program's icon resource holds it.
struct DeviceIcon {
    int32_t width;
    int32_t height;
    const uint8_t* pixels;
};

// A band of the frame in device pixels: left <= x < right, top <= y < bottom.
struct DeviceRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// DeviceWaitForInput's timeout that never ends.
constexpr uint32_t DEVICE_WAIT_FOREVER = 0xFFFFFFFFu;

// ---------------------------------------------------------------------------------------------
// Supplied by each device; called by the core.

// 1. Called once, when the program creates its top-level window, before the window is shown.
// Opens a host window titled `title`, still hidden. `className` is the program's window class,
// for a host that groups windows by program; `icon` is its largest icon, or null. False, after
// one line on stderr naming what is missing, when the host has no display to give.
bool DeviceOpenWindow(const char* title, const char* className, const DeviceIcon* icon);

// 2. Called when the program shows or hides its window. `raise` also brings the window to the
// front with the focus. Hiding is what the handheld did when the game stepped aside: a desktop
// minimises the window, so it stays within reach. The core itself queues the focus loss that the
// program's own hiding causes; the device reports only losses that come from the host.
void DeviceShowWindow(bool visible, bool raise);

// 3. Called by a present whose frame differs from the one shown last: `frame` is the whole new
// frame (DEVICE_FRAME_BYTES) and `changed` the smallest band holding every pixel that differs
// from the previous call's frame (the whole frame at the first call). The frame stays readable
// until the next call, and through CoreShownFrame after it.
void DeviceShowFrame(const uint8_t* frame, DeviceRect changed);

// 4. A modal message box with the caption, the text and one OK button, in front of the game's
// window when there is one. Returns when it is answered: 1 for OK, 0 when it could not be shown.
int32_t DeviceMessageBox(const char* text, const char* caption);

// 5. Milliseconds of a steady clock; they wrap around after 49 days.
uint32_t DeviceTicks();

// 6. Pauses the program for about this long (4, 6 or 20 ms between animation steps). Input that
// comes meanwhile waits for the next DeviceWaitForInput; a device with a single-copy link serves
// it meanwhile (LinkService), so that a second start is answered in the middle of a handler.
void DeviceSleep(uint32_t milliseconds);

// 7. Called by the message loop when the program has nothing to do. Waits until the host has
// input, hands every event there is to CoreInput and returns; `timeoutMs` bounds the wait (0:
// only look, DEVICE_WAIT_FOREVER: no bound). An idle program must cost nothing: without input a
// device does not wake. False when no more input will ever come (the headless device's script
// has run out); the message loop then ends as if the program had quit.
bool DeviceWaitForInput(uint32_t timeoutMs);

// ---------------------------------------------------------------------------------------------
// Supplied by the core; called by a device.

// What the host reports, in the handheld's own terms.
enum DeviceInput : uint32_t {
    INPUT_PEN_DOWN,   // a, b: the device pixel under the pen (0..239, 0..319)
    INPUT_PEN_UP,     // a, b: the device pixel where it lifted; every pen-down gets one
    INPUT_KEY_DOWN,   // a: the virtual key (letters and digits their upper-case character,
                      //    0x11 Ctrl, 0x08, 0x09, 0x0D, 0x1B, 0x20); b: 1 when a key repeat
    INPUT_KEY_UP,     // a: the virtual key
    INPUT_FOCUS_LOST, // the host took the game's screen away (on a desktop: the window was
                      // minimised); the core ignores it while the window is not shown
    INPUT_RESUME,     // the player brought the game back, as a second start of it does
    INPUT_CLOSE,      // the window's close button, or the host asking the program to end
    INPUT_REDRAW,     // the host lost the picture (exposure): the program paints again
};
// Queues the input for the program's window. Posted messages (the close, the resume) are taken
// before queued pen and key input.
void CoreInput(DeviceInput input, int32_t a, int32_t b);

// The frame the core showed last (DEVICE_FRAME_BYTES), for a device that must draw it again.
const uint8_t* CoreShownFrame();

// Called by the device's main(): runs the program with its own resources and returns its exit
// code. `commandLine` is passed on to the program, which does not use it.
int32_t CoreRunProgram(const char* commandLine);
