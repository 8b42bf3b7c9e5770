// frame_png.cpp: writes a frame of the display as a PNG picture through libpng.
#include "tools/frame_png/frame_png.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/device.h"

// Converts the whole frame to 24-bit RGB in memory, enlarging it on the way, and only then opens
// the file and passes the rows to libpng. `scale` must be at least 1, and `frame` must hold two
// bytes for each device pixel.
bool WriteFramePicture(const std::string& path, const uint8_t* frame, int32_t scale) {
    const int32_t width = DEVICE_WIDTH * scale;
    const int32_t height = DEVICE_HEIGHT * scale;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Integer division repeats source pixels: at scale 2, output column 5 of row 3 reads
            // column 2 of row 1.
            const uint8_t* pixel = frame + ((y / scale) * DEVICE_WIDTH + x / scale) * 2;
            const uint32_t value = pixel[0] | pixel[1] << 8;
            const uint32_t red = (value >> 11) & 0x1F;
            const uint32_t green = (value >> 5) & 0x3F;
            const uint32_t blue = value & 0x1F;
            uint8_t* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            // Each channel's bits repeated into its low bits, so full white stays white.
            out[0] = static_cast<uint8_t>(red << 3 | red >> 2);
            // Green has six bits, so its shifts differ: 32 becomes 128 | 2 = 130.
            out[1] = static_cast<uint8_t>(green << 2 | green >> 4);
            out[2] = static_cast<uint8_t>(blue << 3 | blue >> 2);
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error in the libpng calls below jumps back here, so the structs and the file are released
    // in one place.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
        png_write_row(png, &rgb[static_cast<size_t>(y) * width * 3]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what is still buffered, so a full disk may show only here.
    return std::fclose(file) == 0;
}
