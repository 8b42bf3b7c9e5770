// headless.h: the test's handle on the headless device: a full device with a virtual clock,
// injected pen and key input, readable display memory, recorded calls and injectable failures.
// Only programs linked with `platform_headless` may include it; the game itself never does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/observed.h"
#include "platform/device.h"
#include "platform/platform.h"

struct HeadlessConfig {
    GXDisplayProperties display{240, 320, 2, 480, 16, kfDirect565};
    uint32_t orientation = DMDO_0;
    int32_t messageBoxResult = IDOK; // what every message box returns
    bool failRegisterClass = false;
    bool failCreateWindow = false;
    bool failFullScreen = false;
    bool failAllocation = false;
    bool captureFrames = false; // keep a copy of every presented frame
    // The virtual clock's first reading: the tick count the program seeds its generator with.
    uint32_t clockStart = 0;
    // The runtime directory for the link to another running copy; empty keeps the link off, so
    // in-process tests never see a copy running elsewhere.
    std::string runtimeDirectory;
};

struct RecordedMessageBox {
    std::string text;
    std::string caption;
    uint32_t flags;
};

// A class description as the program handed it to RegisterClass; the name is copied, as the
// caller's may go.
struct RegisteredClass {
    WindowClass description;
    std::string className;
};

// A call of the default window procedure and what it answered.
struct DefaultCall {
    WindowHandle window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    intptr_t result;
};

// What the core asked of the host window when the program made its top-level window.
struct OpenedWindow {
    std::string title;
    std::string className;
    bool hasIcon;
    int32_t iconWidth;
    int32_t iconHeight;
    const uint8_t* iconPixels; // in the program's resources
};

// A point-in-rectangle test as asked.
struct PointTest {
    Rect rect;
    int32_t x;
    int32_t y;
};

// Starts a fresh device: no windows, no classes, empty queue, clock at 0, nothing recorded,
// the random generator unseeded, display closed. Every test begins with this.
void HeadlessReset(const HeadlessConfig& config = HeadlessConfig{});
HeadlessConfig& HeadlessSettings(); // change failures or results in the middle of a test

// Virtual clock: Sleep advances it and returns at once.
uint32_t HeadlessClock();
uint32_t HeadlessSleepTotal();          // milliseconds slept since the reset
std::vector<uint32_t> HeadlessSleeps(); // each Sleep's argument, in order

// Display memory as the display shows it now (FRAME of 153600 bytes), and the presents so far.
const uint8_t* HeadlessDisplayMemory();
bool HeadlessDisplayOpen();
uint32_t HeadlessPresentCount(); // completed GXEndDraw calls while open
uint32_t HeadlessUploadCount();  // presents that reached the screen: only changed frames do
DeviceRect HeadlessLastChange(); // the changed band the last upload came with
const std::vector<std::vector<uint8_t>>& HeadlessFrames(); // with captureFrames
// Beside each captured frame, the focus ring a device would draw over it (CoreFocus as the frame
// is shown): its target's rectangle, or `shown` false; and the panel the description then holds,
// which a screen reader would be telling of.
struct HeadlessRing {
    bool shown;
    DeviceRect rect;
    DevicePanel panel;
};
const std::vector<HeadlessRing>& HeadlessRings();
void HeadlessClearFrames(); // the rings too

// Input the way a device delivers it (CoreInput): queued for the program's top-level window.
// Key data follow the handheld's (repeat count 1, bit 30 the previous state, bit 31 up).
void HeadlessPenDown(int32_t x, int32_t y);
void HeadlessPenUp(int32_t x, int32_t y);
void HeadlessTap(int32_t x, int32_t y);              // pen down, then pen up at the same place
void HeadlessKey(uint32_t virtualKey, bool control); // key down and up, Ctrl held when asked
void HeadlessFocusLoss(); // only while the window is shown and has the focus
void HeadlessCloseButton();
void HeadlessRedraw(); // the host lost the picture: a paint is due

// Runs the message loop's work without WinMain: takes and dispatches every queued message
// (accelerators of the table the program loaded last included) until the queue is empty;
// returns the number dispatched. WM_PAINT is not generated. Stops early, returning, when WM_QUIT is
// taken (see HeadlessQuitPosted).
uint32_t HeadlessPump();
bool HeadlessQuitPosted();
int32_t HeadlessQuitCode();

// In a WinMain run, GetMessage on an empty queue delivers a WM_PAINT when one is due (the window
// is shown and a message was taken since the last paint, or it was just shown or redrawn; no
// time passes for it). With nothing due it calls the idle handler, which may inject more input;
// when the handler is absent or injects nothing the loop ends as if WM_QUIT with code 0 had
// been taken.
using HeadlessIdleHandler = void (*)(void* context);
void HeadlessSetIdleHandler(HeadlessIdleHandler handler, void* context);

// What was recorded.
const std::vector<RecordedMessageBox>& HeadlessMessageBoxes();
const std::vector<RecordedCall>& HeadlessCalls();
const std::vector<RegisteredClass>& HeadlessRegisteredClasses(); // every RegisterClass call
const std::vector<OpenedWindow>& HeadlessOpenedWindows();        // every DeviceOpenWindow
std::vector<DefaultCall>& HeadlessDefaultCalls();                // a test may clear it
uint32_t HeadlessAcceleratorHits(); // key messages an accelerator table turned into commands
std::vector<PointTest>& HeadlessPointTests(); // every PointInRect call; a test may clear it
uint32_t HeadlessAllocations();               // successful AllocateMemory calls
uint32_t HeadlessFrees();
uint32_t HeadlessRandomDraws(); // RandomDraw calls since the reset

// The program's top-level window and its state.
WindowHandle HeadlessMainWindow();
bool HeadlessWindowVisible(WindowHandle window);
Rect HeadlessWindowRect(WindowHandle window);
uint32_t HeadlessCurrentOrientation();
