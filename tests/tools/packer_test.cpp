// packer_test.cpp: the packer's output keeps every rule of a packed image, unpacks to the plain
// image byte for byte and is as small as an optimal parse can make it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "images/images.h"
#include "tests/images/packed_stream.h"
#include "tools/packer/pack.h"

namespace {

// Packs, checks the rules, unpacks and compares; returns the packed bytes.
std::vector<uint8_t> PackChecked(const std::vector<uint8_t>& plain) {
    // The checks are EXPECTs because ASSERT cannot be used in a function that returns a value;
    // after a failure the function still returns what it has.
    std::vector<uint8_t> packed;
    EXPECT_TRUE(PackImage(plain.data(), static_cast<uint32_t>(plain.size()), &packed));
    const char* fault = PackedImageFault(packed.data(), static_cast<uint32_t>(packed.size()));
    EXPECT_EQ(fault, nullptr) << fault;
    // UnpackImage is told no output capacity, so the buffer has the full UNPACK_BUFFER_SIZE
    // whatever the plain size is.
    std::vector<uint8_t> output(UNPACK_BUFFER_SIZE);
    const uint32_t written =
        UnpackImage(packed.data(), static_cast<uint32_t>(packed.size()), output.data());
    EXPECT_EQ(written, plain.size());
    // The clamp keeps a wrong, oversized result from growing the vector past what was unpacked
    // into.
    output.resize(std::min<size_t>(written, output.size()));
    // Comparing inside EXPECT_TRUE keeps a failure from printing both byte vectors.
    EXPECT_TRUE(output == plain) << "the packed image does not unpack to the plain one";
    return packed;
}

// Literals + 7 x records of a packed image.
uint32_t PackedCost(const std::vector<uint8_t>& packed) {
    // A packed image is a 4-byte literal count, the literals, a 4-byte output length and then
    // records of 7 bytes. Taking 8 and the literals from the size leaves the record area. The
    // caller must pass a well-formed stream, as the subtraction and division check nothing.
    const uint32_t literals = packed[0] | packed[1] << 8 | packed[2] << 16 | packed[3] << 24;
    const uint32_t records = static_cast<uint32_t>(packed.size() - 8 - literals) / 7;
    return literals + 7 * records;
}

// The least cost by trying every copy of every length at every distance.
uint32_t BruteForceCost(const std::vector<uint8_t>& bytes) {
    const size_t n = bytes.size();
    // best[i] is the least cost of producing bytes i to the end, and best[n] is 0 because nothing
    // is left. Filling it from the back means that every best[i + length] is final when it is
    // read. The time grows with the square of the size times the copy length, so only inputs of a
    // few hundred bytes suit it.
    std::vector<uint32_t> best(n + 1, 0);
    for (size_t i = n; i-- > 0;) {
        // The starting choice is one literal, which costs one byte; a copy replaces it only when 7
        // plus the rest is cheaper. Nine equal bytes cost 1 + 7 = 8 with a literal and a copy of
        // 8, against 9 as literals.
        best[i] = 1 + best[i + 1];
        // A distance of at most i keeps the source inside the bytes already produced. The length
        // may exceed the distance, so a copy can run into its own output and repeat it.
        for (size_t d = 1; d <= i; ++d) {
            for (size_t length = 1; length <= MATCH_MAX_LENGTH && i + length <= n; ++length) {
                // Once one byte differs, every longer copy at this distance fails too, so the
                // search moves to the next distance.
                if (bytes[i + length - 1] != bytes[i + length - 1 - d]) {
                    break;
                }
                best[i] = std::min(best[i], 7 + best[i + length]);
            }
        }
    }
    return best[0];
}

std::vector<uint8_t> PlainImage(int32_t width, int32_t height, uint32_t seed, int colours) {
    // The standard fixes the sequence of mt19937, so a seed gives the same picture on each run.
    std::mt19937 random(seed);
    std::vector<uint8_t> pixels;
    for (int32_t k = 0; k < width * height; ++k) {
        // With colours at 0 the whole random value is used. Otherwise there are that many colours,
        // multiples of 0x10305: three give 0, 0x10305 and 0x2060A. One colour always gives 0, a
        // black picture.
        const uint32_t colour = colours == 0 ? random() : random() % colours * 0x10305u;
        pixels.insert(pixels.end(),
                      {0, static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                       static_cast<uint8_t>(colour >> 16)});
    }
    return BuildPlain(width, height, pixels);
}

struct SmallCase {
    std::string name;
    std::vector<uint8_t> bytes;
};

// GoogleTest calls this to print a parameter, so a failure shows the case's name instead of its
// bytes. It must stay in the type's own namespace to be found.
void PrintTo(const SmallCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<uint8_t> Noise(size_t n, uint32_t seed, uint32_t alphabet) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) {
        // The alphabet is the number of different byte values: 2 gives only 0 and 1, 256 allows
        // every byte.
        b = static_cast<uint8_t>(random() % alphabet);
    }
    return bytes;
}

std::vector<uint8_t> Periodic(size_t n, size_t period) {
    std::vector<uint8_t> bytes(n);
    for (size_t k = 0; k < n; ++k) {
        // Multiplying by 37 spreads the values, and as 37 is odd they stay distinct within a
        // period of up to 256. Period 9 runs 0, 37, 74 and so on to 8 x 37 = 296, stored as 40.
        bytes[k] = static_cast<uint8_t>(k % period * 37);
    }
    return bytes;
}

// Patterns that repeat with small changes, where a greedy choice of copies goes wrong.
std::vector<uint8_t> Mutated(size_t n, uint32_t seed) {
    std::vector<uint8_t> bytes = Periodic(n, 23);
    std::mt19937 random(seed);
    for (int k = 0; k < 12; ++k) {
        // At most 12 bytes change, as a position drawn twice is flipped back. The size n must not
        // be 0.
        bytes[random() % n] ^= 0x5A;
    }
    return bytes;
}

// Byte patterns as the pixels of a one-row plain image (the last pixel filled out with zeros).
std::vector<uint8_t> AsImage(std::vector<uint8_t> bytes) {
    // The size is rounded up to whole pixels: 250 bytes become 252, a width of 63. An empty input
    // stays empty and gives a width of 0.
    bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    return BuildPlain(static_cast<int32_t>(bytes.size() / 4), 1, bytes);
}

class Optimal : public testing::TestWithParam<SmallCase> {};

TEST_P(Optimal, CostsNoMoreThanTheBestOfAllParses) {
    const std::vector<uint8_t>& bytes = GetParam().bytes;
    const std::vector<uint8_t> packed = PackChecked(bytes);
    // The brute force sees the whole plain image, header included, because the packer also encodes
    // the header.
    EXPECT_EQ(PackedCost(packed), BruteForceCost(bytes));
    // The two counts add 8 bytes to the cost. A leftover byte, which the division in PackedCost
    // would drop, shows up here.
    EXPECT_EQ(packed.size(), 8 + PackedCost(packed));
}

INSTANTIATE_TEST_SUITE_P(Packer, Optimal,
                         testing::Values(SmallCase{"NoPixels", AsImage({})},
                                         SmallCase{"OnePixel", AsImage({42})},
                                         SmallCase{"TwoLetterNoise", AsImage(Noise(300, 1, 2))},
                                         SmallCase{"FourLetterNoise", AsImage(Noise(300, 2, 4))},
                                         SmallCase{"ByteNoise", AsImage(Noise(200, 3, 256))},
                                         SmallCase{"ShortPeriod", AsImage(Periodic(250, 3))},
                                         SmallCase{"PeriodNearCopyCost", AsImage(Periodic(250, 9))},
                                         SmallCase{"MutatedRepeats", AsImage(Mutated(350, 4))},
                                         SmallCase{"MutatedRepeatsAgain", AsImage(Mutated(350, 5))},
                                         SmallCase{"Pixels", PlainImage(8, 10, 6, 3)}),
                         [](const testing::TestParamInfo<SmallCase>& info) {
                             return info.param.name;
                         });

// One colour: the header and one literal byte, then copies of the longest length. Five of them
// exactly, so that copies even one byte shorter would need a sixth.
TEST(Packer, OneColourTakesLongestCopies) {
    // The pixel bytes must come to a multiple of 4, or AsImage would add zeros of another value
    // and raise the cost.
    const std::vector<uint8_t> plain =
        AsImage(std::vector<uint8_t>(1 + 5 * MATCH_MAX_LENGTH, 0x77));
    const std::vector<uint8_t> packed = PackChecked(plain);
    // Eight header literals, one literal of the colour and five records of 7 bytes make 44.
    EXPECT_EQ(PackedCost(packed), 8 + 1 + 7 * 5);
}

struct ImageCase {
    std::string name;
    std::vector<uint8_t> plain;
};

void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.name;
}

// These images are too large for BruteForceCost, so only the rules and the round trip are checked.
// The full-screen ones take 8 + 240 x 320 x 4 = 307208 bytes, which must fit in UNPACK_BUFFER_SIZE
// or PackImage refuses them.
class WorstCase : public testing::TestWithParam<ImageCase> {};

TEST_P(WorstCase, KeepsTheRulesAndRoundTrips) {
    PackChecked(GetParam().plain);
}

std::vector<uint8_t> Stripes(int32_t width, int32_t height) {
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Blocks are 7 pixels wide and 3 rows high, and each step right or down adds 29,
            // modulo 256. At x = 8, y = 4 the sum is 2, so the pixel is 0, 58, 59, 255. Equal rows
            // and shifted ones both offer long copies.
            const uint8_t value = static_cast<uint8_t>((x / 7 + y / 3) * 29);
            pixels.insert(pixels.end(), {0, value, static_cast<uint8_t>(value + 1), 0xFF});
        }
    }
    return BuildPlain(width, height, pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Packer, WorstCase,
    testing::Values(ImageCase{"Noise", PlainImage(230, 234, 7, 0)},
                    ImageCase{"FewColours", PlainImage(220, 220, 8, 4)},
                    ImageCase{"OneColourFullScreen", PlainImage(240, 320, 9, 1)},
                    ImageCase{"NoiseFullScreen", PlainImage(240, 320, 10, 0)},
                    ImageCase{"LongRepeats", Stripes(240, 80)},
                    ImageCase{"OnePixel", PlainImage(1, 1, 11, 0)},
                    ImageCase{"NoPixels", PlainImage(0, 5, 12, 0)}),
    [](const testing::TestParamInfo<ImageCase>& info) { return info.param.name; });

TEST(Packer, RefusesAnImageLargerThanTheBuffer) {
    const std::vector<uint8_t> plain(UNPACK_BUFFER_SIZE + 1, 0);
    // The vector starts with bytes in it so that the last check proves the refusal emptied it.
    std::vector<uint8_t> packed{1, 2, 3};
    EXPECT_FALSE(PackImage(plain.data(), static_cast<uint32_t>(plain.size()), &packed));
    EXPECT_TRUE(packed.empty());
}

// The rule checker itself: each stream breaks one rule and is named for it.
struct FaultCase {
    std::string name;
    std::vector<uint8_t> packed;
    // A null fault means that the stream is well formed and the checker must return null as well.
    const char* fault;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class Rules : public testing::TestWithParam<FaultCase> {};

TEST_P(Rules, NamesTheBrokenRule) {
    const FaultCase& c = GetParam();
    const char* fault = PackedImageFault(c.packed.data(), static_cast<uint32_t>(c.packed.size()));
    if (c.fault == nullptr) {
        EXPECT_EQ(fault, nullptr) << fault;
    } else {
        ASSERT_NE(fault, nullptr);
        // The text is compared, not the pointer, so the wording in the table must match the
        // checker's exactly.
        EXPECT_STREQ(fault, c.fault);
    }
}

// A 2 x 1 image: header literals, one pixel, then a copy of it.
const std::vector<uint8_t> HEADER_AND_PIXEL = {2, 0, 0, 0, 1, 0, 0, 0, 0, 10, 20, 30};

// Both vectors are taken by value, so the shared HEADER_AND_PIXEL is never changed by a case.
std::vector<uint8_t> WithTail(std::vector<uint8_t> bytes, std::vector<uint8_t> tail) {
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// A record is position, length and distance. The well-formed case has 12 literals, and {12, 4, 4}
// fills bytes 12 to 15 of 16, which is 8 + 2 x 1 x 4. The others move one number: distance 13 at
// position 12 reaches before the start, length 8 ends at 20, and a 13th literal has no place to
// go. With an output of 20 and the same copy, 16 literals would be needed. Keep the rest of a new
// case valid, so that no other rule answers for it.
INSTANTIATE_TEST_SUITE_P(
    Packer, Rules,
    testing::Values(
        FaultCase{"WellFormed", BuildStream(HEADER_AND_PIXEL, 16, {{12, 4, 4}}), nullptr},
        FaultCase{"TooShort", {1, 0, 0}, "shorter than its two counts"},
        FaultCase{"LiteralsBeyond", {9, 0, 0, 0, 1, 2, 3, 4}, "literal count beyond the image"},
        FaultCase{"OutputAboveBuffer", BuildStream({}, UNPACK_BUFFER_SIZE + 1, {}),
                  "output length above the unpack buffer"},
        FaultCase{"RecordAreaNotMultiple", BuildStream(HEADER_AND_PIXEL, 16, {{12, 4, 4}}, {0}),
                  "record area not a multiple of 7 bytes"},
        FaultCase{
            "RecordsOutOfOrder",
            BuildStream(WithTail(HEADER_AND_PIXEL, {1, 2, 3, 4}), 24, {{16, 4, 4}, {12, 4, 4}}),
            "record before the end of the previous copy"},
        FaultCase{"RecordInsideCopy", BuildStream(HEADER_AND_PIXEL, 20, {{12, 4, 4}, {14, 4, 4}}),
                  "record before the end of the previous copy"},
        FaultCase{"LengthZero",
                  BuildStream(WithTail(HEADER_AND_PIXEL, {1, 2, 3, 4}), 16, {{12, 0, 4}}),
                  "copy of length 0"},
        FaultCase{"DistanceZero", BuildStream(HEADER_AND_PIXEL, 16, {{12, 4, 0}}),
                  "copy distance outside 1..position"},
        FaultCase{"DistanceBeyondPosition", BuildStream(HEADER_AND_PIXEL, 16, {{12, 4, 13}}),
                  "copy distance outside 1..position"},
        FaultCase{"CopyPastN", BuildStream(HEADER_AND_PIXEL, 16, {{12, 8, 4}}),
                  "copy past the output length"},
        FaultCase{"UnusedLiterals", BuildStream(WithTail(HEADER_AND_PIXEL, {7}), 16, {{12, 4, 4}}),
                  "literal count differs from the bytes no copy covers"},
        FaultCase{"TooFewLiterals", BuildStream(HEADER_AND_PIXEL, 20, {{12, 4, 4}}),
                  "literal count differs from the bytes no copy covers"},
        FaultCase{"SizeDisagreesWithHeader",
                  BuildStream(WithTail(HEADER_AND_PIXEL, {0, 1, 2, 3}), 20, {{16, 4, 4}}),
                  "output length differs from 8 + width x height x 4"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

} // namespace
