// icopack_test.cpp: the icon packer: small pictures become 32-bit bitmaps with their colours,
// alpha and transparency mask where Windows reads them, large ones stay the PNG file they were,
// the directory points at each; pictures it cannot use end it with an error.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The low byte comes first, so the bytes 32, 0 read as 32. The range is not checked here: `at + 1`
// must lie inside the vector, so the directory's size is asserted before its entries are read.
uint32_t Read16(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8);
}

// The high half is already unsigned when it is shifted, so a top byte of 0x80 or more cannot
// overflow a signed int.
uint32_t Read32(const std::vector<uint8_t>& bytes, size_t at) {
    return Read16(bytes, at) | Read16(bytes, at + 2) << 16;
}

std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

// A picture's pixel: a pattern that differs in every channel and has some transparent pixels.
void PixelOf(int32_t x, int32_t y, uint8_t* rgba) {
    // The same function fills the written picture and gives the expected values later, so both
    // sides follow a change made here. The casts keep the low eight bits: at x = 20 red is 261,
    // stored as 5.
    rgba[0] = static_cast<uint8_t>(x * 13 + 1);
    rgba[1] = static_cast<uint8_t>(y * 7 + 2);
    rgba[2] = static_cast<uint8_t>((x ^ y) * 5 + 3);
    // In the 16 and 48 pixel pictures alpha is 0 exactly where x + y is a multiple of 5, because
    // the largest other value, 128 + 47 = 175, does not wrap.
    rgba[3] = (x + y) % 5 == 0 ? 0 : static_cast<uint8_t>(128 + x);
}

void WritePicture(const fs::path& path, int32_t width, int32_t height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            PixelOf(x, y, &rgba[4 * (static_cast<size_t>(y) * width + x)]);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 makes libpng take rows of width x 4 bytes, top row first. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr), 0);
}

class IcoPackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name in the path keeps the tests of this fixture out of each other's folder.
        folder =
            fs::temp_directory_path() /
            ("tovrin-icopack-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    int Pack(const std::vector<std::string>& pictures) {
        // The output path goes first, then the pictures in the order given. The quotes keep a path
        // with spaces in one argument.
        std::string command =
            std::string(ICOPACK_PATH) + " '" + (folder / "out.ico").string() + "'";
        for (const std::string& picture : pictures) {
            command += " '" + (folder / picture).string() + "'";
        }
        command += " 2>/dev/null";
        // This is the raw status from the shell, not the exit code, so callers may only compare it
        // with 0.
        return std::system(command.c_str());
    }

    fs::path folder;
};

TEST_F(IcoPackTest, SmallPicturesBecomeBitmapsAndLargeOnesStayPng) {
    WritePicture(folder / "16.png", 16, 16);
    WritePicture(folder / "48.png", 48, 48);
    WritePicture(folder / "256.png", 256, 256);
    ASSERT_EQ(Pack({"16.png", "48.png", "256.png"}), 0);
    std::vector<uint8_t> ico = ReadAll(folder / "out.ico");
    // The header takes 6 bytes and each of the three directory entries 16, so at least 54 bytes
    // must exist before the reads below.
    ASSERT_GE(ico.size(), 6u + 3 * 16);
    EXPECT_EQ(Read16(ico, 0), 0u);
    EXPECT_EQ(Read16(ico, 2), 1u); // an icon
    ASSERT_EQ(Read16(ico, 4), 3u);

    struct Entry {
        int32_t size;
        bool bitmap;
    };
    // The order matches the arguments given to Pack, because entry i of the directory is compared
    // with element i here.
    const Entry entries[] = {{16, true}, {48, true}, {256, false}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("entry of " + std::to_string(entries[i].size));
        const size_t at = 6 + 16 * i;
        const int32_t size = entries[i].size;
        EXPECT_EQ(ico[at], size == 256 ? 0 : size); // 0 stands for 256
        EXPECT_EQ(ico[at + 1], size == 256 ? 0 : size);
        EXPECT_EQ(Read16(ico, at + 6), 32u);
        const uint32_t length = Read32(ico, at + 8);
        const uint32_t offset = Read32(ico, at + 12);
        // Widening before the addition keeps a huge offset and length from wrapping round in 32
        // bits and passing.
        ASSERT_LE(static_cast<size_t>(offset) + length, ico.size());
        std::vector<uint8_t> data(ico.begin() + offset, ico.begin() + offset + length);
        if (!entries[i].bitmap) {
            EXPECT_EQ(data, ReadAll(folder / "256.png"));
            continue;
        }
        ASSERT_EQ(Read32(data, 0), 40u);
        EXPECT_EQ(Read32(data, 4), static_cast<uint32_t>(size));
        EXPECT_EQ(Read32(data, 8), static_cast<uint32_t>(size * 2)); // colours and mask
        EXPECT_EQ(Read16(data, 14), 32u);
        // Mask rows are one bit per pixel, padded to a multiple of 4 bytes: 16 pixels take 4
        // bytes, 48 pixels take 8.
        const size_t maskStride = static_cast<size_t>((size + 31) / 32 * 4);
        ASSERT_EQ(data.size(), 40 + static_cast<size_t>(size) * size * 4 + maskStride * size);
        int32_t wrong = 0;
        for (int32_t y = 0; y < size; ++y) {
            const size_t row = static_cast<size_t>(size - 1 - y); // stored bottom row first
            for (int32_t x = 0; x < size; ++x) {
                uint8_t rgba[4];
                PixelOf(x, y, rgba);
                const uint8_t* bgra = &data[40 + 4 * (row * size + x)];
                const uint8_t mask =
                    data[40 + static_cast<size_t>(size) * size * 4 + row * maskStride + x / 8];
                // The leftmost pixel is the highest bit: x = 10 is byte 1 of the row, bit 0x20.
                const bool transparent = (mask & (0x80 >> (x % 8))) != 0;
                if (bgra[0] != rgba[2] || bgra[1] != rgba[1] || bgra[2] != rgba[0] ||
                    bgra[3] != rgba[3] || transparent != (rgba[3] == 0)) {
                    // Mismatches are counted so that a broken bitmap gives one failure instead of
                    // thousands.
                    wrong++;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(IcoPackTest, PicturesItCannotUseEndItWithAnError) {
    WritePicture(folder / "wide.png", 32, 16);
    WritePicture(folder / "huge.png", 512, 512);
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // Pack runs.
    std::ofstream(folder / "broken.png") << "not a picture";
    // Each picture is packed alone, so one refusal cannot hide that another was accepted. The last
    // name is never written.
    for (const char* picture : {"wide.png", "huge.png", "broken.png", "missing.png"}) {
        SCOPED_TRACE(picture);
        EXPECT_NE(Pack({picture}), 0);
    }
}

} // namespace
