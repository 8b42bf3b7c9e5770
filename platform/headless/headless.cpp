// headless.cpp: the test device: a virtual clock, scripted input and a record of what was asked.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/core/instance_link.h"
#include "platform/device.h"
#include "platform/headless.h"

namespace {

struct HeadlessState {
    HeadlessConfig config;
    uint32_t clock = 0;
    uint32_t sleepTotal = 0;
    std::vector<uint32_t> sleeps;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<RecordedMessageBox> messageBoxes;
    std::vector<RecordedCall> calls;
    HeadlessIdleHandler idleHandler = nullptr;
    void* idleContext = nullptr;
    uint32_t paintsAtIdle = 0;
    uint32_t paintsAtAdvance = UINT32_MAX;
    bool exhausted = false;
    uint32_t uploads = 0;
};

HeadlessState& Headless() {
    static HeadlessState state;
    return state;
}

void RecordCall(const RecordedCall& call) {
    Headless().calls.push_back(call);
}

void RecordFrame(const uint8_t* frame) {
    if (Headless().config.captureFrames) {
        Headless().frames.emplace_back(frame, frame + DISPLAY_BYTES);
    }
}

void InstallObservers() {
    coreObservers.windowCall = RecordCall;
    coreObservers.present = RecordFrame;
}

// Installs the observers before the first test's reset too, so a program that never resets
// is still recorded.
const bool OBSERVERS_INSTALLED = (InstallObservers(), true);

} // namespace

// ---------------------------------------------------------------------------------------------
// The device boundary.

bool DeviceFails(DeviceFault fault) {
    const HeadlessConfig& config = Headless().config;
    switch (fault) {
    case FAULT_REGISTER_CLASS:
        return config.failRegisterClass;
    case FAULT_CREATE_WINDOW:
        return config.failCreateWindow;
    case FAULT_FULL_SCREEN:
        return config.failFullScreen;
    case FAULT_ALLOCATION:
        return config.failAllocation;
    }
    return false;
}

bool DeviceOpenWindow(const char* title, const char* className, IconHandle icon) {
    (void)title;
    (void)className;
    (void)icon;
    return true;
}

void DeviceShowWindow(bool visible, bool raise) {
    (void)visible;
    (void)raise;
}

void DeviceShowFrame(const uint8_t* frame) {
    (void)frame;
    Headless().uploads++;
}
GXDisplayProperties DeviceDisplayProperties() {
    return Headless().config.display;
}
uint32_t DeviceOrientation() {
    return Headless().config.orientation;
}
void DeviceSetOrientation(uint32_t orientation) {
    Headless().config.orientation = orientation;
}

int32_t DeviceMessageBox(const char* text, const char* caption, uint32_t flags) {
    Headless().messageBoxes.push_back(RecordedMessageBox{text, caption, flags});
    return Headless().config.messageBoxResult;
}

uint32_t DeviceTicks() {
    return Headless().clock;
}

void DeviceSleep(uint32_t milliseconds) {
    HeadlessState& state = Headless();
    state.clock += milliseconds;
    state.sleepTotal += milliseconds;
    state.sleeps.push_back(milliseconds);
}

// Waiting for input on an empty queue: first let time pass until the pending paint is due, so
// every wait is preceded by one paint; then run the idle handler, whose silence ends the loop.
// Time passes once per paint at most: a loop whose filter keeps the paint out still ends.
void DeviceWaitForInput(uint32_t timeoutMs) {
    HeadlessState& state = Headless();
    if (timeoutMs == 0) {
        return;
    }
    uint32_t paints = CorePaintCount();
    if (CorePaintTarget() != nullptr && paints == state.paintsAtIdle &&
        paints != state.paintsAtAdvance) {
        state.clock += timeoutMs;
        state.paintsAtAdvance = paints;
        return;
    }
    state.paintsAtIdle = paints;
    uint32_t before = CoreQueueLength();
    if (state.idleHandler != nullptr) {
        state.idleHandler(state.idleContext);
    }
    LinkPoll();
    if (CoreQueueLength() == before) {
        state.exhausted = true;
    }
}

bool DeviceLoopExhausted() {
    HeadlessState& state = Headless();
    bool exhausted = state.exhausted;
    state.exhausted = false; // a later GetMessage starts a new wait
    return exhausted;
}

// ---------------------------------------------------------------------------------------------
// The test's handle.

void HeadlessReset(const HeadlessConfig& config) {
    CoreReset();
    Headless() = HeadlessState{};
    Headless().config = config;
    InstallObservers();
    LinkConfigure(config.runtimeDirectory);
}

HeadlessConfig& HeadlessSettings() {
    return Headless().config;
}

uint32_t HeadlessClock() {
    return Headless().clock;
}
uint32_t HeadlessSleepTotal() {
    return Headless().sleepTotal;
}
std::vector<uint32_t> HeadlessSleeps() {
    return Headless().sleeps;
}

const uint8_t* HeadlessDisplayMemory() {
    return CoreShownFrame();
}
bool HeadlessDisplayOpen() {
    return CoreDisplayOpen();
}
uint32_t HeadlessPresentCount() {
    return CorePresentCount();
}
uint32_t HeadlessUploadCount() {
    return Headless().uploads;
}
const std::vector<std::vector<uint8_t>>& HeadlessFrames() {
    return Headless().frames;
}
void HeadlessClearFrames() {
    Headless().frames.clear();
}

void HeadlessPenDown(int32_t x, int32_t y) {
    CoreInput(WM_LBUTTONDOWN, 1, static_cast<intptr_t>((x & 0xFFFF) | (y & 0xFFFF) << 16));
}

void HeadlessPenUp(int32_t x, int32_t y) {
    CoreInput(WM_LBUTTONUP, 0, static_cast<intptr_t>((x & 0xFFFF) | (y & 0xFFFF) << 16));
}

void HeadlessTap(int32_t x, int32_t y) {
    HeadlessPenDown(x, y);
    HeadlessPenUp(x, y);
}

void HeadlessKey(uint32_t virtualKey, bool control) {
    if (control) {
        CoreInput(WM_KEYDOWN, VK_CONTROL, 0);
    }
    CoreInput(WM_KEYDOWN, virtualKey, 0);
    CoreInput(WM_KEYUP, virtualKey, 0);
    if (control) {
        CoreInput(WM_KEYUP, VK_CONTROL, 0);
    }
}

void HeadlessFocusLoss() {
    CoreInput(WM_KILLFOCUS, 0, 0);
}
void HeadlessCloseButton() {
    CoreInput(WM_CLOSE, 0, 0);
}

uint32_t HeadlessPump() {
    uint32_t dispatched = 0;
    Message message{};
    while (CoreTakePosted(&message)) {
        if (message.message == WM_QUIT) {
            break;
        }
        AcceleratorHandle table = CoreLastAccelerators();
        if (table == nullptr || TranslateAccelerator(message.window, table, &message) == 0) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
        dispatched++;
    }
    return dispatched;
}

bool HeadlessQuitPosted() {
    return CoreQuitPosted();
}
int32_t HeadlessQuitCode() {
    return CoreQuitCode();
}

void HeadlessSetIdleHandler(HeadlessIdleHandler handler, void* context) {
    Headless().idleHandler = handler;
    Headless().idleContext = context;
}

const std::vector<RecordedMessageBox>& HeadlessMessageBoxes() {
    return Headless().messageBoxes;
}
const std::vector<RecordedCall>& HeadlessCalls() {
    return Headless().calls;
}
uint32_t HeadlessAllocations() {
    return CoreAllocations();
}
uint32_t HeadlessFrees() {
    return CoreFrees();
}
uint32_t HeadlessRandomDraws() {
    return CoreRandomDraws();
}

WindowHandle HeadlessMainWindow() {
    return CoreMainWindow();
}
bool HeadlessWindowVisible(WindowHandle window) {
    return CoreWindowVisible(window);
}
Rect HeadlessWindowRect(WindowHandle window) {
    return CoreWindowRect(window);
}
uint32_t HeadlessCurrentOrientation() {
    return Headless().config.orientation;
}
