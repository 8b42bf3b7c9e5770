// reference_screen.cpp: composes the expected start-up screen on a plain RGB canvas.
#include "tests/shell/reference_screen.h"

#include <gtest/gtest.h>

#include "images/images.h"
#include "platform/platform.h"

namespace {

constexpr int32_t WIDTH = 240;
constexpr int32_t HEIGHT = 320;
constexpr uint32_t UNDRAWN = 0xFF000000u; // no image pixel is ever this

// x and y give the top left corner on the screen; packed selects the loader that Paste uses.
struct Placement {
    uint16_t id;
    bool packed;
    int32_t x;
    int32_t y;
};

// The screen below the board, in drawing order.
constexpr Placement CONTROL_PANEL[] = {
    {138, true, 0, 240},    // panel ground
    {141, false, 5, 245},   // Start/Stop, up
    {144, false, 5, 270},   // Help, up
    {146, false, 5, 295},   // About, up
    {149, false, 110, 244}, // "Level"
    {150, false, 175, 244}, // "Score"
    {151, false, 110, 266}, // level box, empty
    {151, false, 175, 266}, // score box, empty
    {152, false, 182, 295}, // minimise, up
    {154, false, 211, 295}, // close, up
    {162, false, 110, 297}, // title
};
constexpr Placement STARTUP_PICTURE = {167, true, 10, 10};
constexpr uint16_t TILE = 136;
constexpr int32_t CELLS = 12;

// Returns void because the ASSERT macros need it; a failed one leaves only this call, and the
// caller goes on with the next image.
void Paste(std::vector<uint32_t>& canvas, const Placement& placement) {
    Sprite sprite{};
    if (placement.packed) {
        LoadPackedSprite(&PROGRAM_MODULE, placement.id, &sprite);
    } else {
        LoadSprite(&PROGRAM_MODULE, placement.id, &sprite);
    }
    ASSERT_NE(sprite.pixels, nullptr) << "image " << placement.id;
    // Row 0 is the lowest line on the screen: an image 20 high placed at y 245 puts it at 264.
    for (int32_t row = 0; row < sprite.height; ++row) {
        // Stored bottom row first.
        int32_t y = placement.y + sprite.height - 1 - row;
        for (int32_t col = 0; col < sprite.width; ++col) {
            // Four bytes per pixel; the first is not used here.
            const uint8_t* pixel = sprite.pixels + 4 * (row * sprite.width + col);
            uint8_t blue = pixel[1];
            uint8_t green = pixel[2];
            uint8_t red = pixel[3];
            // Only pure white is skipped, so what was pasted earlier shows through, and a pixel
            // with nothing beneath stays UNDRAWN.
            if (blue == 0xFF && green == 0xFF && red == 0xFF) {
                continue; // transparent
            }
            int32_t x = placement.x + col;
            ASSERT_TRUE(x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT) << "image " << placement.id;
            // The top byte stays zero, which is why no pasted colour can equal UNDRAWN.
            canvas[y * WIDTH + x] = static_cast<uint32_t>(red) << 16 | green << 8 | blue;
        }
    }
}

} // namespace

// Pastes panel, tiles and picture in that order, then converts the canvas to 5-6-5 pixels of two
// bytes; the result is empty if any pixel was left undrawn.
std::vector<uint8_t> ReferenceStartupFrame() {
    std::vector<uint32_t> canvas(WIDTH * HEIGHT, UNDRAWN);
    for (const Placement& placement : CONTROL_PANEL) {
        Paste(canvas, placement);
    }
    // Loaded here only for its size, which sets the spacing of the cells; Paste loads the image
    // again for each one.
    Sprite tile{};
    LoadSprite(&PROGRAM_MODULE, TILE, &tile);
    for (int32_t row = 0; row < CELLS; ++row) {
        for (int32_t col = 0; col < CELLS; ++col) {
            Paste(canvas, {TILE, false, col * tile.width, row * tile.height});
        }
    }
    // Must come after the tiles, which would otherwise cover it.
    Paste(canvas, STARTUP_PICTURE);

    std::vector<uint8_t> frame(WIDTH * HEIGHT * 2);
    for (int32_t i = 0; i < WIDTH * HEIGHT; ++i) {
        uint32_t rgb = canvas[i];
        if (rgb == UNDRAWN) {
            ADD_FAILURE() << "the start-up screen leaves pixel (" << i % WIDTH << ", " << i / WIDTH
                          << ") undrawn";
            return {};
        }
        uint32_t red = rgb >> 16 & 0xFF;
        uint32_t green = rgb >> 8 & 0xFF;
        uint32_t blue = rgb & 0xFF;
        // Drops the low bits of each channel: red 255, green 128, blue 0 becomes 31, 32, 0, packed
        // as 0xFC00 and stored low byte first as 00 FC.
        uint32_t value = (red >> 3) << 11 | (green >> 2) << 5 | blue >> 3;
        frame[2 * i] = static_cast<uint8_t>(value & 0xFF);
        frame[2 * i + 1] = static_cast<uint8_t>(value >> 8);
    }
    return frame;
}
