// desktop_wait.h: how the desktop device sleeps until there is input: on the window system's
// connection and the single-copy link's socket at once, with no timeout of its own.
#pragma once

#include <SDL.h>

#include <cstdint>

// The descriptor of the window system's connection (X11 or Wayland) that becomes readable when
// the host has input for the program; -1 when the host gives none to watch.
int DisplayWaitHandle(SDL_Window* window);

constexpr uint32_t WOKE_DISPLAY = 1; // the display connection has something to read
constexpr uint32_t WOKE_LINK = 2;    // a peer of the single-copy link wants to be served
constexpr uint32_t WOKE_GAMEPAD = 4; // an input device came or went

// Sleeps until one of the descriptors is readable (a descriptor of -1 is left out) or timeoutMs
// has passed (negative: no bound); a signal ends the sleep too. Returns the WOKE_ bits of the
// descriptors that are readable, 0 when the time ran out.
uint32_t WaitForHandles(int display, int link, int gamepad, int32_t timeoutMs);
