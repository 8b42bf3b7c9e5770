// desktop_geometry.h: the desktop window's own sizes: the first window's size and place on the
// usable desktop, and the smallest size the window may take.
//
// Kept free of SDL so the arithmetic can be checked on its own. The picture's place in a window
// of any size and the pen's way back are every device's (platform/picture/picture_geometry.h).
#pragma once

#include <cstdint>

#include "platform/device.h"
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
constexpr PictureRect FirstWindowPlace(PictureRect usable, FrameBorders frame) {
    int32_t roomWidth = usable.width - frame.left - frame.right;
    int32_t roomHeight = usable.height - frame.top - frame.bottom;
    PictureRect fitted = LetterboxRect(roomWidth, roomHeight);
    if (fitted.width <= 0 || fitted.height <= 0) {
        fitted = PictureRect{0, 0, DEVICE_WIDTH, DEVICE_HEIGHT};
    }
    int32_t outerWidth = fitted.width + frame.left + frame.right;
    int32_t outerHeight = fitted.height + frame.top + frame.bottom;
    // A frame wider than the desktop still keeps the window's top-left corner on it.
    int32_t spareWidth = usable.width - outerWidth;
    int32_t spareHeight = usable.height - outerHeight;
    int32_t x = usable.x + (spareWidth > 0 ? spareWidth / 2 : 0) + frame.left;
    int32_t y = usable.y + (spareHeight > 0 ? spareHeight / 2 : 0) + frame.top;
    return PictureRect{x, y, fitted.width, fitted.height};
}

// The smallest drawable size the window manager lets the window take: the device's own, so that
// the picture is never shrunk by accident, unless the first window had to be smaller to fit.
constexpr PictureRect MinimumWindowSize(PictureRect first) {
    if (first.width < DEVICE_WIDTH || first.height < DEVICE_HEIGHT) {
        return PictureRect{0, 0, first.width, first.height};
    }
    return PictureRect{0, 0, DEVICE_WIDTH, DEVICE_HEIGHT};
}
