// display.h: the screen surface, presentation, sprite drawing, counters and the sliding panels.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr int32_t SCREEN_WIDTH = 240;
constexpr int32_t SCREEN_HEIGHT = 320;
constexpr uint32_t FRAME_BYTES = 153600; // 240 x 320 x 2

struct ScreenSurface;

// Converts one 4-byte source pixel (0, blue, green, red) into the 2-byte display pixel at
// destination, low byte first. Returns 1.
using PixelWriter = int32_t (*)(ScreenSurface* surface, uint8_t* destination,
                                const uint8_t* source);

struct ScreenSurface {
    int32_t panelWidth;
    int32_t panelHeight;
    int32_t panelX;
    int32_t panelBottom;
    uint32_t pixel555;
    uint32_t pixel565;
    PixelWriter writers[3];
    uint8_t backBuffer[FRAME_BYTES];
    uint8_t savedScreen[FRAME_BYTES];
    uint8_t panelBuffer[FRAME_BYTES];
    uint8_t* frameBuffer;
    int32_t status;
    GXDisplayProperties display;
    DisplayMode displaySettings;
    int32_t messageResult;
    int32_t writerIndex;
    uint8_t is240x320;
};

int32_t WritePixel555(ScreenSurface* surface, uint8_t* destination, const uint8_t* source);
int32_t WritePixel565(ScreenSurface* surface, uint8_t* destination, const uint8_t* source);
int32_t WriteNothing(ScreenSurface* surface, uint8_t* destination, const uint8_t* source);

ScreenSurface* InitSurface(ScreenSurface* surface, WindowHandle window);
int32_t CheckSurface(ScreenSurface* surface);
int32_t OpenDisplay(ScreenSurface* surface, WindowHandle window);
void CloseDisplay(ScreenSurface* surface);
int32_t Present(ScreenSurface* surface);

constexpr uint32_t STRIP_FRAME_MS = 20;
constexpr int32_t COUNTER_CELLS = 4;
constexpr int32_t GLYPH_BLANK = 10;

int32_t DrawSprite(ScreenSurface* surface, int32_t x, int32_t y, const uint8_t* pixels,
                   int32_t width, int32_t height);
int32_t PlayStrip(ScreenSurface* surface, int32_t x, int32_t y, const uint8_t* strip,
                  const uint8_t* tile, int32_t width, int32_t height, int32_t frames);
int32_t DrawCounter(ScreenSurface* surface, int32_t x, int32_t y, const uint8_t* glyphs,
                    int32_t glyphWidth, int32_t glyphHeight, int32_t value);

constexpr uint32_t SLIDE_IN_STEP_MS = 6;
constexpr uint32_t SLIDE_OUT_STEP_MS = 4;

void ShowPanel(ScreenSurface* surface, int32_t x, int32_t bottom, const uint8_t* pixels,
               int32_t width, int32_t height);
int32_t HidePanel(ScreenSurface* surface);
