// windows.cpp: window classes, window records, the message queues and the message loop's calls.
//
// Two queues, as on the handheld: posted messages (PostMessage, the quit, the close and resume a
// device reports, focus losses) are taken before input (pen and keys), so a close is never stuck
// behind queued taps. A window is never validated, so it is painted whenever both queues are
// empty and something happened since its last paint: a message was taken, it was shown, or the
// host lost its picture. Otherwise the loop waits for the host without a bound.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/device.h"
#include "platform/journal.h"
#include "platform/link/link.h"

// A window of this program, or the stand-in for the top-level window of another running copy
// (then `remote` is set and only PostMessage means anything).
struct WindowRecord {
    std::string className;
    std::string title;
    WindowProcedure procedure;
    InstanceHandle instance;
    WindowHandle parent;
    uint32_t style;
    Rect rect;
    bool visible;
    bool remote;
};

namespace {

struct ClassRecord {
    WindowClass description;
    std::string name;
    uint16_t atom;
};

// Default place of a normal window on a 240 x 320 handheld: below the 26-pixel task bar and
// above the 26-pixel menu bar.
constexpr Rect DEFAULT_WINDOW_RECT{0, 26, 240, 294};
constexpr uint16_t FIRST_CLASS_ATOM = 0xC000;

struct WindowsState {
    std::vector<ClassRecord> classes;
    std::vector<std::unique_ptr<WindowRecord>> windows; // own windows in creation order
    std::vector<std::unique_ptr<WindowRecord>> remotes; // stand-ins, kept for the run
    WindowHandle mainWindow = nullptr;
    bool hostWindowOpen = false;
    bool hasFocus = false;
    // Rarely more than a few messages wait: vectors, whose code is a fraction of a deque's in
    // the browser's program, which every first visit fetches.
    std::vector<Message> posted;
    std::vector<Message> input;
    uint32_t paintCount = 0;
    bool paintDue = false;
    bool quitPosted = false;
    int32_t quitCode = 0;
    bool controlDown = false;
    bool penHeld = false; // the game took a pen-down and not yet its pen-up
    AcceleratorHandle lastAccelerators = nullptr;
};

WindowsState state;

ClassRecord* FindClass(const char* name) {
    for (ClassRecord& record : state.classes) {
        if (record.name == name) {
            return &record;
        }
    }
    return nullptr;
}

bool IsRemote(WindowHandle window) {
    for (const auto& record : state.remotes) {
        if (record.get() == window) {
            return true;
        }
    }
    return false;
}

bool IsTopLevel(WindowHandle window) {
    return window->parent == nullptr;
}

void Post(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    state.posted.push_back(Message{window, message, wParam, lParam, DeviceTicks()});
}

// The pen's position as its messages carry it: x in the low half, y in the high one.
intptr_t PenPoint(int32_t x, int32_t y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFF) |
                                 (static_cast<uint32_t>(y) & 0xFFFF) << 16);
}

// A message of the access layer, taken by the core itself and never handed to the program.
constexpr uint32_t WM_ACCESS = 0x7FFF0000u;

// Input before the program has a window is taken and goes nowhere.
void QueueInput(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    state.input.push_back(Message{state.mainWindow, message, wParam, lParam, DeviceTicks()});
}

// Showing a window activates it; hiding the active one takes its focus away, which the program
// hears about as WM_KILLFOCUS, just as when another program takes the focus. A device may report
// that loss itself while hiding; CoreInput then clears the focus first and no second one comes.
void SetVisible(WindowHandle window, bool visible, bool raise) {
    bool wasVisible = window->visible;
    window->visible = visible;
    if (window != state.mainWindow) {
        return;
    }
    if (visible) {
        DeviceShowWindow(true, raise || !wasVisible);
        state.hasFocus = true;
        state.paintDue = state.paintDue || !wasVisible;
    } else {
        if (wasVisible) {
            DeviceShowWindow(false, false);
        }
        if (state.hasFocus) {
            state.hasFocus = false;
            Post(window, WM_KILLFOCUS, 0, 0);
        }
    }
}

// The quit message ends every loop, whatever that loop filters.
bool MatchesFilter(const Message& message, WindowHandle window, uint32_t first, uint32_t last) {
    if (message.message == WM_QUIT) {
        return true;
    }
    if (window != nullptr && message.window != window) {
        return false;
    }
    return (first == 0 && last == 0) || (first <= message.message && message.message <= last);
}

// Puts a message before every other one of its queue.
void PushFront(std::vector<Message>* queue, const Message& message) {
    // Each waiting message moves back one place; a plain loop, as its queue is short.
    queue->push_back(message);
    for (size_t i = queue->size() - 1; i > 0; --i) {
        (*queue)[i] = (*queue)[i - 1];
    }
    queue->front() = message;
}

bool TakeFrom(std::vector<Message>& queue, Message* out, WindowHandle window, uint32_t first,
              uint32_t last) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (MatchesFilter(*it, window, first, last)) {
            *out = *it;
            queue.erase(it);
            return true;
        }
    }
    return false;
}

// What taking a message changes in the core, whether the queue or a replay handed it out.
void NoteTaken(const Message& message) {
    if (message.message == WM_LBUTTONDOWN || message.message == WM_LBUTTONUP) {
        state.penHeld = message.message == WM_LBUTTONDOWN;
    }
    if ((message.message == WM_KEYDOWN || message.message == WM_KEYUP) &&
        message.wParam == VK_CONTROL) {
        state.controlDown = message.message == WM_KEYDOWN;
    }
    state.paintDue = true;
}

// A replay hands out the journal's messages in place of the queues', which it empties: what
// the program posts meanwhile is in the journal already, at the place it was taken. False when
// the replay has just ended and the device's input is taken again.
bool TakeReplayed(Message* out) {
    state.posted.clear();
    state.input.clear();
    if (CoreJournalTake(out)) {
        NoteTaken(*out);
        return true;
    }
    state.paintDue = true;
    if (CoreJournalEndsProgram()) {
        *out = Message{nullptr, WM_QUIT, 0, 0, DeviceTicks()};
        return true;
    }
    return false;
}

// Takes the first message that passes the filter, posted ones before input. Whatever it is, the
// program may draw on it, so the window is painted once more afterwards.
bool TakeQueued(Message* out, WindowHandle window, uint32_t first, uint32_t last) {
    if (JournalReplaying() || CoreJournalEndsProgram()) {
        return TakeReplayed(out);
    }
    for (;;) {
        if (!TakeFrom(state.posted, out, window, first, last) &&
            !TakeFrom(state.input, out, window, first, last)) {
            return false;
        }
        if (out->message != WM_ACCESS) {
            break;
        }
        // The access layer's own: a tap becomes the pen's two messages, next in line; never
        // between a held pen's down and up, where it would be a second pen-down.
        int32_t x = 0;
        int32_t y = 0;
        if (CoreTakeAccess(static_cast<uint32_t>(out->wParam), out->lParam, &x, &y) &&
            !state.penHeld) {
            PushFront(&state.input,
                      Message{out->window, WM_LBUTTONUP, 0, PenPoint(x, y), out->time});
            PushFront(&state.input,
                      Message{out->window, WM_LBUTTONDOWN, 1, PenPoint(x, y), out->time});
        }
    }
    NoteTaken(*out);
    CoreJournalTaken(*out);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Classes and windows.

uint16_t RegisterClass(const WindowClass* windowClass) {
    if (windowClass == nullptr || windowClass->className == nullptr ||
        windowClass->procedure == nullptr) {
        return 0;
    }
    if (coreHooks.registerClass != nullptr) {
        coreHooks.registerClass(*windowClass);
    }
    if (CoreFails(FAULT_REGISTER_CLASS) || FindClass(windowClass->className) != nullptr) {
        return 0;
    }
    uint16_t atom = static_cast<uint16_t>(FIRST_CLASS_ATOM + state.classes.size());
    ClassRecord record{*windowClass, windowClass->className, atom};
    record.description.className = nullptr; // the name lives in `name`; the caller's may go
    state.classes.push_back(record);
    return atom;
}

WindowHandle CreateWindowEx(uint32_t extendedStyle, const char* className, const char* title,
                            uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                            WindowHandle parent, const void* menu, InstanceHandle instance,
                            void* creationData) {
    (void)extendedStyle;
    (void)menu;
    (void)creationData;
    if (className == nullptr) {
        return nullptr;
    }
    ClassRecord* windowClass = FindClass(className);
    if (windowClass == nullptr || (parent != nullptr && !CoreIsWindow(parent))) {
        return nullptr;
    }
    if (CoreFails(FAULT_CREATE_WINDOW)) {
        return nullptr;
    }
    Rect rect = DEFAULT_WINDOW_RECT;
    if (x != CW_USEDEFAULT) {
        rect.left = x;
        rect.top = y;
    }
    if (width != CW_USEDEFAULT) {
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
    } else {
        rect.right = rect.left + (DEFAULT_WINDOW_RECT.right - DEFAULT_WINDOW_RECT.left);
        rect.bottom = rect.top + (DEFAULT_WINDOW_RECT.bottom - DEFAULT_WINDOW_RECT.top);
    }
    const char* text = title != nullptr ? title : "";
    bool becomesMain = parent == nullptr && state.mainWindow == nullptr;
    if (becomesMain && !state.hostWindowOpen) {
        DeviceIcon icon{};
        bool hasIcon = CoreIconImage(windowClass->description.icon, &icon);
        if (!DeviceOpenWindow(text, className, hasIcon ? &icon : nullptr)) {
            return nullptr;
        }
        state.hostWindowOpen = true;
    }
    auto record = std::make_unique<WindowRecord>();
    record->className = className;
    record->title = text;
    record->procedure = windowClass->description.procedure;
    record->instance = instance;
    record->parent = parent;
    record->style = style;
    record->rect = rect;
    record->visible = false;
    record->remote = false;
    WindowHandle window = record.get();
    state.windows.push_back(std::move(record));
    if (becomesMain) {
        state.mainWindow = window;
        // A replay is not the player's game (unless it brings the player's game back): a second
        // start must not be handed to it.
        if (CoreJournalLinked()) {
            LinkPublish(className, text);
        }
    }
    CoreRecordCall(CALL_CREATE_WINDOW, window, 0, rect.left, rect.top, rect.right - rect.left,
                   rect.bottom - rect.top, style, 0);
    window->procedure(window, WM_CREATE, 0, 0);
    if ((style & WS_VISIBLE) != 0 && CoreIsWindow(window)) {
        SetVisible(window, true, true);
    }
    return window;
}

WindowHandle FindWindow(const char* className, const char* title) {
    if (className == nullptr || title == nullptr) {
        return nullptr;
    }
    for (const auto& window : state.windows) {
        if (IsTopLevel(window.get()) && window->className == className && window->title == title) {
            return window.get();
        }
    }
    // A replay runs whatever else runs: the recording got past this question already. The
    // player's game brought back asks, as it would have at its own start.
    if (!CoreJournalLinked() || !LinkFind(className, title)) {
        return nullptr;
    }
    for (const auto& remote : state.remotes) {
        if (remote->className == className && remote->title == title) {
            return remote.get();
        }
    }
    auto remote = std::make_unique<WindowRecord>();
    remote->className = className;
    remote->title = title;
    remote->procedure = nullptr;
    remote->instance = nullptr;
    remote->parent = nullptr;
    remote->style = 0;
    remote->rect = Rect{0, 0, 0, 0};
    remote->visible = false;
    remote->remote = true;
    state.remotes.push_back(std::move(remote));
    return state.remotes.back().get();
}

int32_t GetWindowRect(WindowHandle window, Rect* rect) {
    if (!CoreIsWindow(window) || rect == nullptr) {
        return 0;
    }
    *rect = window->rect;
    return 1;
}

int32_t MoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t repaint) {
    if (!CoreIsWindow(window)) {
        return 0;
    }
    // Every window stays unvalidated, so a repaint is already on its way; `repaint` adds nothing.
    (void)repaint;
    window->rect = Rect{x, y, x + width, y + height};
    CoreRecordCall(CALL_MOVE_WINDOW, window, 0, x, y, width, height, 0, 0);
    return 1;
}

int32_t ShowWindow(WindowHandle window, int32_t showCommand) {
    if (!CoreIsWindow(window)) {
        return 0;
    }
    bool wasVisible = window->visible;
    CoreRecordCall(CALL_SHOW_WINDOW, window, 0, 0, 0, 0, 0, static_cast<uint32_t>(showCommand), 0);
    SetVisible(window, showCommand != SW_HIDE, false);
    return wasVisible ? 1 : 0;
}

int32_t SHFullScreen(WindowHandle window, uint32_t flags) {
    if (!CoreIsWindow(window)) {
        return 0;
    }
    CoreRecordCall(CALL_FULL_SCREEN, window, 0, 0, 0, 0, 0, flags, 0);
    // The bars it hides are the handheld's; the window itself grows only when moved.
    return CoreFails(FAULT_FULL_SCREEN) ? 0 : 1;
}

int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, int32_t x, int32_t y,
                     int32_t width, int32_t height, uint32_t flags) {
    if (!CoreIsWindow(window)) {
        return 0;
    }
    CoreRecordCall(CALL_SET_WINDOW_POS, window, reinterpret_cast<uintptr_t>(insertAfter), x, y,
                   width, height, flags, 0);
    Rect& rect = window->rect;
    int32_t keptWidth = rect.right - rect.left;
    int32_t keptHeight = rect.bottom - rect.top;
    if ((flags & SWP_NOSIZE) != 0) {
        width = keptWidth;
        height = keptHeight;
    }
    rect = Rect{x, y, x + width, y + height};
    if ((flags & SWP_HIDEWINDOW) != 0) {
        SetVisible(window, false, false);
    } else if ((flags & SWP_SHOWWINDOW) != 0) {
        SetVisible(window, true, insertAfter == HWND_TOP);
    }
    return 1;
}

int32_t SetForegroundWindow(WindowHandle window) {
    // The lowest bit asks for the owned windows to come along; this program owns none.
    uintptr_t raw = reinterpret_cast<uintptr_t>(window);
    WindowHandle plain = reinterpret_cast<WindowHandle>(raw & ~static_cast<uintptr_t>(1));
    if (!CoreIsWindow(plain)) {
        return 0;
    }
    CoreRecordCall(CALL_SET_FOREGROUND, plain, 0, 0, 0, 0, 0, 0, raw);
    if (plain->visible) {
        SetVisible(plain, true, true);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Messages.

int32_t PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (window != nullptr && IsRemote(window)) {
        // The one request another copy takes is to come forward.
        if (message != WM_USER || wParam != 0 || lParam != 0) {
            return 0;
        }
        return LinkResume(window->className.c_str(), window->title.c_str()) ? 1 : 0;
    }
    if (window != nullptr && !CoreIsWindow(window)) {
        return 0;
    }
    Post(window, message, wParam, lParam);
    return 1;
}

void PostQuitMessage(int32_t exitCode) {
    state.quitPosted = true;
    state.quitCode = exitCode;
    Post(nullptr, WM_QUIT, static_cast<uintptr_t>(exitCode), 0);
}

int32_t GetMessage(Message* message, WindowHandle window, uint32_t first, uint32_t last) {
    if (message == nullptr) {
        return 0;
    }
    // What the host has meanwhile joins the queues first, so a close overtakes queued taps.
    bool more = DeviceWaitForInput(0);
    for (;;) {
        if (TakeQueued(message, window, first, last)) {
            return message->message == WM_QUIT ? 0 : 1;
        }
        WindowHandle target = CorePaintTarget();
        bool inFilter = (first == 0 && last == 0) || (first <= WM_PAINT && WM_PAINT <= last);
        if (state.paintDue && target != nullptr && (window == nullptr || window == target) &&
            inFilter) {
            state.paintDue = false;
            state.paintCount++;
            *message = Message{target, WM_PAINT, 0, 0, DeviceTicks()};
            CoreJournalTaken(*message);
            return 1;
        }
        CoreNoteQuiet();
        if (!more || !DeviceWaitForInput(DEVICE_WAIT_FOREVER)) {
            // No more input will ever come: end as if the program had quit.
            *message = Message{nullptr, WM_QUIT, 0, 0, DeviceTicks()};
            CoreJournalTaken(*message);
            return 0;
        }
    }
}

int32_t TranslateAccelerator(WindowHandle window, AcceleratorHandle table, Message* message) {
    if (table == nullptr || message == nullptr || table->data == nullptr) {
        return 0;
    }
    bool key = message->message == WM_KEYDOWN;
    bool character = message->message == WM_CHAR;
    if (!key && !character) {
        return 0;
    }
    WindowHandle target = window != nullptr ? window : message->window;
    if (!CoreIsWindow(target)) {
        return 0;
    }
    constexpr uint32_t ENTRY_BYTES = 6;
    for (uint32_t offset = 0; offset + ENTRY_BYTES <= table->size; offset += ENTRY_BYTES) {
        const uint8_t* entry = table->data + offset;
        uint8_t flags = entry[0];
        uint32_t entryKey = entry[2] | entry[3] << 8;
        uint32_t command = entry[4] | entry[5] << 8;
        bool virtualKey = (flags & ACCEL_VIRTKEY) != 0;
        bool wantsControl = (flags & ACCEL_CONTROL) != 0;
        bool matches = virtualKey
                           ? key && message->wParam == entryKey && wantsControl == state.controlDown
                           : character && message->wParam == entryKey;
        if (matches) {
            if (coreHooks.acceleratorHit != nullptr) {
                coreHooks.acceleratorHit(*message, command);
            }
            target->procedure(target, WM_COMMAND, command, 0);
            return 1;
        }
    }
    return 0;
}

int32_t TranslateMessage(const Message* message) {
    if (message == nullptr || message->message != WM_KEYDOWN) {
        return 0;
    }
    uintptr_t key = message->wParam;
    uintptr_t character = 0;
    if (key >= 'A' && key <= 'Z') {
        character = state.controlDown ? key - 'A' + 1 : key - 'A' + 'a';
    } else if ((key >= '0' && key <= '9') || key == ' ') {
        character = key;
    } else {
        return 0;
    }
    // The character comes before any input queued later, as it belongs to this key press.
    PushFront(&state.input,
              Message{message->window, WM_CHAR, character, message->lParam, message->time});
    return 1;
}

intptr_t DispatchMessage(const Message* message) {
    if (message == nullptr || !CoreIsWindow(message->window)) {
        return 0;
    }
    const intptr_t result = message->window->procedure(message->window, message->message,
                                                       message->wParam, message->lParam);
    // The program has described what it drew while handling it, or left it as described.
    CoreAccessHandled();
    return result;
}

intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // No message this program leaves to the default needs more than being taken.
    intptr_t result = 0;
    if (coreHooks.defaultProcedure != nullptr) {
        coreHooks.defaultProcedure(window, message, wParam, lParam, result);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Device side.

namespace {

// The handheld's key data: repeat count 1, bit 30 the key's previous state, bit 31 up.
intptr_t KeyData(bool down, bool repeat) {
    uint32_t data = 1;
    if (!down) {
        data |= 3u << 30;
    } else if (repeat) {
        data |= 1u << 30;
    }
    return static_cast<intptr_t>(data);
}

} // namespace

void CoreInput(DeviceInput input, int32_t a, int32_t b) {
    WindowHandle main = state.mainWindow;
    switch (input) {
    case INPUT_PEN_DOWN:
        if (CoreAccessWanted()) {
            QueueInput(WM_ACCESS, ACCESS_HIDE, 0);
        }
        QueueInput(WM_LBUTTONDOWN, 1, PenPoint(a, b)); // wParam: the pen touches
        break;
    case INPUT_PEN_UP:
        QueueInput(WM_LBUTTONUP, 0, PenPoint(a, b));
        break;
    case INPUT_KEY_DOWN:
        QueueInput(WM_KEYDOWN, static_cast<uint32_t>(a), KeyData(true, b != 0));
        break;
    case INPUT_KEY_UP:
        QueueInput(WM_KEYUP, static_cast<uint32_t>(a), KeyData(false, false));
        break;
    case INPUT_FOCUS_LOST:
        // A window that is hidden or already lost its focus has none to lose.
        if (main != nullptr && main->visible && state.hasFocus) {
            state.hasFocus = false;
            Post(main, WM_KILLFOCUS, 0, 0);
        }
        break;
    case INPUT_RESUME:
        Post(main, WM_USER, 0, 0);
        break;
    case INPUT_CLOSE:
        // The close ends a replay and reaches the program, whose queue takes over again: nothing
        // the device gave or the program posted while the journal played is taken.
        if (JournalReplaying()) {
            state.posted.clear();
            state.input.clear();
            CoreJournalClose();
        }
        Post(main, WM_CLOSE, 0, 0);
        break;
    case INPUT_REDRAW:
        state.paintDue = true;
        break;
    }
}

void CoreQueueAccess(uint32_t action, intptr_t data) {
    QueueInput(WM_ACCESS, action, data);
}

// ---------------------------------------------------------------------------------------------
// The core's own view.

bool CoreTakePosted(Message* message) {
    return TakeQueued(message, nullptr, 0, 0);
}
uint32_t CoreQueueLength() {
    return static_cast<uint32_t>(state.posted.size() + state.input.size());
}
bool CorePaintDue() {
    return state.paintDue && CorePaintTarget() != nullptr;
}
uint32_t CorePaintCount() {
    return state.paintCount;
}

WindowHandle CorePaintTarget() {
    for (const auto& window : state.windows) {
        if (window->visible && IsTopLevel(window.get())) {
            return window.get();
        }
    }
    return nullptr;
}

bool CoreQuitPosted() {
    return state.quitPosted;
}
int32_t CoreQuitCode() {
    return state.quitCode;
}
AcceleratorHandle CoreLastAccelerators() {
    return state.lastAccelerators;
}
void CoreNoteAccelerators(AcceleratorHandle table) {
    if (table != nullptr) {
        state.lastAccelerators = table;
    }
}

WindowHandle CoreMainWindow() {
    return state.mainWindow;
}

bool CoreIsWindow(WindowHandle window) {
    if (window == nullptr) {
        return false;
    }
    for (const auto& record : state.windows) {
        if (record.get() == window) {
            return true;
        }
    }
    return false;
}

uint32_t CoreWindowIndex(WindowHandle window) {
    for (size_t i = 0; i < state.windows.size(); ++i) {
        if (state.windows[i].get() == window) {
            return static_cast<uint32_t>(i + 1);
        }
    }
    return 0;
}

WindowHandle CoreWindowAt(uint32_t index) {
    return index >= 1 && index <= state.windows.size() ? state.windows[index - 1].get() : nullptr;
}

bool CoreWindowVisible(WindowHandle window) {
    return CoreIsWindow(window) && window->visible;
}
Rect CoreWindowRect(WindowHandle window) {
    return CoreIsWindow(window) ? window->rect : Rect{0, 0, 0, 0};
}

void CoreResetWindows() {
    state = WindowsState{};
    CoreResetAccess();
}
