// picture_scale.h: the 5-6-5 display drawn into a window's own 32-bit pixels: each pixel converted
// through two small tables, scaled into the picture's place, one changed band at a time, with
// black bars around it.
//
// Sharp at any size: a whole factor repeats each device pixel as a square of window pixels; any
// other size shows each window pixel as the average of the device pixels it covers, by area (the
// picture scaled up by a whole factor and then down with area filtering comes to the same). A
// window pixel inside one device pixel is exactly that pixel's colour, and only the pixels
// across a device pixel's edge are blended, so every game pixel stays a crisp block.
//
// Host-free, for every device that draws its own window pixels, and checked against a plain
// per-pixel scaler. A band costs what it covers: its rows are converted once per device row and
// window rows showing the same device rows are block copies.
#pragma once

#include <cstdint>

#include "platform/picture/picture_geometry.h"

// Two 256-entry tables that turn a 5-6-5 pixel into a 32-bit one: the pixel is
// low[first byte] | high[second byte]. Each 5- or 6-bit channel widens to 8 bits by repeating
// its top bits (31 becomes 255, 0 stays 0), then lands at its shift in the 32-bit value.
struct ColourTables {
    uint32_t low[256];
    uint32_t high[256];
};
void BuildColourTables(ColourTables* tables, int32_t redShift, int32_t greenShift,
                       int32_t blueShift);

// A 5-6-5 pixel widened the same way, channel by channel: the reference of the tables.
uint32_t Widen565(uint16_t pixel, int32_t redShift, int32_t greenShift, int32_t blueShift);

// Pixels of the window, 4 bytes each, rows from the top `pitch` bytes apart.
struct WindowPixels {
    uint8_t* pixels;
    int32_t pitch;
    int32_t width;
    int32_t height;
};

// The whole picture, as a band (DeviceRect: left <= x < right, top <= y < bottom).
constexpr DeviceRect WHOLE_DEVICE{0, 0, DEVICE_WIDTH, DEVICE_HEIGHT};

// The window pixels that show any part of the band, for a picture at `picture`; empty (width or
// height 0) when the band or the picture is empty.
PictureRect BandInWindow(DeviceRect band, PictureRect picture);

// Draws the band of `frame` (240 x 320 pixels of 5-6-5, low byte first, rows from the top) into
// the picture's place in `target`, which it must lie inside. Returns the window pixels written,
// as BandInWindow gives them.
PictureRect ScaleBand(const ColourTables& tables, const uint8_t* frame, DeviceRect band,
                      PictureRect picture, const WindowPixels& target);

// Paints every window pixel outside the picture black (0).
void PaintBars(PictureRect picture, const WindowPixels& target);

// A focus ring inside `area` (window pixels): an outer band of `thickness` pixels in `outer`
// and an inner one in `inner`, as far as the area leaves room; the rest is left as it is.
void DrawRing(PictureRect area, int32_t thickness, uint32_t outer, uint32_t inner,
              const WindowPixels& target);
