// window_procedure.cpp: the main window's reactions: pen input to the game, paint, suspend on
// focus loss, resume on a second start, and the end.
#include "display/display.h"
#include "interface/game_flow.h"
#include "interface/targets.h"
#include "shell/app_state.h"
#include "shell/shell.h"

namespace {

// Part of the mouse message family the game has no use for.
constexpr uint32_t WM_IGNORED_MOUSE = 0x0209;
constexpr uint32_t SWP_SUSPEND = SWP_HIDEWINDOW | SWP_NOSIZE;
constexpr uint32_t SWP_RESUME = SWP_SHOWWINDOW | SWP_NOSIZE;

// Both halves unsigned, so a position never turns negative.
int32_t PenX(intptr_t lParam) {
    return static_cast<int32_t>(static_cast<uintptr_t>(lParam) & 0xFFFF);
}
int32_t PenY(intptr_t lParam) {
    return static_cast<int32_t>((static_cast<uintptr_t>(lParam) >> 16) & 0xFFFF);
}

// Whichever of close and destroy comes first releases the surface; each posts the quit again.
void EndProgram() {
    if (appState.surface != nullptr) {
        CloseDisplay(appState.surface);
        FreeMemory(appState.surface);
        appState.surface = nullptr;
    }
    PostQuitMessage(0);
}

// The program hides or closes its own window right after setting the flag; only another
// program taking the focus suspends the game.
void Suspend() {
    if (appState.expectFocusLoss) {
        appState.expectFocusLoss = false;
        return;
    }
    if (appState.surface == nullptr) {
        return;
    }
    CloseDisplay(appState.surface);
    SetWindowPos(appState.mainWindow, HWND_BOTTOM, 0, 0, 0, 0, SWP_SUSPEND);
}

// The back buffer still holds the screen as it was left; presenting it restores the display.
void Resume(WindowHandle window) {
    if (appState.surface == nullptr) {
        return;
    }
    SetWindowPos(window, HWND_TOP, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, SWP_RESUME);
    // The low bit brings the window's owned windows forward with it.
    SetForegroundWindow(reinterpret_cast<WindowHandle>(reinterpret_cast<uintptr_t>(window) | 1));
    OpenDisplay(appState.surface, window);
    Present(appState.surface);
}

} // namespace

namespace {

intptr_t React(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case WM_CREATE:
    case WM_ACTIVATE:
    case WM_SETTINGCHANGE:
    case WM_COMMAND: // the accelerators' commands are deliberately ignored
    case WM_IGNORED_MOUSE:
        return 0;
    case WM_DESTROY:
    case WM_CLOSE:
        EndProgram();
        return 0;
    case WM_KILLFOCUS:
        Suspend();
        return 0;
    case WM_PAINT:
        // Never validated, so the back buffer is presented again whenever the queue runs empty.
        if (appState.surface != nullptr) {
            Present(appState.surface);
        }
        return 0;
    case WM_LBUTTONDOWN:
        if (appState.surface != nullptr) {
            OnPenDown(PenX(lParam), PenY(lParam));
        }
        return 0;
    case WM_LBUTTONUP:
        if (appState.surface != nullptr) {
            OnPenUp(PenX(lParam), PenY(lParam));
        }
        return 0;
    case WM_RESUME:
        Resume(window);
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

} // namespace

intptr_t MainWndProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const intptr_t result = React(window, message, wParam, lParam);
    // What a tap can reach now, for players without a pointer; it changes nothing on screen.
    PublishGameTargets();
    return result;
}
