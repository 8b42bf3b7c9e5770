// desktop_scale.cpp: conversion of 5-6-5 pixels and the nearest-neighbour scaler of the window.
#include "platform/desktop/desktop_scale.h"

#include <cstring>

namespace {

uint32_t WidenChannel(uint32_t value, int32_t bits) {
    return (value << (8 - bits) | value >> (2 * bits - 8)) & 0xFF;
}

// The first window row or column whose nearest device pixel is at or after `device`, when
// `size` window pixels show `deviceSize` device pixels: window pixel t shows t * deviceSize /
// size, as the pen mapping reads it back.
int32_t FirstWindowPixel(int32_t device, int32_t size, int32_t deviceSize) {
    return static_cast<int32_t>((static_cast<int64_t>(device) * size + deviceSize - 1) /
                                deviceSize);
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : (value > high ? high : value);
}

uint32_t* RowAt(const WindowPixels& target, int32_t x, int32_t y) {
    return reinterpret_cast<uint32_t*>(target.pixels + static_cast<int64_t>(y) * target.pitch) + x;
}

// One device row of the band, widened by a whole factor.
template <int32_t SCALE>
void ScaleRowBy(const ColourTables& tables, const uint8_t* source, int32_t count, uint32_t* out) {
    for (int32_t i = 0; i < count; ++i) {
        uint32_t pixel = tables.low[source[2 * i]] | tables.high[source[2 * i + 1]];
        for (int32_t k = 0; k < SCALE; ++k) {
            out[k] = pixel;
        }
        out += SCALE;
    }
}

void ScaleRow(const ColourTables& tables, const uint8_t* source, int32_t count, int32_t scale,
              uint32_t* out) {
    switch (scale) {
    case 1:
        ScaleRowBy<1>(tables, source, count, out);
        return;
    case 2:
        ScaleRowBy<2>(tables, source, count, out);
        return;
    case 3:
        ScaleRowBy<3>(tables, source, count, out);
        return;
    case 4:
        ScaleRowBy<4>(tables, source, count, out);
        return;
    default:
        for (int32_t i = 0; i < count; ++i) {
            uint32_t pixel = tables.low[source[2 * i]] | tables.high[source[2 * i + 1]];
            for (int32_t k = 0; k < scale; ++k) {
                out[k] = pixel;
            }
            out += scale;
        }
        return;
    }
}

} // namespace

void BuildColourTables(ColourTables* tables, int32_t redShift, int32_t greenShift,
                       int32_t blueShift) {
    // Red and blue lie in one byte each; green spans both, and its widened value is the OR of
    // what each byte contributes, so every channel splits cleanly between the two tables.
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t blue = WidenChannel(byte & 31, 5);
        uint32_t greenLow = (byte >> 5) << 2; // green bits 0..2 become bits 2..4 of the 8
        tables->low[byte] = blue << blueShift | greenLow << greenShift;
        uint32_t red = WidenChannel(byte >> 3, 5);
        uint32_t top = byte & 7; // green bits 3..5
        uint32_t greenHigh = top << 5 | top >> 1;
        tables->high[byte] = red << redShift | greenHigh << greenShift;
    }
}

uint32_t Widen565(uint16_t pixel, int32_t redShift, int32_t greenShift, int32_t blueShift) {
    return WidenChannel(pixel >> 11, 5) << redShift |
           WidenChannel(pixel >> 5 & 63, 6) << greenShift |
           WidenChannel(pixel & 31, 5) << blueShift;
}

PictureRect BandInWindow(DeviceRect band, PictureRect picture) {
    int32_t left = Clamp(band.left, 0, DEVICE_WIDTH);
    int32_t right = Clamp(band.right, 0, DEVICE_WIDTH);
    int32_t top = Clamp(band.top, 0, DEVICE_HEIGHT);
    int32_t bottom = Clamp(band.bottom, 0, DEVICE_HEIGHT);
    if (picture.width <= 0 || picture.height <= 0 || left >= right || top >= bottom) {
        return PictureRect{picture.x, picture.y, 0, 0};
    }
    int32_t x0 = FirstWindowPixel(left, picture.width, DEVICE_WIDTH);
    int32_t x1 = FirstWindowPixel(right, picture.width, DEVICE_WIDTH);
    int32_t y0 = FirstWindowPixel(top, picture.height, DEVICE_HEIGHT);
    int32_t y1 = FirstWindowPixel(bottom, picture.height, DEVICE_HEIGHT);
    return PictureRect{picture.x + x0, picture.y + y0, x1 - x0, y1 - y0};
}

PictureRect ScaleBand(const ColourTables& tables, const uint8_t* frame, DeviceRect band,
                      PictureRect picture, const WindowPixels& target) {
    PictureRect area = BandInWindow(band, picture);
    if (area.width <= 0 || area.height <= 0) {
        return area;
    }
    int32_t scale = picture.width / DEVICE_WIDTH;
    bool whole = scale >= 1 && picture.width == DEVICE_WIDTH * scale &&
                 picture.height == DEVICE_HEIGHT * scale;
    size_t rowBytes = static_cast<size_t>(area.width) * 4;
    if (whole) {
        int32_t left = area.x - picture.x;
        int32_t deviceLeft = left / scale;
        int32_t count = area.width / scale;
        for (int32_t y = area.y; y < area.y + area.height; y += scale) {
            int32_t deviceY = (y - picture.y) / scale;
            const uint8_t* source =
                frame +
                (static_cast<size_t>(deviceY) * DEVICE_WIDTH + static_cast<size_t>(deviceLeft)) * 2;
            uint32_t* first = RowAt(target, area.x, y);
            ScaleRow(tables, source, count, scale, first);
            for (int32_t k = 1; k < scale; ++k) {
                std::memcpy(RowAt(target, area.x, y + k), first, rowBytes);
            }
        }
        return area;
    }
    // A picture shrunk below the device's size (or any other factor): each window pixel shows
    // the device pixel its position maps to, and a window row that shows the same device row as
    // the one above it is a copy of it.
    int32_t previousDeviceY = -1;
    uint32_t* previous = nullptr;
    for (int32_t y = area.y; y < area.y + area.height; ++y) {
        int32_t deviceY = static_cast<int32_t>(static_cast<int64_t>(y - picture.y) * DEVICE_HEIGHT /
                                               picture.height);
        uint32_t* out = RowAt(target, area.x, y);
        if (deviceY == previousDeviceY) {
            std::memcpy(out, previous, rowBytes);
            continue;
        }
        const uint8_t* source = frame + static_cast<size_t>(deviceY) * DEVICE_WIDTH * 2;
        for (int32_t x = 0; x < area.width; ++x) {
            int32_t deviceX = static_cast<int32_t>(static_cast<int64_t>(area.x - picture.x + x) *
                                                   DEVICE_WIDTH / picture.width);
            out[x] = tables.low[source[2 * deviceX]] | tables.high[source[2 * deviceX + 1]];
        }
        previousDeviceY = deviceY;
        previous = out;
    }
    return area;
}

void PaintBars(PictureRect picture, const WindowPixels& target) {
    int32_t left = Clamp(picture.x, 0, target.width);
    int32_t right = Clamp(picture.x + picture.width, left, target.width);
    int32_t top = Clamp(picture.y, 0, target.height);
    int32_t bottom = Clamp(picture.y + picture.height, top, target.height);
    for (int32_t y = 0; y < target.height; ++y) {
        uint32_t* row = RowAt(target, 0, y);
        if (y < top || y >= bottom || left >= right) {
            std::memset(row, 0, static_cast<size_t>(target.width) * 4);
            continue;
        }
        std::memset(row, 0, static_cast<size_t>(left) * 4);
        std::memset(row + right, 0, static_cast<size_t>(target.width - right) * 4);
    }
}

namespace {

void FillArea(PictureRect area, uint32_t colour, const WindowPixels& target) {
    for (int32_t y = area.y; y < area.y + area.height; ++y) {
        uint32_t* row = RowAt(target, area.x, y);
        for (int32_t x = 0; x < area.width; ++x) {
            row[x] = colour;
        }
    }
}

// The frame of `area`, `thickness` pixels wide on every side (all of it when that is more).
void FillFrame(PictureRect area, int32_t thickness, uint32_t colour, const WindowPixels& target) {
    if (area.width <= 0 || area.height <= 0 || thickness <= 0) {
        return;
    }
    if (2 * thickness >= area.width || 2 * thickness >= area.height) {
        FillArea(area, colour, target);
        return;
    }
    FillArea({area.x, area.y, area.width, thickness}, colour, target);
    FillArea({area.x, area.y + area.height - thickness, area.width, thickness}, colour, target);
    FillArea({area.x, area.y + thickness, thickness, area.height - 2 * thickness}, colour, target);
    FillArea({area.x + area.width - thickness, area.y + thickness, thickness,
              area.height - 2 * thickness},
             colour, target);
}

} // namespace

void DrawRing(PictureRect area, int32_t thickness, uint32_t outer, uint32_t inner,
              const WindowPixels& target) {
    // Clipped to the window, so a ring can never write outside it.
    int32_t left = Clamp(area.x, 0, target.width);
    int32_t top = Clamp(area.y, 0, target.height);
    int32_t right = Clamp(area.x + area.width, 0, target.width);
    int32_t bottom = Clamp(area.y + area.height, 0, target.height);
    PictureRect clipped{left, top, right - left, bottom - top};
    FillFrame(clipped, thickness, outer, target);
    PictureRect within{clipped.x + thickness, clipped.y + thickness, clipped.width - 2 * thickness,
                       clipped.height - 2 * thickness};
    if (within.width > 2 * thickness && within.height > 2 * thickness) {
        FillFrame(within, thickness, inner, target);
    }
}
