// core.h: what the platform core shares between its own files and with the headless device.
//
// Nothing outside platform/ includes this. The headless device needs a little more of the core
// than a desktop device does (resetting it between tests, watching presents and window calls),
// and that is all gathered here rather than widening device.h.
#pragma once

#include <cstdint>

#include "platform/headless.h"
#include "platform/platform.h"

// The paint of an unvalidated window is offered at most this often: just under the 60 a second
// of the display's refresh.
constexpr uint32_t PAINT_INTERVAL_MS = 17;
// How long the loop waits for host input at a time while no window wants painting; it bounds
// how late a message from another running copy is noticed.
constexpr uint32_t IDLE_WAIT_MS = 50;
constexpr uint32_t DISPLAY_BYTES = 240 * 320 * 2;

// Observers a device may install; null ones are skipped. Both are cleared by CoreReset.
struct CoreObservers {
    void (*windowCall)(const RecordedCall& call);
    void (*present)(const uint8_t* frame); // every completed GXEndDraw, changed or not
};
extern CoreObservers coreObservers;

// Back to the state of a program that has just started: no classes, no windows, empty queue,
// display closed and its memory cleared, generator unseeded, counters zero, link shut down.
void CoreReset();

// Reports one window call to the observer.
void CoreRecordCall(WindowCallKind kind, WindowHandle window, uintptr_t insertAfter, int32_t x,
                    int32_t y, int32_t width, int32_t height, uint32_t flags, uintptr_t rawHandle);

// Queue access for the headless pump.
bool CoreTakePosted(Message* message); // the next posted message, if any; never waits or paints
uint32_t CoreQueueLength();
uint32_t CorePaintCount();      // WM_PAINT messages handed out by GetMessage
WindowHandle CorePaintTarget(); // the window a paint would go to now, or null
bool CoreQuitPosted();
int32_t CoreQuitCode();
AcceleratorHandle CoreLastAccelerators(); // the table the program loaded last, or null
void CoreNoteAccelerators(AcceleratorHandle table);

// Window state.
WindowHandle CoreMainWindow();          // the first top-level window of this program
bool CoreIsWindow(WindowHandle window); // one of this program's own live windows
bool CoreWindowVisible(WindowHandle window);
Rect CoreWindowRect(WindowHandle window);

// Display state.
bool CoreDisplayOpen();
uint32_t CorePresentCount();

// Counters of the other services.
uint32_t CoreAllocations();
uint32_t CoreFrees();
uint32_t CoreRandomDraws();

// Per-file resets called by CoreReset.
void CoreResetWindows();
void CoreResetDisplay();
void CoreResetServices();
