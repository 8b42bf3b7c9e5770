// headless.h: the test's handle on the headless device: a full device with a virtual clock,
// injected pen and key input, readable display memory, recorded calls and injectable failures.
// Only programs linked with `platform_headless` may include it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
    // The runtime directory for the link to another running copy; empty keeps the link off, so
    // in-process tests never see a copy running elsewhere.
    std::string runtimeDirectory;
};

struct RecordedMessageBox {
    std::string text;
    std::string caption;
    uint32_t flags;
};

enum WindowCallKind : uint32_t {
    CALL_CREATE_WINDOW,
    CALL_MOVE_WINDOW,
    CALL_SHOW_WINDOW,
    CALL_SET_WINDOW_POS,
    CALL_SET_FOREGROUND,
    CALL_FULL_SCREEN,
    CALL_CHANGE_DISPLAY_SETTINGS,
    CALL_ENUM_DISPLAY_SETTINGS,
    CALL_OPEN_DISPLAY,
    CALL_CLOSE_DISPLAY,
};

// One recorded call with its arguments as passed (unused ones 0).
struct RecordedCall {
    WindowCallKind kind;
    WindowHandle window;
    uintptr_t insertAfter; // SetWindowPos
    int32_t x, y, width, height;
    uint32_t flags;      // SetWindowPos / SHFullScreen / display-settings flags / show command
    uintptr_t rawHandle; // SetForegroundWindow: the handle exactly as passed (low bit kept)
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
const std::vector<std::vector<uint8_t>>& HeadlessFrames(); // with captureFrames
void HeadlessClearFrames();

// Input the way the device would deliver it: queued for the program's top-level window.
void HeadlessPenDown(int32_t x, int32_t y);
void HeadlessPenUp(int32_t x, int32_t y);
void HeadlessTap(int32_t x, int32_t y);              // pen down, then pen up at the same place
void HeadlessKey(uint32_t virtualKey, bool control); // key down and up, Ctrl held when asked
void HeadlessFocusLoss();
void HeadlessCloseButton();

// Runs the message loop's work without WinMain: takes and dispatches every queued message
// (accelerators of the table the program loaded last included) until the queue is empty;
// returns the number dispatched. WM_PAINT is not generated. Stops early, returning, when WM_QUIT is
// taken (see HeadlessQuitPosted).
uint32_t HeadlessPump();
bool HeadlessQuitPosted();
int32_t HeadlessQuitCode();

// In a WinMain run, GetMessage on an empty queue first delivers one WM_PAINT (while the window
// is shown; the virtual clock moves on to when the paint is due), then calls the idle handler,
// which may inject more input; when the handler is absent or injects nothing the loop ends as if
// WM_QUIT with code 0 had been taken.
using HeadlessIdleHandler = void (*)(void* context);
void HeadlessSetIdleHandler(HeadlessIdleHandler handler, void* context);

// What was recorded.
const std::vector<RecordedMessageBox>& HeadlessMessageBoxes();
const std::vector<RecordedCall>& HeadlessCalls();
uint32_t HeadlessAllocations(); // successful AllocateMemory calls
uint32_t HeadlessFrees();
uint32_t HeadlessRandomDraws(); // RandomDraw calls since the reset

// The program's top-level window and its state.
WindowHandle HeadlessMainWindow();
bool HeadlessWindowVisible(WindowHandle window);
Rect HeadlessWindowRect(WindowHandle window);
uint32_t HeadlessCurrentOrientation();
