// observed.h: the window calls the core reports to an observer, as plain records.
//
// Shared by the core, which fills them, and the headless device, which keeps them for tests.
#pragma once

#include <cstdint>

#include "platform/platform.h"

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
