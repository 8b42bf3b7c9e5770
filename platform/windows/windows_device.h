// windows_device.h: what the Windows device's main() needs of its window beyond the contract.
#pragma once

// Takes the window away when the program has ended.
void WindowsCloseWindow();
