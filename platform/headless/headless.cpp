// headless.cpp: the test device: a virtual clock, scripted input and a record of what was asked.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/device.h"
#include "platform/headless.h"
#include "platform/link/link.h"

namespace {

// Gathers what the program does into one shared state and feeds it scripted input. Install points
// the core's hooks at the Record functions and Fails, so the core's calls fill this state and the
// accessors read it back. Input goes the other way, through CoreInput into the core's queue, and
// is handled once HeadlessPump or the program's own loop takes it. Time is part of the state too
// and moves only when the program sleeps. HeadlessReset replaces the whole state, so it comes
// before a test's settings, idle handler and input.
struct HeadlessState {
    HeadlessConfig config;
    uint32_t clock = 0;
    uint32_t sleepTotal = 0;
    std::vector<uint32_t> sleeps;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<HeadlessRing> rings;
    std::vector<RecordedMessageBox> messageBoxes;
    std::vector<RecordedCall> calls;
    std::vector<RegisteredClass> classes;
    std::vector<OpenedWindow> opened;
    std::vector<DefaultCall> defaults;
    std::vector<PointTest> pointTests;
    uint32_t acceleratorHits = 0;
    HeadlessIdleHandler idleHandler = nullptr;
    void* idleContext = nullptr;
    uint32_t uploads = 0;
    DeviceRect lastChange{0, 0, 0, 0};
};

// Built on the first call, so the Install that runs during static initialization already finds it.
HeadlessState& Headless() {
    static HeadlessState state;
    return state;
}

void RecordCall(const RecordedCall& call) {
    Headless().calls.push_back(call);
}

// Frame and ring are pushed together, so the same index in both lists means the same present. The
// focus and panel are read now because they may have changed by the time a test looks.
void RecordFrame(const uint8_t* frame) {
    if (Headless().config.captureFrames) {
        Headless().frames.emplace_back(frame, frame + DISPLAY_BYTES);
        const int32_t focus = CoreFocus();
        const DevicePanel panel = CoreTargets()->panel;
        Headless().rings.push_back(
            focus >= 0 ? HeadlessRing{true, CoreTargets()->targets[focus].rect, panel}
                       : HeadlessRing{false, DeviceRect{0, 0, 0, 0}, panel});
    }
}

// The flags are read at each question, so a change through HeadlessSettings counts from the next
// one on.
bool Fails(CoreFault fault) {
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

void RecordMessageBox(const char* text, const char* caption, uint32_t flags) {
    Headless().messageBoxes.push_back(RecordedMessageBox{text, caption, flags});
}

void RecordClass(const WindowClass& description) {
    // A null name is recorded as an empty string, since a std::string cannot be built from null.
    // The copied description still holds the caller's own pointer.
    Headless().classes.push_back(RegisteredClass{
        description, description.className != nullptr ? description.className : ""});
}

void RecordDefault(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                   intptr_t result) {
    Headless().defaults.push_back(DefaultCall{window, message, wParam, lParam, result});
}

void RecordAccelerator(const Message&, uint32_t) {
    Headless().acceleratorHits++;
}

void RecordPointTest(const Rect& rect, int32_t x, int32_t y) {
    Headless().pointTests.push_back(PointTest{rect, x, y});
}

// The core's hooks and the handheld it reports, from the configuration.
void Install() {
    coreHooks.fails = Fails;
    coreHooks.windowCall = RecordCall;
    coreHooks.present = RecordFrame;
    coreHooks.messageBox = RecordMessageBox;
    coreHooks.registerClass = RecordClass;
    coreHooks.defaultProcedure = RecordDefault;
    coreHooks.acceleratorHit = RecordAccelerator;
    coreHooks.pointInRect = RecordPointTest;
    // Display and orientation are copied here, so changing them later through HeadlessSettings
    // does not reach the core, unlike the failure flags that Fails looks up each time.
    CoreHandheldState().display = Headless().config.display;
    CoreHandheldState().orientation = Headless().config.orientation;
    LinkConfigure(Headless().config.runtimeDirectory.c_str(), "");
}

// Installs the hooks before the first test's reset too, so a program that never resets is
// still recorded, and never meets a copy of the game running elsewhere.
const bool HOOKS_INSTALLED = (Install(), true);

} // namespace

// ---------------------------------------------------------------------------------------------
// The device boundary.

bool DeviceOpenWindow(const char* title, const char* className, const DeviceIcon* icon) {
    // Without an icon the sizes are 0 and the pixels null. With one, only the pixel pointer is
    // kept, so the pixels must outlive the record.
    Headless().opened.push_back(
        OpenedWindow{title, className, icon != nullptr, icon != nullptr ? icon->width : 0,
                     icon != nullptr ? icon->height : 0, icon != nullptr ? icon->pixels : nullptr});
    // Opening always succeeds here; a failed window creation is scripted with failCreateWindow,
    // which Fails answers for.
    return true;
}

void DeviceShowWindow(bool visible, bool raise) {
    (void)visible;
    (void)raise;
}

void DeviceShowFrame(const uint8_t* frame, DeviceRect changed) {
    (void)frame;
    // Only the count and the changed band are kept: picture copies come from RecordFrame, at the
    // present.
    Headless().uploads++;
    Headless().lastChange = changed;
}

// The core has recorded the box with its flags already.
int32_t DeviceMessageBox(const char* text, const char* caption) {
    (void)text;
    (void)caption;
    return Headless().config.messageBoxResult;
}

// Two readings with no sleep between them are equal, however long the code between them really
// took.
uint32_t DeviceTicks() {
    return Headless().clock;
}

// A running copy answers a second start in the middle of a handler too; the resume it queues
// is taken after the handler, as on every device.
void DeviceSleep(uint32_t milliseconds) {
    HeadlessState& state = Headless();
    // The clock moves before the link is served, so anything done there sees the time after the
    // sleep. With clockStart 1000, sleeps of 20 and 30 leave the clock at 1050 and the total at
    // 50.
    state.clock += milliseconds;
    state.sleepTotal += milliseconds;
    state.sleeps.push_back(milliseconds);
    LinkService();
}

// The loop waits only when nothing is queued and no paint is due: the idle handler is the host,
// and its silence means no more input will come. A look without waiting only serves the link.
bool DeviceWaitForInput(uint32_t timeoutMs) {
    HeadlessState& state = Headless();
    if (timeoutMs == 0) {
        LinkService();
        // True even with nothing queued: for a zero timeout the answer does not mean that input
        // came.
        return true;
    }
    // Taken before the handler runs, since the answer is whether anything changed. The timeout's
    // length is not used, and waiting leaves the virtual clock alone.
    uint32_t before = CoreQueueLength();
    bool paintBefore = CorePaintDue();
    if (state.idleHandler != nullptr) {
        state.idleHandler(state.idleContext);
    }
    LinkService();
    // The link is served before this comparison, so a message it queues counts as input as well. A
    // paint counts only if it became due during the wait.
    return CoreQueueLength() != before || (CorePaintDue() && !paintBefore);
}

// ---------------------------------------------------------------------------------------------
// The test's handle.

void HeadlessReset(const HeadlessConfig& config) {
    // The core is reset first, so anything a hook records meanwhile is dropped with the old state.
    // The configuration must be stored before Install, which copies the display, orientation and
    // runtime directory from it.
    CoreReset();
    Headless() = HeadlessState{};
    Headless().config = config;
    Headless().clock = config.clockStart;
    Install();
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
// Returns a copy, which later sleeps do not extend; the frame and call lists are references that
// keep growing.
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
DeviceRect HeadlessLastChange() {
    return Headless().lastChange;
}
const std::vector<std::vector<uint8_t>>& HeadlessFrames() {
    return Headless().frames;
}
const std::vector<HeadlessRing>& HeadlessRings() {
    return Headless().rings;
}
// Both lists are cleared together to keep their indices paired.
void HeadlessClearFrames() {
    Headless().frames.clear();
    Headless().rings.clear();
}

void HeadlessPenDown(int32_t x, int32_t y) {
    CoreInput(INPUT_PEN_DOWN, x, y);
}

void HeadlessPenUp(int32_t x, int32_t y) {
    CoreInput(INPUT_PEN_UP, x, y);
}

void HeadlessTap(int32_t x, int32_t y) {
    HeadlessPenDown(x, y);
    HeadlessPenUp(x, y);
}

// Ctrl goes down first and comes up last, so both events of the key fall while it is held.
void HeadlessKey(uint32_t virtualKey, bool control) {
    int32_t key = static_cast<int32_t>(virtualKey);
    if (control) {
        CoreInput(INPUT_KEY_DOWN, static_cast<int32_t>(VK_CONTROL), 0);
    }
    CoreInput(INPUT_KEY_DOWN, key, 0);
    CoreInput(INPUT_KEY_UP, key, 0);
    if (control) {
        CoreInput(INPUT_KEY_UP, static_cast<int32_t>(VK_CONTROL), 0);
    }
}

void HeadlessFocusLoss() {
    CoreInput(INPUT_FOCUS_LOST, 0, 0);
}
void HeadlessCloseButton() {
    CoreInput(INPUT_CLOSE, 0, 0);
}
void HeadlessRedraw() {
    CoreInput(INPUT_REDRAW, 0, 0);
}

// Messages that handlers post during the run are taken in the same call, so the result can exceed
// the number queued at the start.
uint32_t HeadlessPump() {
    uint32_t dispatched = 0;
    Message message{};
    while (CoreTakePosted(&message)) {
        // The quit message is neither dispatched nor counted, and whatever is queued behind it
        // stays there.
        if (message.message == WM_QUIT) {
            break;
        }
        // Looked up for each message, because a handler may have loaded another table. A key the
        // table turns into a command must not also be dispatched as a key, yet it still counts
        // below.
        AcceleratorHandle table = CoreLastAccelerators();
        if (table == nullptr || TranslateAccelerator(message.window, table, &message) == 0) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
        dispatched++;
    }
    // Reached after a quit as well as on an empty queue.
    CoreNoteQuiet();
    return dispatched;
}

bool HeadlessQuitPosted() {
    return CoreQuitPosted();
}
int32_t HeadlessQuitCode() {
    return CoreQuitCode();
}

// Only the pointer is stored, so the context must stay alive until the handler is replaced or the
// device reset.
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
const std::vector<RegisteredClass>& HeadlessRegisteredClasses() {
    return Headless().classes;
}
const std::vector<OpenedWindow>& HeadlessOpenedWindows() {
    return Headless().opened;
}
std::vector<DefaultCall>& HeadlessDefaultCalls() {
    return Headless().defaults;
}
uint32_t HeadlessAcceleratorHits() {
    return Headless().acceleratorHits;
}
std::vector<PointTest>& HeadlessPointTests() {
    return Headless().pointTests;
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
// Read from the core's state, not from the configuration Install started it with.
uint32_t HeadlessCurrentOrientation() {
    return CoreHandheldState().orientation;
}
