// display_fixture.h: a screen surface on a fresh headless device, and pictures described upright.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/display.h"
#include "platform/headless.h"

// Source colours by letter, with the 5-6-5 value each one must become.
struct PaletteColour {
    char letter;
    uint8_t bytes[4]; // 0, blue, green, red as the images store them
    uint16_t value565;
};

inline const PaletteColour PALETTE[] = {
    {'K', {0x00, 0x00, 0x00, 0x00}, 0x0000}, // black
    {'R', {0x00, 0x00, 0x00, 0xF8}, 0xF800}, // red
    {'G', {0x00, 0x00, 0xFC, 0x00}, 0x07E0}, // green
    {'B', {0x00, 0xF8, 0x00, 0x00}, 0x001F}, // blue
    {'Y', {0x00, 0x00, 0xFC, 0xF8}, 0xFFE0}, // yellow
    {'C', {0x00, 0xF8, 0xFC, 0x00}, 0x07FF}, // cyan
    {'M', {0x00, 0xF8, 0x00, 0xF8}, 0xF81F}, // magenta
    {'E', {0x00, 0x80, 0x80, 0x80}, 0x8410}, // grey
    {'O', {0x00, 0x00, 0x80, 0xF8}, 0xFC00}, // orange
    {'P', {0x00, 0x80, 0x00, 0x80}, 0x8010}, // purple
    {'N', {0x00, 0x80, 0x00, 0x00}, 0x0010}, // navy
    {'L', {0x00, 0x00, 0x80, 0x00}, 0x0400}, // dark green
    {'D', {0x00, 0x00, 0x00, 0x80}, 0x8000}, // dark red
    {'W', {0x00, 0xFF, 0xFF, 0xFF}, 0xFFFF}, // white: the transparent key
    {'x', {0x7F, 0xFF, 0xFF, 0xFF}, 0xFFFF}, // white with byte 0 set: still the key
    {'w', {0x00, 0xFF, 0xFF, 0xFE}, 0xFFFF}, // one step short of white: drawn
    {'b', {0x00, 0xFE, 0xFF, 0xFF}, 0xFFFF}, // likewise in blue
};

inline const PaletteColour& Colour(char letter) {
    for (const PaletteColour& colour : PALETTE) {
        if (colour.letter == letter) {
            return colour;
        }
    }
    ADD_FAILURE() << "no colour '" << letter << "'";
    return PALETTE[0];
}

// A picture described as it is seen, top row first; `pixels` holds it the way the images store
// it: bottom row first, 4 bytes a pixel.
struct TestImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<std::string> upright;
    std::vector<uint8_t> pixels;
};

inline TestImage MakeImage(const std::vector<std::string>& upright) {
    TestImage image;
    image.height = static_cast<int32_t>(upright.size());
    image.width = upright.empty() ? 0 : static_cast<int32_t>(upright[0].size());
    image.upright = upright;
    for (int32_t row = image.height - 1; row >= 0; row--) {
        for (char letter : upright[row]) {
            const uint8_t* bytes = Colour(letter).bytes;
            image.pixels.insert(image.pixels.end(), bytes, bytes + 4);
        }
    }
    return image;
}

// Several pictures of one size stored one after another, as a strip holds its frames.
inline std::vector<uint8_t> Concatenate(const std::vector<TestImage>& images) {
    std::vector<uint8_t> strip;
    for (const TestImage& image : images) {
        strip.insert(strip.end(), image.pixels.begin(), image.pixels.end());
    }
    return strip;
}

inline uint16_t ValueAt(const uint8_t* frame, int32_t x, int32_t y) {
    const uint8_t* pixel = frame + (static_cast<size_t>(y) * SCREEN_WIDTH + x) * 2;
    return static_cast<uint16_t>(pixel[0] | pixel[1] << 8);
}

inline void SetValue(std::vector<uint8_t>& frame, int32_t x, int32_t y, uint16_t value) {
    size_t at = (static_cast<size_t>(y) * SCREEN_WIDTH + x) * 2;
    frame[at] = static_cast<uint8_t>(value);
    frame[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Puts the upright picture's rows firstRow..lastRow into an expected frame with the picture's
// top-left corner at (x, y); with `keyed`, white key pixels leave the frame as it was.
inline void PlaceUpright(std::vector<uint8_t>& frame, int32_t x, int32_t y, const TestImage& image,
                         bool keyed, int32_t firstRow = 0, int32_t lastRow = -1) {
    if (lastRow < 0) {
        lastRow = image.height - 1;
    }
    for (int32_t i = firstRow; i <= lastRow; i++) {
        for (int32_t j = 0; j < image.width; j++) {
            char letter = image.upright[i][j];
            if (keyed && (letter == 'W' || letter == 'x')) {
                continue;
            }
            SetValue(frame, x + j, y + i, Colour(letter).value565);
        }
    }
}

// A back buffer where every pixel differs from its neighbours, so a misplaced copy shows.
inline std::vector<uint8_t> Backdrop() {
    std::vector<uint8_t> frame(FRAME_BYTES);
    for (uint32_t p = 0; p < FRAME_BYTES / 2; p++) {
        uint16_t value = static_cast<uint16_t>(p * 40503u + 12345u);
        frame[p * 2] = static_cast<uint8_t>(value);
        frame[p * 2 + 1] = static_cast<uint8_t>(value >> 8);
    }
    return frame;
}

inline intptr_t TestWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                                    intptr_t lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// A fresh device and window, a surface initialised and checked on it, and the display open.
class SurfaceTest : public ::testing::Test {
  protected:
    void SetUp() override { StartDevice(HeadlessConfig{}); }

    void StartDevice(const HeadlessConfig& config) {
        HeadlessReset(config);
        WindowClass windowClass{};
        windowClass.procedure = TestWindowProcedure;
        windowClass.className = "DISPLAYTEST";
        ASSERT_NE(RegisterClass(&windowClass), 0);
        window = CreateWindowEx(0, "DISPLAYTEST", "Display test", WS_VISIBLE, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        // The shell hands the surface over uncleared: a fill pattern shows any field that
        // InitSurface leaves unset.
        surface = std::make_unique_for_overwrite<ScreenSurface>();
        std::memset(static_cast<void*>(surface.get()), 0xA5, sizeof(ScreenSurface));
        InitSurface(surface.get(), window);
    }

    // Checks the surface, opens the display and starts the back buffer from the backdrop.
    void OpenChecked() {
        ASSERT_EQ(CheckSurface(surface.get()), 0);
        OpenDisplay(surface.get(), window);
        std::vector<uint8_t> backdrop = Backdrop();
        std::memcpy(surface->backBuffer, backdrop.data(), FRAME_BYTES);
    }

    std::vector<uint8_t> BackBuffer() const {
        return std::vector<uint8_t>(surface->backBuffer, surface->backBuffer + FRAME_BYTES);
    }

    WindowHandle window = nullptr;
    std::unique_ptr<ScreenSurface> surface;
};
