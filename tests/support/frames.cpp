// frames.cpp: decoding display pixels, writing PNG files and comparing frames for the tests.
#include "tests/support/frames.h"

#include <cstdio>
#include <filesystem>
#ifdef TOVRIN_NO_LIBPNG
#include <fstream>
#else
#include <png.h>
#endif

namespace {

#ifdef TOVRIN_NO_LIBPNG
// Where libpng is missing (the Windows build), pictures are written uncompressed: a PNG whose
// image data is stored deflate blocks, which every viewer reads.
uint32_t Crc(const std::vector<uint8_t>& bytes, size_t from) {
    // The CRC-32 that PNG uses: it starts from all ones, takes the lowest bit first and is
    // inverted at the end.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            // The subtraction makes a mask from the lowest bit: all ones if it is 1, so the
            // polynomial is mixed in, and 0 if it is 0.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// PNG and the zlib checksum store numbers with the high byte first: 240 becomes 00 00 00 F0.
void PutBig32(std::vector<uint8_t>* out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out->push_back(static_cast<uint8_t>(value >> shift));
    }
}

// Writes length, type, data and checksum. The length counts the data alone, while the checksum
// covers type and data, which is why the place after the length is remembered. The type must have
// four characters; its end mark is not written.
void PutChunk(std::vector<uint8_t>* out, const char* type, const std::vector<uint8_t>& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    size_t start = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    std::vector<uint8_t> typed(out->begin() + static_cast<std::ptrdiff_t>(start), out->end());
    PutBig32(out, Crc(typed, 0));
}

bool WriteStoredPng(const std::string& path, const uint8_t* rgb, int32_t width, int32_t height) {
    // The picture as PNG packs it: each row gets a leading filter byte, so 240 pixels take 1 + 720
    // = 721 bytes and 320 rows take 230720.
    std::vector<uint8_t> raw;
    for (int32_t y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        raw.insert(raw.end(), rgb + static_cast<size_t>(y) * width * 3,
                   rgb + static_cast<size_t>(y + 1) * width * 3);
    }
    // The zlib header. The two bytes read as one number, 0x7801 = 30721, must be a multiple of 31.
    std::vector<uint8_t> zlib{0x78, 0x01};
    // A stored block carries a 16-bit length, so it holds at most 65535 bytes: 230720 bytes take
    // three full blocks and one of 34115. The test for 0 makes sure that even empty data gets one
    // closing block.
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        size_t length = raw.size() - at < 65535 ? raw.size() - at : 65535;
        // The lowest bit marks the last block; the zero bits above it say that the block is
        // stored, not compressed.
        zlib.push_back(at + length == raw.size() ? 1 : 0);
        zlib.push_back(static_cast<uint8_t>(length));
        zlib.push_back(static_cast<uint8_t>(length >> 8));
        // The length is repeated with all bits inverted, low byte first like the length itself, as
        // the format demands for a stored block.
        zlib.push_back(static_cast<uint8_t>(~length));
        zlib.push_back(static_cast<uint8_t>(~length >> 8));
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                    raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    // Adler-32 over the unpacked bytes, filter bytes included. The first sum starts at 1, and both
    // are kept below 65521, the largest prime under 65536, so each fits its half of the result.
    uint32_t a = 1;
    uint32_t b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(&zlib, b << 16 | a);
    std::vector<uint8_t> header;
    PutBig32(&header, static_cast<uint32_t>(width));
    PutBig32(&header, static_cast<uint32_t>(height));
    // 8 bits a channel, colour type 2 (red, green, blue), then the standard compression and filter
    // methods and no interlacing.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(&out, "IHDR", header);
    PutChunk(&out, "IDAT", zlib);
    PutChunk(&out, "IEND", {});
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // False as well when the file could not be opened, because the stream then stays in its failed
    // state.
    return static_cast<bool>(file);
}
#endif

// Together these give magenta for a differing pixel. Matching pixels are darkened to at most 255 /
// 4 = 63 a channel, so the marks stand out.
constexpr uint8_t DIFF_RED = 255;
constexpr uint8_t DIFF_GREEN = 0;
constexpr uint8_t DIFF_BLUE = 255;

// Fills the low bits with the top ones, so that the ends of the range are kept: 0 stays 0, 31
// becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132. The value must be below 32.
uint8_t Widen5(uint32_t value) {
    return static_cast<uint8_t>(value << 3 | value >> 2);
}
// The same for 6 bits: 63 becomes 252 | 3 = 255. The value must be below 64.
uint8_t Widen6(uint32_t value) {
    return static_cast<uint8_t>(value << 2 | value >> 4);
}

// Turns a test name or label into a single path part: "Suite.Name/0" becomes "Suite.Name_0" and
// makes no extra folder. The length stays the same, but two names that differ only in replaced
// characters become equal.
std::string SafeName(const std::string& name) {
    std::string safe = name;
    for (char& c : safe) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '-' || c == '_';
        if (!plain) {
            c = '_';
        }
    }
    return safe;
}

std::string Hex(uint32_t value) {
    // Room for the longest case: 0x, eight digits and the end mark. Short values are padded to
    // four digits, so 0x1F prints as 0x001F.
    char text[16];
    std::snprintf(text, sizeof(text), "0x%04X", value);
    return text;
}

} // namespace

// Puts the bytes together by hand, so the result does not depend on the byte order of the machine
// running the tests: 34 12 gives 0x1234.
uint16_t PixelValue(const uint8_t* pixel) {
    return static_cast<uint16_t>(pixel[0] | pixel[1] << 8);
}

Rgb DecodePixel565(const uint8_t* pixel) {
    uint32_t value = PixelValue(pixel);
    // Red is the top 5 bits, green the middle 6, blue the low 5: 0xF800 decodes to (255, 0, 0).
    return Rgb{Widen5(value >> 11 & 0x1F), Widen6(value >> 5 & 0x3F), Widen5(value & 0x1F)};
}

Rgb DecodePixel555(const uint8_t* pixel) {
    uint32_t value = PixelValue(pixel);
    // Five bits for each colour, and the top bit is ignored: 0x7C00 is full red, 0x8000 is black.
    return Rgb{Widen5(value >> 10 & 0x1F), Widen5(value >> 5 & 0x1F), Widen5(value & 0x1F)};
}

// The caller must hand over a whole frame of 2 bytes a pixel; there is no length to check against.
std::vector<uint8_t> FrameToRgb(const uint8_t* frame) {
    std::vector<uint8_t> rgb(static_cast<size_t>(FRAME_WIDTH) * FRAME_HEIGHT * 3);
    for (size_t p = 0; p < static_cast<size_t>(FRAME_WIDTH) * FRAME_HEIGHT; p++) {
        Rgb colour = DecodePixel565(frame + p * 2);
        rgb[p * 3] = colour.red;
        rgb[p * 3 + 1] = colour.green;
        rgb[p * 3 + 2] = colour.blue;
    }
    return rgb;
}

std::vector<uint8_t> RgbToFrame(const uint8_t* rgb, int32_t width, int32_t factor) {
    std::vector<uint8_t> frame(FRAME_SIZE);
    for (int32_t y = 0; y < FRAME_HEIGHT; ++y) {
        for (int32_t x = 0; x < FRAME_WIDTH; ++x) {
            // Takes one source pixel for each block of factor by factor, without averaging. The
            // width is the source's row length in pixels: with width 480 and factor 2, frame pixel
            // (3, 5) comes from pixel 10 * 480 + 6 = 4806, byte 14418.
            const uint8_t* from = &rgb[3 * (static_cast<size_t>(y * factor) * width + x * factor)];
            // Drops the low bits instead of rounding, which exactly undoes the widening above: 132
            // >> 3 is 16 again.
            const uint16_t value =
                static_cast<uint16_t>((from[0] >> 3) << 11 | (from[1] >> 2) << 5 | from[2] >> 3);
            const size_t at = 2 * (static_cast<size_t>(y) * FRAME_WIDTH + x);
            frame[at] = static_cast<uint8_t>(value & 0xFF);
            frame[at + 1] = static_cast<uint8_t>(value >> 8);
        }
    }
    return frame;
}

bool WriteRgbPng(const std::string& path, const uint8_t* rgb, int32_t width, int32_t height,
                 std::string* error) {
    // Lets each failure store its reason and return in one step. The caller may pass null if it
    // wants no reason; on success the string is left as it was.
    auto fail = [error](const std::string& reason) {
        if (error != nullptr) {
            *error = reason;
        }
        return false;
    };
    if (width <= 0 || height <= 0 || rgb == nullptr) {
        return fail("no pixels to write");
    }
    std::error_code code;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no folder part, and asking to create an empty path would report an
    // error.
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, code);
        if (code) {
            return fail("cannot make " + folder.string() + ": " + code.message());
        }
    }
#ifdef TOVRIN_NO_LIBPNG
    if (!WriteStoredPng(path, rgb, width, height)) {
        return fail("cannot write " + path);
    }
    return true;
#else
    // libpng's simplified interface needs the structure zeroed and its version set before use.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // The 0 keeps the samples as 8 bits, and the positive row step of width * 3 bytes means that
    // the first row is the top one.
    if (png_image_write_to_file(&image, path.c_str(), 0, rgb, width * 3, nullptr) == 0) {
        // The reason is copied out before the image is released.
        std::string reason = image.message;
        png_image_free(&image);
        return fail("cannot write " + path + ": " + reason);
    }
    return true;
#endif
}

bool WriteFramePng(const std::string& path, const uint8_t* frame, std::string* error) {
    std::vector<uint8_t> rgb = FrameToRgb(frame);
    return WriteRgbPng(path, rgb.data(), FRAME_WIDTH, FRAME_HEIGHT, error);
}

std::string TestOutputDirectory() {
    std::string name = "outside-any-test";
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test, as in global set-up, there is no test information, and the fallback
    // name is used.
    if (test != nullptr) {
        name = std::string(test->test_suite_name()) + "." + test->name();
    }
    std::filesystem::path folder = std::filesystem::path(TOVRIN_TEST_OUTPUT_DIR) / SafeName(name);
    std::error_code code;
    // An error is not reported from here. It comes up when a picture is written, since WriteRgbPng
    // makes the same folder again and gives the reason.
    std::filesystem::create_directories(folder, code);
    return folder.string();
}

::testing::AssertionResult FramesMatch(const uint8_t* actual, const uint8_t* expected,
                                       const std::string& label) {
    const size_t pixels = static_cast<size_t>(FRAME_WIDTH) * FRAME_HEIGHT;
    size_t differing = 0;
    size_t first = 0;
    for (size_t p = 0; p < pixels; p++) {
        if (actual[p * 2] != expected[p * 2] || actual[p * 2 + 1] != expected[p * 2 + 1]) {
            // Pixels are visited row by row, so this keeps the topmost difference and, within its
            // row, the leftmost.
            if (differing == 0) {
                first = p;
            }
            differing++;
        }
    }
    // Frames that match leave no folder and no pictures behind.
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }

    // The diff picture begins as the expected frame in full colour; the loop then marks or darkens
    // each pixel.
    std::vector<uint8_t> diff = FrameToRgb(expected);
    for (size_t p = 0; p < pixels; p++) {
        bool differs = actual[p * 2] != expected[p * 2] || actual[p * 2 + 1] != expected[p * 2 + 1];
        if (differs) {
            diff[p * 3] = DIFF_RED;
            diff[p * 3 + 1] = DIFF_GREEN;
            diff[p * 3 + 2] = DIFF_BLUE;
        } else {
            for (size_t c = 0; c < 3; c++) {
                diff[p * 3 + c] = static_cast<uint8_t>(diff[p * 3 + c] / 4);
            }
        }
    }

    std::string folder = TestOutputDirectory();
    // The label keeps several comparisons in one test apart: "startup" gives startup-actual.png,
    // and an empty label gives plain actual.png.
    std::string prefix = label.empty() ? "" : SafeName(label) + "-";
    std::string base = folder + "/" + prefix;
    std::string error;
    // Stops at the first picture that cannot be written, so the error text belongs to that one.
    bool written = WriteFramePng(base + "actual.png", actual, &error) &&
                   WriteFramePng(base + "expected.png", expected, &error) &&
                   WriteRgbPng(base + "diff.png", diff.data(), FRAME_WIDTH, FRAME_HEIGHT, &error);

    ::testing::AssertionResult result = ::testing::AssertionFailure();
    // The index is turned back into a place: with rows of 240 pixels, pixel 485 is at (5, 2).
    result << differing << " of " << pixels << " pixels differ; the first at ("
           << first % FRAME_WIDTH << ", " << first / FRAME_WIDTH << "): actual "
           << Hex(PixelValue(actual + first * 2)) << ", expected "
           << Hex(PixelValue(expected + first * 2)) << ". ";
    if (written) {
        result << "Pictures in " << folder << ": " << prefix << "actual.png, " << prefix
               << "expected.png, " << prefix << "diff.png";
    } else {
        result << "The pictures could not be written: " << error;
    }
    return result;
}

::testing::AssertionResult RgbImagesMatch(const std::vector<uint8_t>& actual, int32_t actualWidth,
                                          int32_t actualHeight,
                                          const std::vector<uint8_t>& expected,
                                          int32_t expectedWidth, int32_t expectedHeight,
                                          const std::string& label) {
    // Compares the byte counts as well as the stated sizes, so the loop below cannot read past
    // either image. Two empty images of the same size count as equal.
    const bool sameSize = actualWidth == expectedWidth && actualHeight == expectedHeight &&
                          actual.size() == static_cast<size_t>(actualWidth) * actualHeight * 3 &&
                          expected.size() == actual.size();
    size_t differing = 0;
    size_t first = 0;
    std::vector<uint8_t> diff;
    if (sameSize) {
        // A diff exists only for images of the same size, because pixels cannot be paired
        // otherwise.
        diff = expected;
        for (size_t p = 0; p < actual.size() / 3; p++) {
            bool differs = actual[p * 3] != expected[p * 3] ||
                           actual[p * 3 + 1] != expected[p * 3 + 1] ||
                           actual[p * 3 + 2] != expected[p * 3 + 2];
            if (differs) {
                if (differing == 0) {
                    first = p;
                }
                differing++;
                diff[p * 3] = DIFF_RED;
                diff[p * 3 + 1] = DIFF_GREEN;
                diff[p * 3 + 2] = DIFF_BLUE;
            } else {
                for (size_t c = 0; c < 3; c++) {
                    diff[p * 3 + c] = static_cast<uint8_t>(diff[p * 3 + c] / 4);
                }
            }
        }
        if (differing == 0) {
            return ::testing::AssertionSuccess();
        }
    }

    std::string folder = TestOutputDirectory();
    std::string prefix = label.empty() ? "" : SafeName(label) + "-";
    std::string base = folder + "/" + prefix;
    std::string error;
    // Both images are written even when their sizes differ, as they are then the best evidence;
    // the diff is skipped in that case without counting as a failure.
    bool written =
        WriteRgbPng(base + "actual.png", actual.data(), actualWidth, actualHeight, &error) &&
        WriteRgbPng(base + "expected.png", expected.data(), expectedWidth, expectedHeight,
                    &error) &&
        (!sameSize ||
         WriteRgbPng(base + "diff.png", diff.data(), expectedWidth, expectedHeight, &error));

    ::testing::AssertionResult result = ::testing::AssertionFailure();
    if (!sameSize) {
        result << "the image is " << actualWidth << " x " << actualHeight << ", expected "
               << expectedWidth << " x " << expectedHeight << ". ";
    } else {
        // Reached only with at least one differing pixel, so first points at a real one.
        const uint8_t* got = &actual[first * 3];
        const uint8_t* want = &expected[first * 3];
        // The channels are turned into int because a stream would print uint8_t values as
        // characters.
        result << differing << " of " << actual.size() / 3 << " pixels differ; the first at ("
               << first % static_cast<size_t>(expectedWidth) << ", "
               << first / static_cast<size_t>(expectedWidth) << "): actual " << int(got[0]) << ","
               << int(got[1]) << "," << int(got[2]) << ", expected " << int(want[0]) << ","
               << int(want[1]) << "," << int(want[2]) << ". ";
    }
    if (written) {
        // Names the diff only if one was made.
        result << "Pictures in " << folder << ": " << prefix << "actual.png, " << prefix
               << "expected.png" << (sameSize ? ", " + prefix + "diff.png" : "");
    } else {
        result << "The pictures could not be written: " << error;
    }
    return result;
}
