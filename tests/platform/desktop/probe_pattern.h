// probe_pattern.h: the picture the window probe shows, known to the test that photographs it.
//
// Every device pixel differs from its right and lower neighbours in some channel, so a wrong
// scale, an offset of one pixel or a swapped channel all show in a screenshot.
#pragma once

#include <cstdint>

constexpr int32_t PROBE_WIDTH = 240;
constexpr int32_t PROBE_HEIGHT = 320;

// The 5-6-5 value of device pixel (x, y).
constexpr uint16_t ProbePixel(int32_t x, int32_t y) {
    uint32_t red = static_cast<uint32_t>(x) % 32;
    uint32_t green = static_cast<uint32_t>(y) % 64;
    uint32_t blue = static_cast<uint32_t>(x / 32 + (y / 64) * 8 + (x + y) % 2 * 16) % 32;
    return static_cast<uint16_t>(red << 11 | green << 5 | blue);
}

// With PROBE_LIVE set the probe turns the 20 x 20 cell under each pen-down to its inverse (and
// back on a second tap), so a test sees that what reaches the window after any wake-up is live.
constexpr int32_t PROBE_CELL = 20;

// The 5-6-5 value of device pixel (x, y) with the cell whose index (column + 12 x row) is set in
// `inverted` shown inverse.
constexpr uint16_t ProbePixelWith(int32_t x, int32_t y, const bool* inverted) {
    uint16_t value = ProbePixel(x, y);
    int32_t cell = x / PROBE_CELL + (y / PROBE_CELL) * (PROBE_WIDTH / PROBE_CELL);
    return inverted != nullptr && inverted[cell] ? static_cast<uint16_t>(~value) : value;
}

constexpr int32_t PROBE_CELLS = (PROBE_WIDTH / PROBE_CELL) * (PROBE_HEIGHT / PROBE_CELL);

// Display memory: 2 bytes a pixel, low byte first, rows from the top without gaps.
inline void FillProbePattern(uint8_t* memory, const bool* inverted = nullptr) {
    for (int32_t y = 0; y < PROBE_HEIGHT; ++y) {
        for (int32_t x = 0; x < PROBE_WIDTH; ++x) {
            uint16_t value = ProbePixelWith(x, y, inverted);
            memory[(y * PROBE_WIDTH + x) * 2] = static_cast<uint8_t>(value);
            memory[(y * PROBE_WIDTH + x) * 2 + 1] = static_cast<uint8_t>(value >> 8);
        }
    }
}
