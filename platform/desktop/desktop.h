// desktop.h: what the files of the desktop device share: the one window and how it is drawn.
//
// desktop_window.cpp opens the window and turns its events into input, desktop_present.cpp
// draws frames into it, desktop_dialog.cpp shows message boxes over it (in dialog.cpp's window),
// desktop_title.cpp names it on X11, desktop_link.cpp starts SDL's video for the link,
// desktop_session_bus.cpp keeps a D-Bus session bus from being launched for the game,
// desktop_trace.cpp writes the device's own account of its events when asked (TOVRIN_TRACE) and
// desktop_main.cpp holds main(). Only the device's own files include this header, and the test
// programs that drive SDL beside it.
#pragma once

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdint>

#include "platform/desktop/desktop_trace.h"
#include "platform/picture/picture_geometry.h"

// The window, null until the program opens it and after main() closed it.
extern SDL_Window* desktopWindow;

// Sets up drawing into a newly made window; false, after one line on stderr, when the desktop
// cannot draw into it.
bool DesktopStartDrawing(SDL_Window* window);
// Frees what drawing holds; the window itself stays.
void DesktopStopDrawing();
// Draws the whole window again, bars included, when the host lost its contents (exposure, a new
// size, shown again): from the device's own scaled pixels while they still hold the picture,
// else from `frame` (DEVICE_FRAME_BYTES); null draws only the black.
void DesktopDraw(const uint8_t* frame);
// Brings the focus ring in the window up to date with the core's focus: drawn over the focused
// target, in window pixels over the picture (never into the game's frame), or taken away.
void DesktopShowFocus();
// How the picture takes the window: filling it (the default) or by whole factors. A change draws
// the whole window again at the next DesktopDraw.
void DesktopSetScaleMode(ScaleMode mode);
ScaleMode DesktopScaleMode();
// The size of the window's drawable area in pixels; false when it is not known.
bool DesktopDrawableSize(int32_t* width, int32_t* height);
// Where the picture lies in the window's drawable pixels (its place in DesktopDrawableSize in the
// scale mode in force), for turning a window point into a device pixel and for anything drawn
// over the picture in window pixels; all zero when it is not known.
PictureRect DesktopPicturePlace();

// Closes the window and what drawing holds, at the end of the program.
void DesktopCloseWindow();

// Starts SDL's video, for the window or a message box. False when the host has no display;
// `missing` then says why, for the caller's one line on stderr (" (neither DISPLAY nor ...)" or
// ": cannot open ...").
bool DesktopStartVideo(const char** missing);
// Where the session has no D-Bus session bus, keeps SDL and anything else in the program from
// launching one; a session's own bus is used as it is. Called before SDL's video starts.
void DesktopAvoidBusAutolaunch();
// Sets the window's title on the host again in a way that needs no descriptor (X11); SDL's own
// may fail without one.
void DesktopSetHostTitle(SDL_Window* window, const char* title);
// Starts the video before the program looks for a running copy, so that the link keys on the
// display SDL shows the window on.
void DesktopKeyLink();
// An event that came while a message box is up and is not the box's: the window still redraws
// on exposure, its pen and keys are dropped, a request to end goes on.
void DesktopModalEvent(const SDL_Event& event);
