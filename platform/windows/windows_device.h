// windows_device.h: what the Windows device's main() and its other files share beyond the
// contract. Plain types only: it is read beside <windows.h> and beside the game's platform layer.
#pragma once

#include <cstdint>

// Takes the window away when the program has ended.
void WindowsCloseWindow();

// Sent to the game's window (any program of the session may), it answers with how many times the
// wait for input has returned so far: the tests' view of an idle game, which should wake for
// nothing but what it is sent. WM_APP + 1; WM_APP is the device's own.
constexpr uint32_t WINDOWS_WAKES_MESSAGE = 0x8001;

// Writes the text to the program's standard output (or error), or else to the console of the
// program that started it; a windowed program has no console of its own.
void WindowsPrint(bool error, const char* text);

// A start-up failure, `what` in a few words: its line where the program's errors go, and a
// message box, for a program started with no console.
void WindowsStartFailed(const char* what);

// True once the session ends (log-off, shut-down): the program is ending, and pauses and
// message boxes return at once.
bool WindowsSessionEnding();

// Gives back what the pauses of the handler that just ended held (the system's finer tick).
void WindowsEndPauses();

// --integer-scale: the picture by whole factors with bars, instead of filling the window.
void WindowsSetScaleMode(bool wholeScales);
