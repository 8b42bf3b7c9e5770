// window_place.h: where a desktop program's first window goes and how small it may be made: the
// largest whole scale of the device that fits the usable desktop with the window's frame, and the
// smallest size the window may take. Host-free, for the SDL desktop and the Windows device alike;
// the picture's place inside a window of any size is platform/picture/picture_geometry.h.
#pragma once

#include <cstdint>

#include "platform/picture/picture_geometry.h"

// The window frame's thickness on each side, as the window manager draws it.
struct FrameBorders {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
};

// The first window, its frame included, on the usable part of the desktop (`usable`, in screen
// coordinates: the screen less panels and docks): the largest whole scale of the device that
// fits, or, on a desktop smaller than the device, the largest size of the device's shape that
// fits, so that every button stays on screen. The result is the drawable area's place and size,
// centred with its frame in `usable`. Without room for even a pixel it is the device's own size.
PictureRect FirstWindowPlace(PictureRect usable, FrameBorders frame);

// The smallest drawable size the window manager lets the window take: the device's own, so that
// the picture is never shrunk by accident, unless the first window had to be smaller to fit.
PictureRect MinimumWindowSize(PictureRect first);
