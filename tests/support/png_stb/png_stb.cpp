// png_stb.cpp (Windows build): libpng's simplified read and write calls of the tests on stb's
// PNG reader and writer. The file's own format comes from its header chunk, as libpng reports
// it, so that a test that checks how a picture is stored sees the same answer on both hosts.
#include "png.h"

#include <cstdio>
#include <cstring>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_REDIRECT
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

// The file being read, between the two calls of a read.
struct Reading {
    // Only the name is kept: the second call opens the file again, so it must still be there until
    // the read is finished.
    std::string path;
};

// Ends any read in progress and returns 0, so that callers can return its result directly.
// `opaque` must be null or a Reading made here, as it is deleted; the text is cut to fit the
// message field.
int Fail(png_imagep image, const char* why) {
    std::snprintf(image->message, sizeof(image->message), "%s", why);
    image->warning_or_error = 2;
    delete static_cast<Reading*>(image->opaque);
    image->opaque = nullptr;
    return 0;
}

// PNG stores its numbers high byte first: 00 00 00 0D is 13. The casts come before the shifts
// because a byte of 0x80 or more moved up by 24 does not fit a signed int.
uint32_t BigEndian(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

} // namespace

int png_image_begin_read_from_file(png_imagep image, const char* file_name) {
    // Cleared before anything can fail, since Fail deletes whatever this points at.
    image->opaque = nullptr;
    std::FILE* file = std::fopen(file_name, "rb");
    if (file == nullptr) {
        return Fail(image, "cannot open the file");
    }
    static const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char head[8];
    bool ok = std::fread(head, 1, 8, file) == 8 && std::memcmp(head, SIGNATURE, 8) == 0;
    unsigned char header[13] = {};
    bool transparency = false;
    bool sawHeader = false;
    // The chunks up to the first picture data: the header, and a transparency chunk before it.
    while (ok) {
        // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum. A file
        // that ends before its picture data fails here.
        unsigned char chunk[8];
        if (std::fread(chunk, 1, 8, file) != 8) {
            ok = false;
            break;
        }
        uint32_t length = BigEndian(chunk);
        std::string type(reinterpret_cast<const char*>(chunk + 4), 4);
        if (type == "IHDR") {
            ok = length == 13 && std::fread(header, 1, 13, file) == 13;
            sawHeader = ok;
            // The header's data has just been read, so the seek below has only the checksum left
            // to skip.
            length = 0;
        } else if (type == "tRNS") {
            transparency = true;
        } else if (type == "IDAT" || type == "IEND") {
            break;
        }
        // The 4 is the checksum: a chunk with 4 bytes of data is passed by a seek of 8.
        ok = ok && std::fseek(file, static_cast<long>(length) + 4, SEEK_CUR) == 0;
    }
    std::fclose(file);
    if (!ok || !sawHeader) {
        return Fail(image, "not a PNG file");
    }
    image->width = BigEndian(header);
    image->height = BigEndian(header + 4);
    int depth = header[8];
    int colourType = header[9];
    image->format = 0;
    // The colour type is a set of bits: 1 palette, 2 colour, 4 alpha. Type 6 gives colour and
    // alpha, type 3 colour and a palette; a transparency chunk counts as alpha as well.
    if ((colourType & 2) != 0) {
        image->format |= PNG_FORMAT_FLAG_COLOR;
    }
    if ((colourType & 4) != 0 || transparency) {
        image->format |= PNG_FORMAT_FLAG_ALPHA;
    }
    if (depth == 16) {
        image->format |= PNG_FORMAT_FLAG_LINEAR;
    }
    if ((colourType & 1) != 0) {
        image->format |= PNG_FORMAT_FLAG_COLORMAP;
    }
    // The image owns this until the read finishes, fails or is given up through png_image_free.
    image->opaque = new Reading{file_name};
    return 1;
}

int png_image_finish_read(png_imagep image, const void* background, void* buffer, int row_stride,
                          void* colormap) {
    auto* reading = static_cast<Reading*>(image->opaque);
    if (reading == nullptr) {
        return Fail(image, "no read begun");
    }
    // By now `format` is what the caller wants, which may differ from what the first call
    // reported.
    if (background != nullptr || colormap != nullptr || row_stride < 0 ||
        (image->format & (PNG_FORMAT_FLAG_LINEAR | PNG_FORMAT_FLAG_COLORMAP)) != 0) {
        return Fail(image, "a read these tests do not make");
    }
    int width = 0;
    int height = 0;
    int stored = 0;
    int channels = static_cast<int>(PNG_IMAGE_PIXEL_CHANNELS(image->format));
    // The file itself is asked, because a caller that set its own format has overwritten the
    // 16-bit flag. It must come before the load, which would reduce the samples to 8 bits.
    if (stbi_is_16_bit(reading->path.c_str()) != 0) {
        return Fail(image, "16-bit samples");
    }
    stbi_uc* pixels = stbi_load(reading->path.c_str(), &width, &height, &stored, channels);
    if (pixels == nullptr) {
        return Fail(image, stbi_failure_reason());
    }
    // `stored` counts the file's channels, not those asked for: 1 grey, 2 grey and alpha, 3
    // colour, 4 colour and alpha.
    bool storedAlpha = stored == 2 || stored == 4;
    bool storedColour = stored >= 3;
    bool wantAlpha = (image->format & PNG_FORMAT_FLAG_ALPHA) != 0;
    bool wantColour = (image->format & PNG_FORMAT_FLAG_COLOR) != 0;
    // libpng composites a dropped alpha over a background and weighs colours into grey by its
    // own factors: stb does neither alike.
    if ((storedAlpha && !wantAlpha) || (storedColour && !wantColour) ||
        static_cast<png_uint_32>(width) != image->width ||
        static_cast<png_uint_32>(height) != image->height) {
        // Fail frees only the Reading, so the pixels have to be released first.
        stbi_image_free(pixels);
        return Fail(image, "a conversion stb makes otherwise than libpng");
    }
    size_t row = static_cast<size_t>(width) * static_cast<size_t>(channels);
    // A stride of 0 means rows without a gap. With a larger one the rows are copied singly and the
    // bytes between them stay untouched; the buffer must hold a stride for each row.
    size_t stride = row_stride == 0 ? row : static_cast<size_t>(row_stride);
    for (int y = 0; y < height; ++y) {
        std::memcpy(static_cast<unsigned char*>(buffer) + stride * static_cast<size_t>(y),
                    pixels + row * static_cast<size_t>(y), row);
    }
    stbi_image_free(pixels);
    delete reading;
    // With the read over, a second finish reports "no read begun" and png_image_free has nothing
    // left to delete.
    image->opaque = nullptr;
    return 1;
}

// The unnamed argument is ignored, as only 8-bit samples are written. The image must start zeroed
// even for a write, because Fail deletes `opaque`.
int png_image_write_to_file(png_imagep image, const char* file, int, const void* buffer,
                            int row_stride, const void* colormap) {
    if (colormap != nullptr || row_stride < 0 ||
        (image->format & (PNG_FORMAT_FLAG_LINEAR | PNG_FORMAT_FLAG_COLORMAP)) != 0) {
        return Fail(image, "a write these tests do not make");
    }
    int channels = static_cast<int>(PNG_IMAGE_PIXEL_CHANNELS(image->format));
    int stride = row_stride == 0 ? static_cast<int>(image->width) * channels : row_stride;
    if (stbi_write_png(file, static_cast<int>(image->width), static_cast<int>(image->height),
                       channels, buffer, stride) == 0) {
        return Fail(image, "cannot write the file");
    }
    return 1;
}

// For a read begun but not finished; after a finish or a failure the pointer is null and the
// delete does nothing.
void png_image_free(png_imagep image) {
    delete static_cast<Reading*>(image->opaque);
    image->opaque = nullptr;
}
