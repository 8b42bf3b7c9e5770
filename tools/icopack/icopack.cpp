// icopack.cpp: packs square PNG pictures into one Windows icon file (.ico).
//
// Usage: icopack OUTPUT.ico PICTURE.png...
// Pictures up to 48 pixels become 32-bit bitmaps with their transparency mask, which every
// Windows reads; larger ones are kept as PNG, as the system's large icons are stored, so that the
// 256-pixel picture does not cost a quarter of a megabyte in the program.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int32_t LARGEST_BITMAP = 48;

struct Picture {
    int32_t size = 0;
    std::vector<uint8_t> data; // the entry's bytes as the icon file holds them
};

void Put16(std::vector<uint8_t>* out, uint32_t value) {
    out->push_back(static_cast<uint8_t>(value));
    out->push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>* out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// A bottom-up 32-bit bitmap (blue, green, red, alpha) with the AND mask after it.
std::vector<uint8_t> BitmapEntry(const std::vector<uint8_t>& rgba, int32_t size) {
    std::vector<uint8_t> out;
    Put32(&out, 40);
    Put32(&out, static_cast<uint32_t>(size));
    Put32(&out, static_cast<uint32_t>(size * 2)); // the colours and the mask
    Put16(&out, 1);
    Put16(&out, 32);
    for (int i = 0; i < 6; ++i) {
        Put32(&out, 0);
    }
    for (int32_t row = size - 1; row >= 0; --row) {
        for (int32_t column = 0; column < size; ++column) {
            const uint8_t* pixel = &rgba[4 * (static_cast<size_t>(row) * size + column)];
            out.insert(out.end(), {pixel[2], pixel[1], pixel[0], pixel[3]});
        }
    }
    int32_t maskStride = ((size + 31) / 32) * 4;
    for (int32_t row = size - 1; row >= 0; --row) {
        std::vector<uint8_t> mask(static_cast<size_t>(maskStride), 0);
        for (int32_t column = 0; column < size; ++column) {
            if (rgba[4 * (static_cast<size_t>(row) * size + column) + 3] == 0) {
                mask[static_cast<size_t>(column / 8)] |= static_cast<uint8_t>(0x80 >> (column % 8));
            }
        }
        out.insert(out.end(), mask.begin(), mask.end());
    }
    return out;
}

bool LoadPicture(const std::string& path, Picture* picture, std::string* error) {
    std::vector<uint8_t> file;
    if (!ReadFile(path, &file)) {
        *error = "cannot read " + path;
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
        *error = path + ": " + image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
        *error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    if (image.width != image.height || image.width == 0 || image.width > 256) {
        *error = path + ": an icon picture is square, 1 to 256 pixels";
        return false;
    }
    picture->size = static_cast<int32_t>(image.width);
    picture->data = picture->size <= LARGEST_BITMAP ? BitmapEntry(rgba, picture->size) : file;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: icopack OUTPUT.ico PICTURE.png...\n");
        return 2;
    }
    std::vector<Picture> pictures;
    for (int i = 2; i < argc; ++i) {
        Picture picture;
        std::string error;
        if (!LoadPicture(argv[i], &picture, &error)) {
            std::fprintf(stderr, "icopack: %s\n", error.c_str());
            return 1;
        }
        pictures.push_back(std::move(picture));
    }
    std::vector<uint8_t> out;
    Put16(&out, 0);
    Put16(&out, 1); // an icon, not a cursor
    Put16(&out, static_cast<uint32_t>(pictures.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(pictures.size());
    for (const Picture& picture : pictures) {
        uint8_t side = picture.size >= 256 ? 0 : static_cast<uint8_t>(picture.size);
        out.insert(out.end(), {side, side, 0, 0});
        Put16(&out, 1);
        Put16(&out, 32);
        Put32(&out, static_cast<uint32_t>(picture.data.size()));
        Put32(&out, offset);
        offset += static_cast<uint32_t>(picture.data.size());
    }
    for (const Picture& picture : pictures) {
        out.insert(out.end(), picture.data.begin(), picture.data.end());
    }
    std::ofstream file(argv[1], std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file) {
        std::fprintf(stderr, "icopack: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
