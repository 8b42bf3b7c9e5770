// desktop_gamepad.h: gamepads on the desktop, through SDL's game-controller API, as the access
// layer's keys: the d-pad and the left stick move the focus, A taps, B is Escape, the shoulder
// buttons are Shift+Tab and Tab.
//
// Nothing of it starts with the program: SDL's controller support is started only when the
// host shows that a pad may be there (a new device node under /dev/input, or the program's own
// process already running SDL's joysticks), so a desktop without a pad pays nothing at start
// and an idle game without one sleeps as before. While a pad is open the wait wakes every
// GAMEPAD_POLL_MS for SDL to read it.
#pragma once

#include <SDL.h>

#include <cstdint>

constexpr int32_t GAMEPAD_POLL_MS = 16;

// At the window's opening: the watch on the host's input devices, and any pad already there.
void GamepadStart();
// The descriptor that becomes readable when a device node comes or goes; -1 without one.
int GamepadWaitHandle();
// The descriptor woke the wait: read what it says and start SDL's controllers when a device
// came.
void GamepadWoke();
// True while a pad is open, so the wait must wake for SDL to read it.
bool GamepadNeedsPolling();
// An SDL event of a controller: true when it became an access action or opened a pad.
bool GamepadEvent(const SDL_Event& event);
