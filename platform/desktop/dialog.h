// dialog.h: the desktop's message box, a small window of its own that the device draws itself
// (dialog_drawing.h), so it looks the same on every desktop and needs nothing of the host but a
// window: no toolkit, no X core fonts, no OpenGL.
#pragma once

#include <cstdint>

struct SDL_Window;
union SDL_Event;

struct DialogHost {
    // The game's window, or null: the box is modal to it and centred on it while it is shown.
    SDL_Window* owner;
    // Gets every event that is not the box's while it is up: the device redraws the game's
    // window on exposure and drops pen input to it. May be null.
    void (*otherEvent)(const SDL_Event& event);
    // Called between events while the box is up, for what must not wait for its answer (the
    // single-copy link's peers). May be null.
    void (*idle)();
};

// Shows the box with the caption as its title and heading, the text wrapped below and an OK
// button, and waits until it is answered: a click on OK, Enter, Escape or the window's close.
// The video subsystem must be running. Returns 1 (IDOK) when answered, 0 when no window could
// be shown, after one line on stderr.
int32_t ShowDialog(const char* text, const char* caption, const DialogHost& host);
