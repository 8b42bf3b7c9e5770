// core.h: what the platform core shares between its own files and with the headless device.
//
// Nothing outside platform/ includes this, and no device but the headless one needs it: a
// device that shows the game on a host only implements device.h. The headless device needs a
// little more (resetting the core between tests, changing what the handheld reports, watching
// the calls the program makes), and that is all gathered here rather than widening device.h.
#pragma once

#include <cstdint>

#include "platform/core/observed.h"
#include "platform/device.h"
#include "platform/platform.h"

constexpr uint32_t DISPLAY_BYTES = 240 * 320 * 2;

// The failures a test may ask for; the core never fails these on its own.
enum CoreFault : uint32_t {
    FAULT_REGISTER_CLASS,
    FAULT_CREATE_WINDOW,
    FAULT_FULL_SCREEN,
    FAULT_ALLOCATION,
};

// Hooks only the headless device sets; null ones are skipped. CoreReset clears them all.
struct CoreHooks {
    bool (*fails)(CoreFault fault);
    void (*windowCall)(const RecordedCall& call);
    void (*present)(const uint8_t* frame); // every completed GXEndDraw, changed or not
    void (*messageBox)(const char* text, const char* caption, uint32_t flags);
    // The class as registered (name included), before the registration is decided.
    void (*registerClass)(const WindowClass& description);
    void (*defaultProcedure)(WindowHandle window, uint32_t message, uintptr_t wParam,
                             intptr_t lParam, intptr_t result);
    void (*acceleratorHit)(const Message& message, uint32_t command);
    void (*pointInRect)(const Rect& rect, int32_t x, int32_t y);
};
extern CoreHooks coreHooks;

// What the handheld reports about its display: by default the one display the game runs on
// (240 x 320, 5-6-5, upright). Only the headless device changes it.
struct CoreHandheld {
    GXDisplayProperties display{240, 320, 2, 480, 16, kfDirect565};
    uint32_t orientation = DMDO_0;
};
CoreHandheld& CoreHandheldState();

bool CoreFails(CoreFault fault);

// Back to the state of a program that has just started: no classes, no windows, empty queues,
// display closed and its memory cleared, generator unseeded, counters zero, the handheld's
// display as by default, no hooks, link shut down.
void CoreReset();

// Reports one window call to the hook.
void CoreRecordCall(WindowCallKind kind, WindowHandle window, uintptr_t insertAfter, int32_t x,
                    int32_t y, int32_t width, int32_t height, uint32_t flags, uintptr_t rawHandle);

// Queue access for the headless pump.
bool CoreTakePosted(Message* message); // the next queued message, if any; never waits or paints
uint32_t CoreQueueLength();            // posted and input messages together
bool CorePaintDue();                   // a paint would be delivered on an empty queue
uint32_t CorePaintCount();             // WM_PAINT messages handed out by GetMessage
WindowHandle CorePaintTarget();        // the window a paint would go to now, or null
bool CoreQuitPosted();
int32_t CoreQuitCode();
AcceleratorHandle CoreLastAccelerators(); // the table the program loaded last, or null
void CoreNoteAccelerators(AcceleratorHandle table);

// Window state.
WindowHandle CoreMainWindow();          // the first top-level window of this program
bool CoreIsWindow(WindowHandle window); // one of this program's own live windows
bool CoreWindowVisible(WindowHandle window);
Rect CoreWindowRect(WindowHandle window);

// Display state (CoreDisplayOpen is in device.h).
uint32_t CorePresentCount();
uint32_t CoreShownSerial(); // one more each time the shown frame changes
void CoreShowLastFrame();   // hands the shown frame to the device whole, when there is one

// The generator's state, for a journal that began after the program seeded it.
uint32_t CoreRandomState();
void CoreSetRandomState(uint32_t value);

// A window's place among this program's own (1 the first made, 0 for null or none of them),
// and back.
uint32_t CoreWindowIndex(WindowHandle window);
WindowHandle CoreWindowAt(uint32_t index);

// The journal (journal.cpp) and the queue between them.
void CoreJournalTaken(const Message& message); // a recording notes what the program took
uint32_t CoreJournalSeed(uint32_t seed);       // the seed to use; a recording notes it
// A replay's next message; false when no replay runs or it has just ended.
bool CoreJournalTake(Message* message);
bool CoreJournalFast();        // a fast replay runs: no pauses, no frames to the device
bool CoreJournalEndsProgram(); // a replay ended, and the program is to end with it
bool CoreJournalLinked();      // the program uses the single-copy link: no replay, or a linked one
void CoreJournalClose();       // the device's close during a replay ends it
void CoreResetJournal();

// Counters of the other services.
uint32_t CoreAllocations();
uint32_t CoreFrees();
uint32_t CoreRandomDraws();

// Per-file resets called by CoreReset.
void CoreResetWindows();
void CoreResetDisplay();
void CoreResetServices();

// The largest well-formed image of an icon group, for the device's window; false when it holds
// none.
bool CoreIconImage(IconHandle icon, DeviceIcon* image);

// The access layer (access.cpp) and the queue (windows.cpp) between them. Access actions travel
// in the input queue as a message the program never sees, so that each acts on the description
// of the moment it is taken; beside the device's own actions there are two of the core's.
constexpr uint32_t ACCESS_FOCUS_KEY = 0x100; // data: the key of the target to focus
constexpr uint32_t ACCESS_HIDE = 0x101;      // a pen came: the focus hides
void CoreQueueAccess(uint32_t action, intptr_t data);
// True when the focus is shown or an action is on its way: only then does pen input queue the
// hiding, so a session without access actions queues exactly what it always did.
bool CoreAccessWanted();
// Carries out a queued action; true when it taps, with the tap's device pixel.
// A tap's and an Escape's data: the count of quiet moments when it was queued.
bool CoreTakeAccess(uint32_t action, intptr_t data, int32_t* x, int32_t* y);
// The program has taken every message and waits for the host: what the player presses from now
// on was pressed at a settled screen. The message loop calls it, and the headless pump when it
// has run the queue dry.
void CoreNoteQuiet();
// A frame is about to be shown (`changed` the band where `after` differs from `before`): a
// drawing that reaches over the focused target hides the focus until the program has finished
// the message it is handling (CoreAccessHandled) or describes its targets again.
void CoreNoteFrame(const uint8_t* before, const uint8_t* after, DeviceRect changed);
void CoreAccessHandled();
void CoreResetAccess();
