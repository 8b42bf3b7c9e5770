// listed_windows.h: how many windows a taskbar lists under a title, for the Windows window tests
// (kept apart from them, as Xlib's names meet the game's).
#pragma once

#include <cstdint>

#include "tests/platform/desktop/x_test_client.h"

// Top-level windows in the window manager's _NET_CLIENT_LIST whose name is exactly `title`.
int32_t ListedWindows(XTestDisplay* display, const char* title);
