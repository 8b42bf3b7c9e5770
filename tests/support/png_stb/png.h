// png.h (Windows build): the part of libpng's simplified API that the tests use, served by stb's
// header-only PNG reader and writer, as MinGW-w64 has no libpng. Only 8-bit samples; a read
// that libpng would convert in a way stb does not (alpha composited away, colour to grey, 16-bit
// or palette output) fails instead of giving other pixels.
#pragma once

#include <cstdint>

using png_uint_32 = uint32_t;

struct png_image {
    void* opaque;
    png_uint_32 version;
    png_uint_32 width;
    png_uint_32 height;
    png_uint_32 format;
    png_uint_32 flags;
    png_uint_32 colormap_entries;
    png_uint_32 warning_or_error;
    char message[64];
};
using png_imagep = png_image*;

constexpr png_uint_32 PNG_IMAGE_VERSION = 1;
constexpr png_uint_32 PNG_FORMAT_FLAG_ALPHA = 0x01;
constexpr png_uint_32 PNG_FORMAT_FLAG_COLOR = 0x02;
constexpr png_uint_32 PNG_FORMAT_FLAG_LINEAR = 0x04;
constexpr png_uint_32 PNG_FORMAT_FLAG_COLORMAP = 0x08;
constexpr png_uint_32 PNG_FORMAT_GRAY = 0;
constexpr png_uint_32 PNG_FORMAT_GA = PNG_FORMAT_FLAG_ALPHA;
constexpr png_uint_32 PNG_FORMAT_RGB = PNG_FORMAT_FLAG_COLOR;
constexpr png_uint_32 PNG_FORMAT_RGBA = PNG_FORMAT_FLAG_COLOR | PNG_FORMAT_FLAG_ALPHA;

#define PNG_IMAGE_PIXEL_CHANNELS(format)                                                           \
    (((format) & (PNG_FORMAT_FLAG_COLOR | PNG_FORMAT_FLAG_ALPHA)) + 1)
#define PNG_IMAGE_ROW_STRIDE(image) (PNG_IMAGE_PIXEL_CHANNELS((image).format) * (image).width)
#define PNG_IMAGE_SIZE(image) (PNG_IMAGE_ROW_STRIDE(image) * (image).height)

// As libpng's: non-zero on success; on failure the image's message says why.
int png_image_begin_read_from_file(png_imagep image, const char* file_name);
int png_image_finish_read(png_imagep image, const void* background, void* buffer, int row_stride,
                          void* colormap);
int png_image_write_to_file(png_imagep image, const char* file, int convert_to_8bit,
                            const void* buffer, int row_stride, const void* colormap);
void png_image_free(png_imagep image);
