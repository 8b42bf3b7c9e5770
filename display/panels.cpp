// panels.cpp: the message panels sliding up out of their bottom line and back down into it.
#include <cstring>

#include "display/display.h"

namespace {

constexpr ptrdiff_t SOURCE_PIXEL_BYTES = 4;

uint8_t* RowAddress(uint8_t* buffer, const ScreenSurface* surface, int32_t x, int32_t row) {
    return buffer + static_cast<ptrdiff_t>(row) * surface->display.yPitch +
           static_cast<ptrdiff_t>(x) * surface->display.xPitch;
}

// Copies panel buffer rows first..h-1 onto the screen, shifted down by `shift` rows from the
// panel's place at rest; rows that would fall below the bottom line are left out.
void DrawShiftedPanel(ScreenSurface* surface, int32_t first, int32_t shift) {
    const size_t rowBytes = static_cast<size_t>(surface->panelWidth) * surface->display.xPitch;
    const uint8_t* source = surface->panelBuffer + static_cast<ptrdiff_t>(first) * rowBytes;
    uint8_t* destination = RowAddress(surface->backBuffer, surface, surface->panelX,
                                      surface->panelBottom + shift - first);
    for (int32_t k = first; k < surface->panelHeight; k++) {
        std::memcpy(destination, source, rowBytes);
        source += rowBytes;
        destination -= surface->display.yPitch;
    }
}

} // namespace

void ShowPanel(ScreenSurface* surface, int32_t x, int32_t bottom, const uint8_t* pixels,
               int32_t width, int32_t height) {
    surface->panelWidth = width;
    surface->panelHeight = height;
    surface->panelX = x;
    surface->panelBottom = bottom;
    std::memcpy(surface->savedScreen, surface->backBuffer, FRAME_BYTES);

    PixelWriter write = surface->writers[surface->writerIndex];
    const ptrdiff_t xPitch = surface->display.xPitch;
    uint8_t* destination = surface->panelBuffer;
    const uint8_t* source = pixels;
    const ptrdiff_t count = static_cast<ptrdiff_t>(width) * height;
    for (ptrdiff_t p = 0; p < count; p++) {
        write(surface, destination, source);
        destination += xPitch;
        source += SOURCE_PIXEL_BYTES;
    }

    for (int32_t i = 0; i < height; i++) {
        DrawShiftedPanel(surface, height - 1 - i, height - 1 - i);
        Present(surface);
        Sleep(SLIDE_IN_STEP_MS);
    }
    Present(surface);
}

int32_t HidePanel(ScreenSurface* surface) {
    const int32_t bottom = surface->panelBottom;
    const int32_t height = surface->panelHeight;
    const size_t screenRowBytes =
        static_cast<size_t>(surface->display.width) * surface->display.xPitch;
    for (int32_t s = 0; s < height; s++) {
        // DrawShiftedPanel measures from panelBottom, which has already moved down by s.
        DrawShiftedPanel(surface, s, 0);
        // A panel whose top row is the screen's first has no row above it to give back at the
        // first step.
        int32_t uncovered = bottom + s - height;
        if (uncovered >= 0) {
            std::memcpy(RowAddress(surface->backBuffer, surface, 0, uncovered),
                        RowAddress(surface->savedScreen, surface, 0, uncovered), screenRowBytes);
        }
        Present(surface);
        surface->panelBottom++;
        Sleep(SLIDE_OUT_STEP_MS);
    }
    std::memcpy(surface->backBuffer, surface->savedScreen, FRAME_BYTES);
    Present(surface);
    return 1;
}
