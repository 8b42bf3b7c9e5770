// loaders_test.cpp: binding plain images in place and packed ones in the shared buffer, and what
// a missing or damaged image becomes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "images/images.h"
#include "tests/images/packed_stream.h"

namespace {

// A 2 x 3 image whose pixel k has blue k, green 2k, red 3k.
std::vector<uint8_t> PixelsOf(int32_t width, int32_t height, uint8_t salt) {
    std::vector<uint8_t> pixels;
    for (int32_t k = 0; k < width * height; ++k) {
        const uint8_t v = static_cast<uint8_t>(k + salt);
        pixels.insert(pixels.end(),
                      {0, v, static_cast<uint8_t>(2 * v), static_cast<uint8_t>(3 * v)});
    }
    return pixels;
}

const std::vector<uint8_t> PLAIN = BuildPlain(2, 3, PixelsOf(2, 3, 1));
// The same image one byte into a block, so its header lies on no 4-byte boundary.
const std::vector<uint8_t> UNALIGNED_BLOCK = [] {
    std::vector<uint8_t> block{0xEE};
    block.insert(block.end(), PLAIN.begin(), PLAIN.end());
    return block;
}();
const std::vector<uint8_t> PLAIN_SHORT = BuildPlain(2, 3, PixelsOf(2, 2, 1));
const std::vector<uint8_t> PLAIN_NEGATIVE = BuildPlain(-2, -3, PixelsOf(2, 3, 1));
const std::vector<uint8_t> PLAIN_HEADER_ONLY = {2, 0, 0};
const std::vector<uint8_t> PLAIN_HUGE = BuildPlain(0x7FFFFFFF, 0x7FFFFFFF, PixelsOf(2, 3, 1));

// Packed: the header and the first pixel as literals, the rest copies of that pixel.
std::vector<uint8_t> PackedOneColour(int32_t width, int32_t height, uint8_t blue) {
    const uint32_t n = 8 + static_cast<uint32_t>(width * height) * 4;
    std::vector<uint8_t> literals = BuildPlain(width, height, {0, blue, 20, 30});
    return BuildStream(literals, n, {{12, n - 12, 4}});
}
const std::vector<uint8_t> PACKED_A = PackedOneColour(4, 5, 10);
const std::vector<uint8_t> PACKED_B = PackedOneColour(3, 2, 99);
// A copy reaching before offset 0.
const std::vector<uint8_t> PACKED_DAMAGED =
    BuildStream(BuildPlain(4, 5, {0, 1, 2, 3}), 88, {{12, 76, 13}});
// Stops short of N for want of literals.
const std::vector<uint8_t> PACKED_SHORT = BuildStream(BuildPlain(4, 5, {0, 1, 2, 3}), 88, {});
// Every pixel its header asks for is written, but the stream stops short of its N.
const std::vector<uint8_t> PACKED_STOPS_AFTER_PIXELS =
    BuildStream(BuildPlain(4, 5, {0, 1, 2, 3}), 100, {{12, 76, 4}});
// Unpacks completely, but its header asks for more pixels than the output holds.
const std::vector<uint8_t> PACKED_OVERSIZED =
    BuildStream(BuildPlain(100, 100, {0, 1, 2, 3}), 88, {{12, 76, 4}});

uint8_t STRING_DATA[] = {'x'};

const ResourceEntry ENTRIES[] = {
    {RESOURCE_IMAGE, 10, PLAIN.data(), static_cast<uint32_t>(PLAIN.size())},
    {RESOURCE_IMAGE, 11, UNALIGNED_BLOCK.data() + 1, static_cast<uint32_t>(PLAIN.size())},
    {RESOURCE_IMAGE, 12, PLAIN_SHORT.data(), static_cast<uint32_t>(PLAIN_SHORT.size())},
    {RESOURCE_IMAGE, 13, PLAIN_NEGATIVE.data(), static_cast<uint32_t>(PLAIN_NEGATIVE.size())},
    {RESOURCE_IMAGE, 14, PLAIN_HEADER_ONLY.data(), static_cast<uint32_t>(PLAIN_HEADER_ONLY.size())},
    {RESOURCE_IMAGE, 15, PLAIN_HUGE.data(), static_cast<uint32_t>(PLAIN_HUGE.size())},
    {RESOURCE_IMAGE, 20, PACKED_A.data(), static_cast<uint32_t>(PACKED_A.size())},
    {RESOURCE_IMAGE, 21, PACKED_B.data(), static_cast<uint32_t>(PACKED_B.size())},
    {RESOURCE_IMAGE, 22, PACKED_DAMAGED.data(), static_cast<uint32_t>(PACKED_DAMAGED.size())},
    {RESOURCE_IMAGE, 23, PACKED_SHORT.data(), static_cast<uint32_t>(PACKED_SHORT.size())},
    {RESOURCE_IMAGE, 24, PACKED_OVERSIZED.data(), static_cast<uint32_t>(PACKED_OVERSIZED.size())},
    {RESOURCE_IMAGE, 25, PACKED_STOPS_AFTER_PIXELS.data(),
     static_cast<uint32_t>(PACKED_STOPS_AFTER_PIXELS.size())},
    // Not an image: the loaders must not find it under its id.
    {RESOURCE_STRING, 30, STRING_DATA, 1},
};
const ModuleRecord MODULE = {ENTRIES, sizeof ENTRIES / sizeof ENTRIES[0]};

TEST(LoadSprite, BindsAPlainImageInPlace) {
    for (const uint16_t id : {10, 11}) {
        Sprite sprite{};
        EXPECT_EQ(LoadSprite(&MODULE, id, &sprite), 1);
        EXPECT_EQ(sprite.width, 2) << id;
        EXPECT_EQ(sprite.height, 3) << id;
        EXPECT_EQ(sprite.pixels, ENTRIES[id - 10].data + 8) << id;
    }
}

struct EmptyCase {
    std::string name;
    uint16_t id;
    bool packed;
};

void PrintTo(const EmptyCase& c, std::ostream* os) {
    *os << c.name;
}

class DrawsNothing : public testing::TestWithParam<EmptyCase> {};

// A missing or damaged image becomes a 0 x 0 sprite with a pointer that is still safe to hold.
TEST_P(DrawsNothing, GivesAnEmptySprite) {
    const EmptyCase& c = GetParam();
    Sprite sprite{7, 7, nullptr};
    const int32_t result =
        c.packed ? LoadPackedSprite(&MODULE, c.id, &sprite) : LoadSprite(&MODULE, c.id, &sprite);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(sprite.width, 0);
    EXPECT_EQ(sprite.height, 0);
    EXPECT_NE(sprite.pixels, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Loaders, DrawsNothing,
    testing::Values(
        EmptyCase{"PlainMissing", 99, false}, EmptyCase{"PlainNotAnImage", 30, false},
        EmptyCase{"PlainPixelsBeyondResource", 12, false},
        EmptyCase{"PlainNegativeSize", 13, false}, EmptyCase{"PlainShorterThanHeader", 14, false},
        EmptyCase{"PlainSizeOverflows", 15, false}, EmptyCase{"PackedMissing", 99, true},
        EmptyCase{"PackedCopyBeforeStart", 22, true}, EmptyCase{"PackedShortOfLiterals", 23, true},
        EmptyCase{"PackedHeaderBeyondOutput", 24, true}, EmptyCase{"PackedShortOfN", 25, true}),
    [](const testing::TestParamInfo<EmptyCase>& info) { return info.param.name; });

TEST(LoadPackedSprite, UnpacksIntoTheSharedBuffer) {
    Sprite sprite{};
    EXPECT_EQ(LoadPackedSprite(&MODULE, 20, &sprite), 1);
    EXPECT_EQ(sprite.width, 4);
    EXPECT_EQ(sprite.height, 5);
    EXPECT_EQ(sprite.pixels, unpackBuffer + 8);
    for (int32_t k = 0; k < 20; ++k) {
        EXPECT_EQ(sprite.pixels[4 * k + 1], 10) << k;
    }
}

// A packed sprite is valid only until the next unpack: the first one then shows the second
// image's pixels under its own, older size.
TEST(LoadPackedSprite, AnEarlierSpriteSeesTheNextImage) {
    Sprite first{};
    Sprite second{};
    LoadPackedSprite(&MODULE, 20, &first);
    LoadPackedSprite(&MODULE, 21, &second);
    EXPECT_EQ(first.width, 4);
    EXPECT_EQ(first.height, 5);
    EXPECT_EQ(second.width, 3);
    EXPECT_EQ(second.height, 2);
    EXPECT_EQ(first.pixels, second.pixels);
    EXPECT_EQ(first.pixels[1], 99);
}

struct KeyCase {
    uint8_t pixel[4];
    bool transparent;
};

TEST(TransparentKey, OnlyPureWhiteWhateverItsFirstByte) {
    const KeyCase cases[] = {
        {{0x00, 0xFF, 0xFF, 0xFF}, true},  {{0x7F, 0xFF, 0xFF, 0xFF}, true},
        {{0x00, 0xFE, 0xFF, 0xFF}, false}, {{0x00, 0xFF, 0xFE, 0xFF}, false},
        {{0x00, 0xFF, 0xFF, 0xFE}, false}, {{0xFF, 0x00, 0x00, 0x00}, false},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(IsTransparent(c.pixel), c.transparent)
            << int(c.pixel[0]) << " " << int(c.pixel[1]) << " " << int(c.pixel[2]) << " "
            << int(c.pixel[3]);
    }
}

} // namespace
