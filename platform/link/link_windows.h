// link_windows.h: what the Windows device needs of the single-copy link beyond link.h: the one
// window message that carries a second start's resume to the running copy's window.
#pragma once

#include <cstdint>

// The resume a peer posts to the running copy's window (the system's first private message).
constexpr uint32_t LINK_RESUME_MESSAGE = 0x0400;

// Called by the device's window procedure for LINK_RESUME_MESSAGE: the resume reaches the
// program (CoreInput(INPUT_RESUME, 0, 0)) only when both parameters are 0; anything else a
// peer sends under that number is dropped. True when the resume was handed on.
bool LinkTakeMessage(uintptr_t wParam, intptr_t lParam);
