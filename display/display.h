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

// Fills a newly allocated (uncleared) surface: undoes a rotated display, reads the display's
// properties and refuses a depth below 16 bits with a message. Returns the surface.
ScreenSurface* InitSurface(ScreenSurface* surface, WindowHandle window);
// Selects the pixel writer and refuses, each with its own message captioned "Error", a colour
// coding or a screen size the program cannot serve, and a display memory not laid out as
// 240 x 320 pixels of 2 bytes row after row. 0 when the surface is usable; E_FAIL, or
// E_OUTOFMEMORY when a message box could not be shown. Nothing may be drawn or presented
// through a surface that failed.
int32_t CheckSurface(ScreenSurface* surface);
// Takes the display full-screen for the window. Returns 1.
int32_t OpenDisplay(ScreenSurface* surface, WindowHandle window);
void CloseDisplay(ScreenSurface* surface);
// Copies the whole back buffer to display memory; does nothing while the display is closed.
// Returns 1.
int32_t Present(ScreenSurface* surface);

constexpr uint32_t STRIP_FRAME_MS = 20;
constexpr int32_t COUNTER_CELLS = 4;
constexpr int32_t GLYPH_BLANK = 10;

// Draws an image (as a Sprite holds it) with its top-left corner at (x, y) into the back buffer,
// leaving pure white pixels out. Nothing is clipped or presented. Returns 1.
int32_t DrawSprite(ScreenSurface* surface, int32_t x, int32_t y, const uint8_t* pixels,
                   int32_t width, int32_t height);
// Plays `frames` frames of width x height stored one after another in the strip, each laid over
// the opaque tile, presented and followed by a STRIP_FRAME_MS sleep. Returns 1.
int32_t PlayStrip(ScreenSurface* surface, int32_t x, int32_t y, const uint8_t* strip,
                  const uint8_t* tile, int32_t width, int32_t height, int32_t frames);
// Shows value right-aligned in COUNTER_CELLS cells from a strip of 11 glyphs (digits 0 to 9, then
// GLYPH_BLANK): all cells blanked first, 0 shown as blanks, longer numbers cut to their first four
// characters, a minus sign shown as a blank cell. Presents once. Returns 1.
int32_t DrawCounter(ScreenSurface* surface, int32_t x, int32_t y, const uint8_t* glyphs,
                    int32_t glyphWidth, int32_t glyphHeight, int32_t value);

constexpr uint32_t SLIDE_IN_STEP_MS = 6;
constexpr uint32_t SLIDE_OUT_STEP_MS = 4;

// Saves the screen and slides the panel up out of its bottom row `bottom`, one row per step
// (a present and SLIDE_IN_STEP_MS each), until it rests with its left column at x.
void ShowPanel(ScreenSurface* surface, int32_t x, int32_t bottom, const uint8_t* pixels,
               int32_t width, int32_t height);
// Slides the panel last shown back down into its bottom row (a present and SLIDE_OUT_STEP_MS a
// step), then restores the whole screen saved by ShowPanel. Returns 1.
int32_t HidePanel(ScreenSurface* surface);
