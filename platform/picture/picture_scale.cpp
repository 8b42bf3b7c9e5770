// picture_scale.cpp: conversion of 5-6-5 pixels and the sharp scaler of the window.
#include "platform/picture/picture_scale.h"

#include <cstring>
#include <vector>

namespace {

uint32_t WidenChannel(uint32_t value, int32_t bits) {
    return (value << (8 - bits) | value >> (2 * bits - 8)) & 0xFF;
}

// Window pixel t of a picture `size` pixels long covers the device span [t, t + 1) * deviceSize /
// size. The first window pixel that reaches into device pixel `device`, and the first one after
// the last that reaches into the pixel before `device`.
int32_t FirstCovering(int32_t device, int32_t size, int32_t deviceSize) {
    return static_cast<int32_t>(static_cast<int64_t>(device) * size / deviceSize);
}
int32_t EndCovering(int32_t device, int32_t size, int32_t deviceSize) {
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

// Where window pixel t of a picture at least as large as the device takes its colour from: device
// pixel `first`, and when it reaches across that pixel's far edge, the next one too, weighing
// `next` of 256 (the share of the window pixel that lies over it).
struct Tap {
    int32_t first;
    uint32_t next;
};

Tap TapOf(int32_t t, int32_t size, int32_t deviceSize) {
    // In units where a device pixel is `size` long and a window pixel `deviceSize`.
    int64_t start = static_cast<int64_t>(t) * deviceSize;
    int64_t end = start + deviceSize;
    int64_t first = start / size;
    int64_t edge = (first + 1) * size;
    uint32_t next = 0;
    if (end > edge) {
        next = static_cast<uint32_t>(((end - edge) * 256 + deviceSize / 2) / deviceSize);
    }
    return Tap{static_cast<int32_t>(first), next};
}

// The two pixels mixed byte by byte, `next` of 256 of the second, rounded: two bytes at a time in
// one 32-bit word, each pair with room for its products.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t next) {
    constexpr uint32_t PAIRS = 0x00FF00FF;
    constexpr uint32_t HALF = 0x00800080;
    uint32_t keep = 256 - next;
    uint32_t low = ((a & PAIRS) * keep + (b & PAIRS) * next + HALF) >> 8 & PAIRS;
    uint32_t high = ((a >> 8 & PAIRS) * keep + (b >> 8 & PAIRS) * next + HALF) >> 8 & PAIRS;
    return low | high << 8;
}

uint32_t Convert(const ColourTables& tables, const uint8_t* frame, int32_t x, int32_t y) {
    const uint8_t* pixel = frame + (static_cast<size_t>(y) * DEVICE_WIDTH + x) * 2;
    return tables.low[pixel[0]] | tables.high[pixel[1]];
}

// Scratch rows of the sharp scaler, kept between presents so that a present allocates nothing
// once the window's size was seen.
struct SharpScratch {
    std::vector<Tap> columns;
    std::vector<uint32_t> converted;
    std::vector<uint32_t> rows[2];
    int32_t rowOf[2];
};
SharpScratch scratch;

// The band's area of a picture at least as large as the device, scaled sharply. Each device row
// it needs is converted and stretched across the area once; each window row is then a copy of
// one such row or a mix of two neighbours.
void ScaleSharpUp(const ColourTables& tables, const uint8_t* frame, PictureRect picture,
                  PictureRect area, const WindowPixels& target) {
    size_t count = static_cast<size_t>(area.width);
    scratch.columns.resize(count);
    for (size_t i = 0; i < count; ++i) {
        scratch.columns[i] =
            TapOf(area.x - picture.x + static_cast<int32_t>(i), picture.width, DEVICE_WIDTH);
    }
    int32_t sourceLeft = scratch.columns.front().first;
    const Tap& last = scratch.columns.back();
    int32_t sourceRight = last.first + (last.next != 0 ? 2 : 1);
    scratch.converted.resize(static_cast<size_t>(sourceRight - sourceLeft));
    for (std::vector<uint32_t>& row : scratch.rows) {
        row.resize(count);
    }
    scratch.rowOf[0] = -1;
    scratch.rowOf[1] = -1;
    // Device row r stretched across the area, in whichever buffer holds the older row.
    auto stretched = [&](int32_t r) -> const uint32_t* {
        for (int k = 0; k < 2; ++k) {
            if (scratch.rowOf[k] == r) {
                return scratch.rows[k].data();
            }
        }
        int k = scratch.rowOf[0] < scratch.rowOf[1] ? 0 : 1;
        for (int32_t x = sourceLeft; x < sourceRight; ++x) {
            scratch.converted[static_cast<size_t>(x - sourceLeft)] = Convert(tables, frame, x, r);
        }
        uint32_t* out = scratch.rows[k].data();
        const uint32_t* source = scratch.converted.data() - sourceLeft;
        for (size_t i = 0; i < count; ++i) {
            Tap tap = scratch.columns[i];
            out[i] = tap.next == 0 ? source[tap.first]
                                   : Mix(source[tap.first], source[tap.first + 1], tap.next);
        }
        scratch.rowOf[k] = r;
        return out;
    };
    size_t rowBytes = count * 4;
    for (int32_t y = area.y; y < area.y + area.height; ++y) {
        Tap tap = TapOf(y - picture.y, picture.height, DEVICE_HEIGHT);
        uint32_t* out = RowAt(target, area.x, y);
        const uint32_t* upper = stretched(tap.first);
        if (tap.next == 0) {
            std::memcpy(out, upper, rowBytes);
            continue;
        }
        // Only the older of the two buffers is replaced, so the upper row is still held.
        const uint32_t* lower = stretched(tap.first + 1);
        for (size_t i = 0; i < count; ++i) {
            out[i] = Mix(upper[i], lower[i], tap.next);
        }
    }
}

// The band's area of a picture of any size, each window pixel the exact average by area of the
// device pixels under it: the way for pictures smaller than the device, where one window pixel
// covers several.
void ScaleByArea(const ColourTables& tables, const uint8_t* frame, PictureRect picture,
                 PictureRect area, const WindowPixels& target) {
    // In units where a device pixel is the picture's size long and a window pixel the device's.
    const int64_t across = picture.width;
    const int64_t down = picture.height;
    const int64_t whole = int64_t{DEVICE_WIDTH} * DEVICE_HEIGHT;
    for (int32_t y = area.y; y < area.y + area.height; ++y) {
        int64_t top = static_cast<int64_t>(y - picture.y) * DEVICE_HEIGHT;
        int64_t bottom = top + DEVICE_HEIGHT;
        uint32_t* out = RowAt(target, area.x, y);
        for (int32_t x = 0; x < area.width; ++x) {
            int64_t left = static_cast<int64_t>(area.x - picture.x + x) * DEVICE_WIDTH;
            int64_t right = left + DEVICE_WIDTH;
            int64_t sums[4] = {0, 0, 0, 0};
            for (int64_t dy = top / down; dy * down < bottom; ++dy) {
                int64_t high = (dy + 1) * down < bottom ? (dy + 1) * down : bottom;
                int64_t tall = high - (dy * down > top ? dy * down : top);
                for (int64_t dx = left / across; dx * across < right; ++dx) {
                    int64_t far = (dx + 1) * across < right ? (dx + 1) * across : right;
                    int64_t wide = far - (dx * across > left ? dx * across : left);
                    uint32_t pixel =
                        Convert(tables, frame, static_cast<int32_t>(dx), static_cast<int32_t>(dy));
                    for (int k = 0; k < 4; ++k) {
                        sums[k] += static_cast<int64_t>(pixel >> (8 * k) & 0xFF) * wide * tall;
                    }
                }
            }
            uint32_t value = 0;
            for (int k = 0; k < 4; ++k) {
                value |= static_cast<uint32_t>((sums[k] + whole / 2) / whole) << (8 * k);
            }
            out[x] = value;
        }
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
    int32_t x0 = FirstCovering(left, picture.width, DEVICE_WIDTH);
    int32_t x1 = EndCovering(right, picture.width, DEVICE_WIDTH);
    int32_t y0 = FirstCovering(top, picture.height, DEVICE_HEIGHT);
    int32_t y1 = EndCovering(bottom, picture.height, DEVICE_HEIGHT);
    return PictureRect{picture.x + x0, picture.y + y0, x1 - x0, y1 - y0};
}

PictureRect ScaleBand(const ColourTables& tables, const uint8_t* frame, DeviceRect band,
                      PictureRect picture, const WindowPixels& target) {
    PictureRect area = BandInWindow(band, picture);
    if (area.width <= 0 || area.height <= 0) {
        return area;
    }
    if (!IsWholeScale(picture)) {
        if (picture.width >= DEVICE_WIDTH && picture.height >= DEVICE_HEIGHT) {
            ScaleSharpUp(tables, frame, picture, area, target);
        } else {
            ScaleByArea(tables, frame, picture, area, target);
        }
        return area;
    }
    int32_t scale = picture.width / DEVICE_WIDTH;
    size_t rowBytes = static_cast<size_t>(area.width) * 4;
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
