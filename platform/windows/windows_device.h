// windows_device.h: what the Windows device's main() and its seed option share beyond the
// contract. Plain types only: it is read beside <windows.h> and beside the game's platform layer.
#pragma once

#include <cstdint>

// Takes the window away when the program has ended.
void WindowsCloseWindow();

// The --seed option: remembered by main(), applied by the device's first wait for input.
void WindowsSetSeed(uint32_t seed);
void WindowsApplySeed();

// Sent to the game's window (any program of the session may), it answers with how many times the
// wait for input has returned so far: the tests' view of an idle game, which should wake for
// nothing but what it is sent. WM_APP + 1; WM_APP is the device's own.
constexpr uint32_t WINDOWS_WAKES_MESSAGE = 0x8001;
