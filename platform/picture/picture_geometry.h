// picture_geometry.h: where the 240 x 320 picture sits in a window or page of any size, and the
// device pixel under a point of it, for every device that shows the picture scaled.
//
// Plain arithmetic on plain types, with no host in sight, so that each device uses the same rules
// and the rules can be checked on their own.
#pragma once

#include <cstdint>

#include "platform/device.h"

// The picture's place in a drawable area, in drawable pixels.
struct PictureRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// How the picture takes its area: filling the largest rectangle of its shape (sharply scaled by
// any factor), or by the largest whole factor with black bars around it.
enum ScaleMode {
    SCALE_FILL,
    SCALE_INTEGER,
};

// The largest whole factor by which the picture fits an area of this size; at least 1, so a
// desktop smaller than the device still gets a window of the device's own size.
constexpr int32_t FitScale(int32_t availableWidth, int32_t availableHeight) {
    int32_t across = availableWidth / DEVICE_WIDTH;
    int32_t down = availableHeight / DEVICE_HEIGHT;
    int32_t scale = across < down ? across : down;
    return scale < 1 ? 1 : scale;
}

// The largest rectangle of the device's shape in the area, centred: the whole height when the
// width it needs fits, else the whole width, each side rounded down. An area of the device's
// shape is filled exactly, whichever way its sides were rounded.
constexpr PictureRect FillRect(int32_t outputWidth, int32_t outputHeight) {
    if (outputWidth <= 0 || outputHeight <= 0) {
        return PictureRect{0, 0, 0, 0};
    }
    int32_t width = 0;
    int32_t height = 0;
    int32_t widthForHeight =
        static_cast<int32_t>(static_cast<int64_t>(outputHeight) * DEVICE_WIDTH / DEVICE_HEIGHT);
    if (widthForHeight <= outputWidth) {
        width = widthForHeight;
        height = outputHeight;
    } else {
        width = outputWidth;
        height =
            static_cast<int32_t>(static_cast<int64_t>(outputWidth) * DEVICE_HEIGHT / DEVICE_WIDTH);
    }
    return PictureRect{(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

// The picture centred in a drawable area, scaled by the largest whole factor that fits, with
// black bars around it. An area smaller than the device shrinks the picture as FillRect does,
// so that all of it stays visible.
constexpr PictureRect LetterboxRect(int32_t outputWidth, int32_t outputHeight) {
    if (outputWidth < DEVICE_WIDTH || outputHeight < DEVICE_HEIGHT) {
        return FillRect(outputWidth, outputHeight);
    }
    int32_t scale = FitScale(outputWidth, outputHeight);
    int32_t width = DEVICE_WIDTH * scale;
    int32_t height = DEVICE_HEIGHT * scale;
    return PictureRect{(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

// The picture's place in a drawable area in either mode. An area that is an exact multiple of
// the device gets the same place in both.
constexpr PictureRect PicturePlace(ScaleMode mode, int32_t outputWidth, int32_t outputHeight) {
    return mode == SCALE_INTEGER ? LetterboxRect(outputWidth, outputHeight)
                                 : FillRect(outputWidth, outputHeight);
}

// True when the picture shows each device pixel as a square of whole drawable pixels.
constexpr bool IsWholeScale(const PictureRect& picture) {
    int32_t scale = picture.width / DEVICE_WIDTH;
    return scale >= 1 && picture.width == DEVICE_WIDTH * scale &&
           picture.height == DEVICE_HEIGHT * scale;
}

// The device pixel under the centre of drawable pixel (px, py); false on the bars around the
// picture. The centre decides: it lies in the device pixel that covers most of the drawable one,
// so a pen lands on the pixel it is seen on, and the centre of every device pixel, shown at any
// size of at least the device's, comes back to that pixel.
constexpr bool DrawableToDevice(const PictureRect& picture, int32_t px, int32_t py,
                                int32_t* deviceX, int32_t* deviceY) {
    if (picture.width <= 0 || picture.height <= 0) {
        return false;
    }
    int64_t rx = static_cast<int64_t>(px) - picture.x;
    int64_t ry = static_cast<int64_t>(py) - picture.y;
    if (rx < 0 || ry < 0 || rx >= picture.width || ry >= picture.height) {
        return false;
    }
    *deviceX = static_cast<int32_t>((2 * rx + 1) * DEVICE_WIDTH / (2 * int64_t{picture.width}));
    *deviceY = static_cast<int32_t>((2 * ry + 1) * DEVICE_HEIGHT / (2 * int64_t{picture.height}));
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
