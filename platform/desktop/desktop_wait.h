// desktop_wait.h: how the desktop device sleeps until there is input: on the window system's
// connection, the single-copy link's socket and the signals that ask the program to end, at
// once, with no timeout of its own.
#pragma once

#include <SDL.h>
#include <poll.h>

#include <cstdint>

// The descriptor of the window system's connection (X11 or Wayland) that becomes readable when
// the host has input for the program; -1 when the host gives none to watch.
int DisplayWaitHandle(SDL_Window* window);

constexpr uint32_t WOKE_DISPLAY = 1; // the display connection has something to read
constexpr uint32_t WOKE_LINK = 2;    // a peer of the single-copy link wants to be served
constexpr uint32_t WOKE_CLOSE = 4;   // a signal asked the program to end, not yet handed over
constexpr uint32_t WOKE_GAMEPAD = 8; // an input device came or went
constexpr uint32_t WOKE_ACCESS = 16; // one of the screen reader bridge's descriptors is ready

// Sleeps until one of the descriptors is readable (a descriptor of -1 is left out), a close
// signal came or the time has passed (negative: no bound). Returns the WOKE_ bits of what is
// there, 0 when the time ran out. WaitForHandlesUs counts in microseconds.
uint32_t WaitForHandles(int display, int link, int32_t timeoutMs);
uint32_t WaitForHandlesUs(int display, int link, int64_t timeoutUs);
// The same, with `extraCount` more descriptors watched (the screen reader bridge's in a pause).
uint32_t WaitForHandlesUs(int display, int link, pollfd* extra, int extraCount, int64_t timeoutUs);
// The wait for input also watches the gamepads' descriptor (-1: none; WOKE_GAMEPAD).
uint32_t WaitForHandles(int display, int link, int gamepad, int32_t timeoutMs);
// The same, with `extraCount` more descriptors watched as they ask (the screen reader bridge's);
// their revents are filled in, and any that is ready gives WOKE_ACCESS.
uint32_t WaitForHandles(int display, int link, int gamepad, pollfd* extra, int extraCount,
                        int32_t timeoutMs);

// From now on SIGHUP (the terminal closed), SIGTERM and SIGINT (Ctrl+C) ask the program to end,
// as its window's close does; before, they end it at once as they end any program. One the
// program was started with ignored stays ignored.
void TakeCloseSignals();
// True once such a signal came.
bool CloseSignalled();
// True the first time it is asked after such a signal came: the one close to hand to the core.
bool TakeCloseSignal();
