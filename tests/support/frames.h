// frames.h: test helpers for pictures: 16-bit pixels decoded, frames and RGB images written to PNG,
// and whole frames compared exactly with the evidence left on disk when they differ.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

constexpr int32_t FRAME_WIDTH = 240;
constexpr int32_t FRAME_HEIGHT = 320;
constexpr uint32_t FRAME_SIZE = 240 * 320 * 2; // bytes of a frame, 2 a pixel, rows from the top

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    bool operator==(const Rgb&) const = default;
};

// The 16-bit value of a display pixel stored low byte first.
uint16_t PixelValue(const uint8_t* pixel);
// A stored 5-6-5 (or 5-5-5) pixel as 8-bit channels; each channel's bits are repeated into the
// low bits, so full white decodes to 255, 255, 255.
Rgb DecodePixel565(const uint8_t* pixel);
Rgb DecodePixel555(const uint8_t* pixel);

// A 240 x 320 frame of 5-6-5 pixels as RGB bytes (3 a pixel, rows from the top).
std::vector<uint8_t> FrameToRgb(const uint8_t* frame);
// A screenshot of the 240 x 320 screen shown at a whole scale (RGB, 3 bytes a pixel, `width`
// pixels a row) back as a frame of 5-6-5 pixels: each device pixel is read at the top-left pixel
// of its square, each channel's high bits kept, so that FrameToRgb's colours come back exactly.
std::vector<uint8_t> RgbToFrame(const uint8_t* rgb, int32_t width, int32_t factor);

// Writes an RGB image (3 bytes a pixel, rows from the top, no gap) as a PNG file, making its
// folder. False, with the reason in *error when given, if it could not be written.
bool WriteRgbPng(const std::string& path, const uint8_t* rgb, int32_t width, int32_t height,
                 std::string* error = nullptr);
// The same for a 240 x 320 frame of 5-6-5 pixels.
bool WriteFramePng(const std::string& path, const uint8_t* frame, std::string* error = nullptr);

// The folder for the running test's pictures: <test output>/<Suite.Test>/ (made on demand,
// characters outside letters, digits, '.', '-' and '_' replaced by '_').
std::string TestOutputDirectory();

// Compares two 240 x 320 frames byte for byte. On a difference it writes actual.png, expected.png
// and diff.png (differing pixels in magenta over a dimmed copy of the expected frame; with a label
// the names are <label>-actual.png and so on) into TestOutputDirectory() and says how many pixels
// differ, the first of them and where the pictures are. Use as EXPECT_TRUE(FramesMatch(actual,
// expected)).
::testing::AssertionResult FramesMatch(const uint8_t* actual, const uint8_t* expected,
                                       const std::string& label = "");

// Compares two RGB images (3 bytes a pixel, rows from the top) of any size exactly, sizes
// included, leaving the same evidence as FramesMatch when they differ.
::testing::AssertionResult RgbImagesMatch(const std::vector<uint8_t>& actual, int32_t actualWidth,
                                          int32_t actualHeight,
                                          const std::vector<uint8_t>& expected,
                                          int32_t expectedWidth, int32_t expectedHeight,
                                          const std::string& label = "");
