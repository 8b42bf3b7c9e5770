// desktop_geometry.h: where the 240 x 320 picture sits in the desktop window, and back again.
//
// Kept free of SDL so the arithmetic can be checked on its own: the first window's size and
// place on the usable desktop, the smallest size the window may take, the letterboxed place of
// the picture in a window of any size (full screen included), and the device pixel under a
// point of the window.
#pragma once

#include <cstdint>

#include "platform/device.h"

// The picture's place in the window's drawable area, in drawable pixels.
struct PictureRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// The largest whole factor by which the picture fits an area of this size; at least 1, so a
// desktop smaller than the device still gets a window of the device's own size.
constexpr int32_t FitScale(int32_t availableWidth, int32_t availableHeight) {
    int32_t across = availableWidth / DEVICE_WIDTH;
    int32_t down = availableHeight / DEVICE_HEIGHT;
    int32_t scale = across < down ? across : down;
    return scale < 1 ? 1 : scale;
}

// The picture centred in a drawable area: scaled by the largest whole factor that fits, with
// black bars around it. An area smaller than the device shrinks the picture with its aspect
// kept, so that all of it stays visible.
constexpr PictureRect LetterboxRect(int32_t outputWidth, int32_t outputHeight) {
    if (outputWidth <= 0 || outputHeight <= 0) {
        return PictureRect{0, 0, 0, 0};
    }
    int32_t width = 0;
    int32_t height = 0;
    if (outputWidth >= DEVICE_WIDTH && outputHeight >= DEVICE_HEIGHT) {
        int32_t scale = FitScale(outputWidth, outputHeight);
        width = DEVICE_WIDTH * scale;
        height = DEVICE_HEIGHT * scale;
    } else {
        // The whole height when the width it needs fits, else the whole width: a window made to
        // the device's shape is filled, whichever way its sides were rounded.
        int32_t widthForHeight =
            static_cast<int32_t>(static_cast<int64_t>(outputHeight) * DEVICE_WIDTH / DEVICE_HEIGHT);
        if (widthForHeight <= outputWidth) {
            width = widthForHeight;
            height = outputHeight;
        } else {
            width = outputWidth;
            height = static_cast<int32_t>(static_cast<int64_t>(outputWidth) * DEVICE_HEIGHT /
                                          DEVICE_WIDTH);
        }
    }
    return PictureRect{(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

// The device pixel under drawable point (px, py); false on the bars around the picture.
constexpr bool DrawableToDevice(const PictureRect& picture, int32_t px, int32_t py,
                                int32_t* deviceX, int32_t* deviceY) {
    if (picture.width <= 0 || picture.height <= 0) {
        return false;
    }
    int32_t rx = px - picture.x;
    int32_t ry = py - picture.y;
    if (rx < 0 || ry < 0 || rx >= picture.width || ry >= picture.height) {
        return false;
    }
    *deviceX = static_cast<int32_t>(static_cast<int64_t>(rx) * DEVICE_WIDTH / picture.width);
    *deviceY = static_cast<int32_t>(static_cast<int64_t>(ry) * DEVICE_HEIGHT / picture.height);
    return true;
}

// The device pixel nearest to drawable point (px, py), on the bars or beyond the window too: a
// pen that went down on the picture must come up on it, as a stylus lifts from the screen it
// touched. False only when there is no picture.
constexpr bool DrawableToNearestDevice(const PictureRect& picture, int32_t px, int32_t py,
                                       int32_t* deviceX, int32_t* deviceY) {
    if (picture.width <= 0 || picture.height <= 0) {
        return false;
    }
    int32_t rx = px - picture.x;
    int32_t ry = py - picture.y;
    rx = rx < 0 ? 0 : (rx >= picture.width ? picture.width - 1 : rx);
    ry = ry < 0 ? 0 : (ry >= picture.height ? picture.height - 1 : ry);
    return DrawableToDevice(picture, picture.x + rx, picture.y + ry, deviceX, deviceY);
}

// Window coordinates to drawable ones: they differ on high-density screens, where the drawable
// has more pixels than the window has points.
constexpr int32_t WindowToDrawable(int32_t value, int32_t windowSize, int32_t drawableSize) {
    if (windowSize <= 0) {
        return value;
    }
    return static_cast<int32_t>(static_cast<int64_t>(value) * drawableSize / windowSize);
}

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
