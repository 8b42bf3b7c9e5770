// window_place.cpp: the first window's place on the usable desktop and its smallest size.
#include "platform/window_place/window_place.h"

PictureRect FirstWindowPlace(PictureRect usable, FrameBorders frame) {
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

PictureRect MinimumWindowSize(PictureRect first) {
    if (first.width < DEVICE_WIDTH || first.height < DEVICE_HEIGHT) {
        return PictureRect{0, 0, first.width, first.height};
    }
    return PictureRect{0, 0, DEVICE_WIDTH, DEVICE_HEIGHT};
}
