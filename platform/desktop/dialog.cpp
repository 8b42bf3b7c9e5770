// dialog.cpp: the message box's own SDL window, drawn into its window surface (no renderer),
// and its little event loop.
#include "platform/desktop/dialog.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/desktop/dialog_drawing.h"

namespace {

constexpr int32_t IDOK = 1;
constexpr uint32_t POLL_MS = 10;

// The box's window. On Wayland it is made for the first box and only hidden between boxes:
// SDL 2.26 crashes there (inside libdecor) when a window is made after another was destroyed.
// On X each box has a window of its own: moving a hidden window races the window manager taking
// its frame away, and SDL ends the program on the X error that follows.
SDL_Window* boxWindow = nullptr;

bool KeepsItsWindow() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && SDL_strcmp(driver, "wayland") == 0;
}

struct DialogState {
    SDL_Window* window;
    DialogLayout natural;
    DialogLayout layout; // as fitted to the window's surface
    bool mouseHeld;      // the button was pressed with the mouse and is not yet let go
    bool mouseOver;      // the mouse is on the button
    SDL_Keycode keyHeld; // Enter or Escape held down, or SDLK_UNKNOWN
    int32_t x;           // where the box was placed, without a frame
    int32_t y;
    bool framed; // placed again once the window manager's frame was known
};

// A window manager's frame is known only some time after the window is shown: placed again
// with it, the box itself, not its frame, stands where it was meant to.
void PlaceWithFrame(DialogState& dialog) {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    if (!dialog.framed &&
        SDL_GetWindowBordersSize(dialog.window, &top, &left, &bottom, &right) == 0 &&
        (top != 0 || left != 0)) {
        dialog.framed = true;
        SDL_SetWindowPosition(dialog.window, dialog.x, dialog.y);
    }
}

bool Present(DialogState& dialog) {
    SDL_Surface* surface = SDL_GetWindowSurface(dialog.window);
    if (surface == nullptr) {
        return false;
    }
    dialog.layout = FitDialog(dialog.natural, surface->w, surface->h);
    bool pressed = (dialog.mouseHeld && dialog.mouseOver) || dialog.keyHeld != SDLK_UNKNOWN;
    std::vector<uint8_t> rgb = DrawDialog(dialog.layout, pressed);
    // A surface smaller than the box shows its top-left part.
    int32_t width = std::min(surface->w, dialog.layout.width);
    int32_t height = std::min(surface->h, dialog.layout.height);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return false;
    }
    int converted =
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB24, rgb.data(), dialog.layout.width * 3,
                          surface->format->format, surface->pixels, surface->pitch);
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    return converted == 0 && SDL_UpdateWindowSurface(dialog.window) == 0;
}

// The one line that says the box could not be shown, and why.
void CannotShow(const char* text) {
    std::fprintf(stderr, "tovrin: cannot show the message \"%s\" (SDL: %s)\n",
                 text != nullptr ? text : "", SDL_GetError());
}

bool AnswerKey(SDL_Keycode key) {
    return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE;
}

// Where the box goes: centred on the game's window while that is shown, else on its screen.
void Place(const DialogHost& host, int32_t width, int32_t height, int32_t* x, int32_t* y) {
    int display = host.owner != nullptr ? SDL_GetWindowDisplayIndex(host.owner) : 0;
    *x = static_cast<int32_t>(SDL_WINDOWPOS_CENTERED_DISPLAY(display < 0 ? 0 : display));
    *y = *x;
    if (host.owner == nullptr || (SDL_GetWindowFlags(host.owner) & SDL_WINDOW_SHOWN) == 0 ||
        (SDL_GetWindowFlags(host.owner) & SDL_WINDOW_MINIMIZED) != 0) {
        return;
    }
    int ownerX = 0;
    int ownerY = 0;
    int ownerWidth = 0;
    int ownerHeight = 0;
    SDL_GetWindowPosition(host.owner, &ownerX, &ownerY);
    SDL_GetWindowSize(host.owner, &ownerWidth, &ownerHeight);
    *x = ownerX + (ownerWidth - width) / 2;
    *y = ownerY + (ownerHeight - height) / 2;
    // Kept on the owner's screen.
    SDL_Rect usable;
    if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        *x = std::max(usable.x, std::min(*x, usable.x + usable.w - width));
        *y = std::max(usable.y, std::min(*y, usable.y + usable.h - height));
    }
}

void Pass(const DialogHost& host, const SDL_Event& event) {
    if (host.otherEvent != nullptr) {
        host.otherEvent(event);
    }
}

// One event while the box is up; true once it is answered.
bool Handle(DialogState& dialog, const DialogHost& host, const SDL_Event& event) {
    const uint32_t id = SDL_GetWindowID(dialog.window);
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.windowID != id) {
            Pass(host, event);
            return false;
        }
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            return true;
        }
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            Present(dialog);
        }
        return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.windowID != id) {
            Pass(host, event);
            return false;
        }
        if (event.button.button != SDL_BUTTON_LEFT) {
            return false;
        }
        dialog.mouseOver = DialogButtonAt(dialog.layout, event.button.x, event.button.y);
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            dialog.mouseHeld = dialog.mouseOver;
            Present(dialog);
            return false;
        }
        if (dialog.mouseHeld) {
            // Let go off the button: no answer, as with any push button.
            dialog.mouseHeld = false;
            if (dialog.mouseOver) {
                return true;
            }
            Present(dialog);
        }
        return false;
    case SDL_MOUSEMOTION:
        if (event.motion.windowID != id) {
            Pass(host, event);
            return false;
        }
        if (dialog.mouseHeld) {
            bool over = DialogButtonAt(dialog.layout, event.motion.x, event.motion.y);
            if (over != dialog.mouseOver) {
                dialog.mouseOver = over;
                Present(dialog);
            }
        }
        return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // The box is modal: the program's keys are its own, whichever window has the focus.
        // It answers on the release, so the key's release reaches no other window later.
        if (!AnswerKey(event.key.keysym.sym)) {
            return false;
        }
        if (event.type == SDL_KEYDOWN) {
            if (dialog.keyHeld == SDLK_UNKNOWN) {
                dialog.keyHeld = event.key.keysym.sym;
                Present(dialog);
            }
            return false;
        }
        return dialog.keyHeld == event.key.keysym.sym;
    case SDL_QUIT:
        // The program is asked to end: the box is answered and the request goes on.
        Pass(host, event);
        return true;
    default:
        Pass(host, event);
        return false;
    }
}

} // namespace

int32_t ShowDialog(const char* text, const char* caption, const DialogHost& host) {
    // X draws a window surface itself (shared memory or plain images); SDL would otherwise go
    // through OpenGL for it. Elsewhere (Wayland) a renderer is the only way SDL has.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && SDL_strcmp(driver, "x11") == 0) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    DialogState dialog{};
    dialog.keyHeld = SDLK_UNKNOWN;
    dialog.natural = LayOutDialog(text != nullptr ? text : "", caption != nullptr ? caption : "");
    dialog.layout = dialog.natural;
    int32_t x = 0;
    int32_t y = 0;
    Place(host, dialog.natural.width, dialog.natural.height, &x, &y);
    if (boxWindow == nullptr) {
        boxWindow = SDL_CreateWindow(caption != nullptr ? caption : "", x, y, dialog.natural.width,
                                     dialog.natural.height, SDL_WINDOW_HIDDEN);
        if (boxWindow == nullptr) {
            CannotShow(text);
            return 0;
        }
    } else {
        SDL_SetWindowTitle(boxWindow, caption != nullptr ? caption : "");
        SDL_SetWindowSize(boxWindow, dialog.natural.width, dialog.natural.height);
        SDL_SetWindowPosition(boxWindow, x, y);
    }
    dialog.window = boxWindow;
    // The window's surface comes first: where SDL makes it through a renderer it makes the
    // window anew, which would forget what is set on the window before.
    if (SDL_GetWindowSurface(dialog.window) == nullptr) {
        CannotShow(text);
        return 0;
    }
    if (host.owner != nullptr && (SDL_GetWindowFlags(host.owner) & SDL_WINDOW_SHOWN) != 0) {
        // Not every host knows modal windows; the box works without.
        SDL_SetWindowModalFor(dialog.window, host.owner);
    }
    SDL_ShowWindow(dialog.window);
    dialog.x = x;
    dialog.y = y;
    PlaceWithFrame(dialog);
    SDL_RaiseWindow(dialog.window);
    Present(dialog);
    bool answered = false;
    while (!answered) {
        // Polled, not waited for: while SDL 2.26 waits on X it has new events wake it through a
        // second connection aimed at a window of the program, and a wait must not depend on
        // which one that is. A box is up for seconds; a poll every 10 ms costs nothing there.
        SDL_Event event;
        if (SDL_PollEvent(&event) == 0) {
            if (host.idle != nullptr) {
                host.idle();
            }
            SDL_Delay(POLL_MS);
            continue;
        }
        answered = Handle(dialog, host, event);
        PlaceWithFrame(dialog);
    }
    if (KeepsItsWindow()) {
        SDL_HideWindow(dialog.window);
    } else {
        SDL_DestroyWindow(dialog.window);
        boxWindow = nullptr;
    }
    return IDOK;
}
