// windows_device.h: what the Windows device's main() and its seed option share beyond the
// contract. Plain types only: it is read beside <windows.h> and beside the game's platform layer.
#pragma once

#include <cstdint>

// Takes the window away when the program has ended.
void WindowsCloseWindow();

// The --seed option: remembered by main(), applied by the device's first wait for input.
void WindowsSetSeed(uint32_t seed);
void WindowsApplySeed();
