// sprites.cpp: images, animation strips and digit counters drawn into the back buffer.
#include <cstring>

#include "display/display.h"
#include "images/images.h"

namespace {

constexpr ptrdiff_t SOURCE_PIXEL_BYTES = 4;

// The back-buffer address of screen pixel (x, y). Called once per row, never per pixel.
uint8_t* ScreenAddress(ScreenSurface* surface, int32_t x, int32_t y) {
    return surface->backBuffer + static_cast<ptrdiff_t>(y) * surface->display.yPitch +
           static_cast<ptrdiff_t>(x) * surface->display.xPitch;
}

// Draws an image stored bottom row first with its top-left corner at (x, y); with Keyed, pure
// white pixels are left out. Sprites are keyed, the counter's glyphs are not.
template <bool Keyed>
void DrawImage(ScreenSurface* surface, int32_t x, int32_t y, const uint8_t* pixels, int32_t width,
               int32_t height) {
    PixelWriter write = surface->writers[surface->writerIndex];
    const ptrdiff_t xPitch = surface->display.xPitch;
    const uint8_t* source = pixels;
    for (int32_t r = 0; r < height; r++) {
        uint8_t* destination = ScreenAddress(surface, x, y + height - 1 - r);
        for (int32_t j = 0; j < width; j++) {
            if (!Keyed || !IsTransparent(source)) {
                write(surface, destination, source);
            }
            destination += xPitch;
            source += SOURCE_PIXEL_BYTES;
        }
    }
}

// The glyph a character of the counter's text shows. The strip has no minus sign: a minus (the
// only character that is not a digit) shows as a blank cell.
int32_t GlyphOf(char character) {
    if (character < '0' || character > '9') {
        return GLYPH_BLANK;
    }
    return character - '0';
}

} // namespace

int32_t DrawSprite(ScreenSurface* surface, int32_t x, int32_t y, const uint8_t* pixels,
                   int32_t width, int32_t height) {
    DrawImage<true>(surface, x, y, pixels, width, height);
    return 1;
}

int32_t PlayStrip(ScreenSurface* surface, int32_t x, int32_t y, const uint8_t* strip,
                  const uint8_t* tile, int32_t width, int32_t height, int32_t frames) {
    PixelWriter write = surface->writers[surface->writerIndex];
    const ptrdiff_t xPitch = surface->display.xPitch;
    const uint8_t* frame = strip;
    for (int32_t f = 0; f < frames; f++) {
        // Each screen pixel gets the frame's pixel, or the tile's where the frame is transparent:
        // the same picture as laying the frame over a freshly drawn tile, with one conversion.
        const uint8_t* ground = tile;
        for (int32_t r = 0; r < height; r++) {
            uint8_t* destination = ScreenAddress(surface, x, y + height - 1 - r);
            for (int32_t j = 0; j < width; j++) {
                write(surface, destination, IsTransparent(frame) ? ground : frame);
                destination += xPitch;
                frame += SOURCE_PIXEL_BYTES;
                ground += SOURCE_PIXEL_BYTES;
            }
        }
        Present(surface);
        Sleep(STRIP_FRAME_MS);
    }
    return 1;
}

int32_t DrawCounter(ScreenSurface* surface, int32_t x, int32_t y, const uint8_t* glyphs,
                    int32_t glyphWidth, int32_t glyphHeight, int32_t value) {
    // The signed base-10 text of the value, digits from the last one back; a plain loop, as the
    // library's conversion brings tables and code that every browser visit would fetch.
    char text[16] = {};
    char digits[16];
    int32_t count = 0;
    uint32_t rest = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0) {
        digits[count++] = '-';
    }
    for (int32_t i = 0; i < count; i++) {
        text[i] = digits[count - 1 - i];
    }
    int32_t length = count;
    if (length > COUNTER_CELLS) {
        length = COUNTER_CELLS;
    }

    const ptrdiff_t glyphBytes =
        static_cast<ptrdiff_t>(glyphWidth) * glyphHeight * SOURCE_PIXEL_BYTES;
    for (int32_t cell = 0; cell < COUNTER_CELLS; cell++) {
        DrawImage<false>(surface, x + cell * glyphWidth, y, glyphs + GLYPH_BLANK * glyphBytes,
                         glyphWidth, glyphHeight);
    }
    if (std::strcmp(text, "0") != 0) {
        for (int32_t i = 0; i < length; i++) {
            int32_t cell = COUNTER_CELLS - length + i;
            DrawImage<false>(surface, x + cell * glyphWidth, y,
                             glyphs + GlyphOf(text[i]) * glyphBytes, glyphWidth, glyphHeight);
        }
    }
    Present(surface);
    return 1;
}
