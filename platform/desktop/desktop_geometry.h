// desktop_geometry.h: where the 240 x 320 picture sits in the desktop window, and back again.
//
// Kept free of SDL so the arithmetic can be checked on its own: the window size the desktop
// allows, the letterboxed place of the picture in a window of any size, and the device pixel
// under a point of the window.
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
    } else if (static_cast<int64_t>(outputWidth) * DEVICE_HEIGHT <
               static_cast<int64_t>(outputHeight) * DEVICE_WIDTH) {
        width = outputWidth;
        height =
            static_cast<int32_t>(static_cast<int64_t>(outputWidth) * DEVICE_HEIGHT / DEVICE_WIDTH);
    } else {
        height = outputHeight;
        width =
            static_cast<int32_t>(static_cast<int64_t>(outputHeight) * DEVICE_WIDTH / DEVICE_HEIGHT);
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
