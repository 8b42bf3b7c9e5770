// frames_test.cpp: the picture helpers decode, write and compare exactly what they say.
#include "tests/support/frames.h"

#include <algorithm>
#include <filesystem>
#include <png.h>

namespace {

// Runs the pixel decoders, the PNG writers and the exact comparisons on small tables and generated
// pictures, then checks both what they return and what they leave on disk. PatternFrame supplies a
// frame with no two neighbouring pixels alike, and ReadPng loads written files through libpng's
// simplified API, so a round trip does not rest on the writers alone. The comparison tests empty
// TestOutputDirectory() before they compare, so that pictures of an earlier run cannot be taken
// for new ones.
struct DecodeCase {
    uint8_t low;
    uint8_t high;
    // Both results come from the same two bytes. 0x7C00 as 5-6-5 has red 15 and green 32, widened
    // to 15 << 3 | 15 >> 2 = 123 and 32 << 2 | 32 >> 4 = 130; as 5-5-5 the same bits are red 31,
    // which widens to 255.
    Rgb as565;
    Rgb as555;
};

TEST(PixelDecoding, ChannelsAreWidenedToFullRange) {
    const DecodeCase cases[] = {
        {0xFF, 0xFF, {255, 255, 255}, {255, 255, 255}},
        {0x00, 0x00, {0, 0, 0}, {0, 0, 0}},
        {0x00, 0xF8, {255, 0, 0}, {247, 0, 0}}, // 0xF800: bit 15 means nothing in 5-5-5
        {0xE0, 0x07, {0, 255, 0}, {8, 255, 0}}, // 0x07E0
        {0x1F, 0x00, {0, 0, 255}, {0, 0, 255}},
        {0x00, 0x7C, {123, 130, 0}, {255, 0, 0}},   // 0x7C00
        {0x10, 0x84, {132, 130, 132}, {8, 0, 132}}, // 0x8410
    };
    for (const DecodeCase& c : cases) {
        const uint8_t pixel[2] = {c.low, c.high};
        // A failed row is named by its hexadecimal value, since the expectations below are the
        // same for every row.
        SCOPED_TRACE(testing::Message() << "pixel " << std::hex << PixelValue(pixel));
        EXPECT_EQ(PixelValue(pixel), c.low | c.high << 8);
        EXPECT_EQ(DecodePixel565(pixel), c.as565);
        EXPECT_EQ(DecodePixel555(pixel), c.as555);
    }
}

// Width and height are set only on success and a failed read gives an empty vector, so callers
// start both at 0 and check sizes before they index.
std::vector<uint8_t> ReadPng(const std::string& path, int32_t* width, int32_t* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return {};
    }
    // The first call fills in the file's own format. Asking for RGB has to come before
    // PNG_IMAGE_SIZE, which takes the bytes a pixel from this field: 240 x 320 x 3 = 230400 for a
    // frame.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        return {};
    }
    *width = static_cast<int32_t>(image.width);
    *height = static_cast<int32_t>(image.height);
    return rgb;
}

// A frame whose every pixel differs from its neighbours, so a swapped or shifted row shows.
std::vector<uint8_t> PatternFrame() {
    std::vector<uint8_t> frame(FRAME_SIZE);
    // The product is cut to 16 bits: pixel 1 is 7919 (0x1EEF), stored as EF 1E. Pixels side by
    // side differ by 7919 and pixels one above the other by 240 * 7919 modulo 65536 = 16, so
    // neither direction repeats.
    for (uint32_t p = 0; p < FRAME_SIZE / 2; p++) {
        uint16_t value = static_cast<uint16_t>(p * 7919u);
        frame[p * 2] = static_cast<uint8_t>(value);
        frame[p * 2 + 1] = static_cast<uint8_t>(value >> 8);
    }
    return frame;
}

TEST(PngWriting, FrameReadsBackPixelForPixel) {
    std::vector<uint8_t> frame = PatternFrame();
    std::string path = TestOutputDirectory() + "/pattern.png";
    std::string error;
    ASSERT_TRUE(WriteFramePng(path, frame.data(), &error)) << error;

    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb = ReadPng(path, &width, &height);
    // Asserted, not just expected: after a failed read the indexing of the last pixel below would
    // run outside an empty vector.
    ASSERT_EQ(width, FRAME_WIDTH);
    ASSERT_EQ(height, FRAME_HEIGHT);
    EXPECT_EQ(rgb, FrameToRgb(frame.data()));
    // Top-left and bottom-right keep their places.
    Rgb last = DecodePixel565(frame.data() + FRAME_SIZE - 2);
    // The expected colour comes straight from the frame's last two bytes and not through
    // FrameToRgb, so rows reversed alike in the writer and in FrameToRgb would still show. The
    // extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ((Rgb{rgb[rgb.size() - 3], rgb[rgb.size() - 2], rgb[rgb.size() - 1]}), last);
}

// A screenshot at scale 3, with a stray pixel inside one square that is not its top-left one.
TEST(ScreenshotReading, AScaledShotComesBackAsTheFrame) {
    constexpr int32_t FACTOR = 3;
    const std::vector<uint8_t> frame = PatternFrame();
    const std::vector<uint8_t> rgb = FrameToRgb(frame.data());
    const int32_t width = FRAME_WIDTH * FACTOR;
    std::vector<uint8_t> shot(static_cast<size_t>(width) * FRAME_HEIGHT * FACTOR * 3);
    for (int32_t y = 0; y < FRAME_HEIGHT * FACTOR; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Integer division sends each square of 3 x 3 screenshot pixels to one device pixel: x
            // = 5, y = 4 gives device pixel (1, 1), at byte 3 * (240 + 1) = 723.
            const size_t from = 3 * (static_cast<size_t>(y / FACTOR) * FRAME_WIDTH + x / FACTOR);
            std::copy_n(&rgb[from], 3, &shot[3 * (static_cast<size_t>(y) * width + x)]);
        }
    }
    // Red of column 2, row 1, inside the square of device pixel (0, 0). A reader that averaged the
    // square or sampled its middle row and right column would pick it up.
    shot[3 * (static_cast<size_t>(1) * width + 2)] ^= 0xFF;
    EXPECT_EQ(RgbToFrame(shot.data(), width, FACTOR), frame);
}

TEST(PngWriting, ReportsAPathThatCannotBeWritten) {
    // A plain file stands where the picture's folder would have to be, so making the folder fails.
    std::string blocker = TestOutputDirectory() + "/not-a-folder";
    {
        std::FILE* file = std::fopen(blocker.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    const uint8_t rgb[3] = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(WriteRgbPng(blocker + "/picture.png", rgb, 1, 1, &error));
    EXPECT_NE(error.find("not-a-folder"), std::string::npos) << error;
    // This path lies in an existing folder, so the zero width alone has to cause the failure.
    EXPECT_FALSE(WriteRgbPng(blocker + ".png", rgb, 0, 1, &error));
}

TEST(FrameComparison, EqualFramesMatchAndLeaveNoPictures) {
    std::vector<uint8_t> frame = PatternFrame();
    // The folder goes first, or an actual.png from an earlier run would fail the check below.
    std::filesystem::remove_all(TestOutputDirectory());
    EXPECT_TRUE(FramesMatch(frame.data(), frame.data()));
    EXPECT_FALSE(std::filesystem::exists(TestOutputDirectory() + "/actual.png"));
}

TEST(FrameComparison, DifferenceIsReportedAndPictured) {
    std::vector<uint8_t> expected = PatternFrame();
    std::vector<uint8_t> actual = expected;
    // Only the high byte of pixel (3, 5) and the low byte of pixel (239, 319) differ.
    actual[(5 * FRAME_WIDTH + 3) * 2 + 1] ^= 0x80;
    // One lowest blue bit in the very last pixel: the smallest possible difference, at the place a
    // loop that stops early would miss.
    actual[FRAME_SIZE - 2] ^= 0x01;
    std::string folder = TestOutputDirectory();
    // The name is kept and the folder removed, so FramesMatch has to make it again for its
    // pictures.
    std::filesystem::remove_all(folder);

    ::testing::AssertionResult result = FramesMatch(actual.data(), expected.data(), "step 2");
    ASSERT_FALSE(result);
    std::string message = result.message();
    EXPECT_NE(message.find("2 of 76800 pixels differ"), std::string::npos) << message;
    EXPECT_NE(message.find("(3, 5)"), std::string::npos) << message;
    EXPECT_NE(message.find(folder), std::string::npos) << message;

    int32_t width = 0;
    int32_t height = 0;
    // The space in the label "step 2" becomes '_' in the file names.
    EXPECT_EQ(ReadPng(folder + "/step_2-actual.png", &width, &height), FrameToRgb(actual.data()));
    EXPECT_EQ(ReadPng(folder + "/step_2-expected.png", &width, &height),
              FrameToRgb(expected.data()));
    std::vector<uint8_t> diff = ReadPng(folder + "/step_2-diff.png", &width, &height);
    ASSERT_EQ(diff.size(), static_cast<size_t>(FRAME_WIDTH) * FRAME_HEIGHT * 3);
    const Rgb highlight{255, 0, 255};
    size_t highlighted = 0;
    // Magenta is counted over the whole picture, so a highlight on a pixel that does not differ
    // fails the test too.
    for (size_t p = 0; p < diff.size() / 3; p++) {
        if ((Rgb{diff[p * 3], diff[p * 3 + 1], diff[p * 3 + 2]}) == highlight) {
            highlighted++;
        }
    }
    // The pattern itself may hold highlight-coloured pixels only where they differ: dimmed
    // pixels never reach full intensity.
    EXPECT_EQ(highlighted, 2u);
    size_t marked = (5 * FRAME_WIDTH + 3) * 3;
    EXPECT_EQ((Rgb{diff[marked], diff[marked + 1], diff[marked + 2]}), highlight);
}

TEST(ImageComparison, SizesAndPixelsOfAnyImageAreCompared) {
    constexpr int32_t WIDTH = 7;
    constexpr int32_t HEIGHT = 3;
    std::vector<uint8_t> expected(WIDTH * HEIGHT * 3);
    // 37 is odd and there are only 63 bytes, so no two of them are equal after the cut to 8 bits.
    for (size_t i = 0; i < expected.size(); i++) {
        expected[i] = static_cast<uint8_t>(i * 37);
    }
    std::vector<uint8_t> onePixel = expected;
    onePixel[(2 * WIDTH + 6) * 3 + 1] ^= 1; // only green of (6, 2)
    std::vector<uint8_t> narrower(6 * HEIGHT * 3);
    struct Case {
        const char* label;
        // Points at the vectors above, which outlive the table; the "same" case compares
        // `expected` with itself.
        const std::vector<uint8_t>* actual;
        int32_t width;
        const char* says; // empty: they match
    };
    const Case cases[] = {
        {"same", &expected, WIDTH, ""},
        {"one pixel", &onePixel, WIDTH, "1 of 21 pixels differ; the first at (6, 2)"},
        {"narrower", &narrower, 6, "the image is 6 x 3, expected 7 x 3"},
    };
    std::string folder = TestOutputDirectory();
    std::filesystem::remove_all(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ::testing::AssertionResult result =
            RgbImagesMatch(*c.actual, c.width, HEIGHT, expected, WIDTH, HEIGHT, c.label);
        if (std::string(c.says).empty()) {
            EXPECT_TRUE(result);
            EXPECT_FALSE(std::filesystem::exists(folder + "/same-actual.png"));
            continue;
        }
        ASSERT_FALSE(result);
        EXPECT_NE(std::string(result.message()).find(c.says), std::string::npos)
            << result.message();
        int32_t width = 0;
        int32_t height = 0;
        std::string base = folder + "/" + (c.width == WIDTH ? "one_pixel" : "narrower");
        EXPECT_EQ(ReadPng(base + "-actual.png", &width, &height), *c.actual);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(ReadPng(base + "-expected.png", &width, &height), expected);
        // Images of different widths have no pixel-to-pixel match to draw, so they leave only the
        // actual and expected pictures.
        EXPECT_EQ(std::filesystem::exists(base + "-diff.png"), c.width == WIDTH);
    }
}

} // namespace
