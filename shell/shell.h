// shell.h: the program's start and its main window's procedure (WinMain is in platform.h).
#pragma once

#include <cstdint>

#include "platform/platform.h"

// String resources holding the window title ("Tovrin") and the window class name ("TOVRIN").
constexpr uint32_t STRING_TITLE = 1;
constexpr uint32_t STRING_CLASS_NAME = 2;
constexpr int32_t MAX_LOADSTRING = 100;
constexpr uint16_t ICON_APPLICATION = 101;
constexpr uint16_t ACCELERATORS_MAIN = 2;

// Sent by a second start to the running copy: come back to the front.
constexpr uint32_t WM_RESUME = WM_USER;

// True when the program runs and the message loop is to start; false when this copy ends at once.
bool StartInstance(InstanceHandle instance, int32_t showCommand);
// The class identifier, 0 when the class cannot be registered.
uint16_t RegisterWindowClass(InstanceHandle instance, const char* className);
intptr_t MainWndProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
