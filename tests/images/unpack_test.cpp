// unpack_test.cpp: the packed-image decoder on well-formed streams and on every kind of damage.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "images/images.h"
#include "tests/images/packed_stream.h"
#include "tests/images/reference_unpack.h"

namespace {

constexpr uint8_t UNTOUCHED = 0xA5;

struct Decoded {
    uint32_t written;
    std::vector<uint8_t> output; // the whole destination, UNTOUCHED where nothing was written
};

// Decodes from a heap block of exactly the stream's size, so that a read past its end is caught
// by the sanitizer build.
Decoded Decode(const std::vector<uint8_t>& stream) {
    std::unique_ptr<uint8_t[]> source(new uint8_t[stream.size() + (stream.empty() ? 1 : 0)]);
    std::copy(stream.begin(), stream.end(), source.get());
    Decoded result{0, std::vector<uint8_t>(UNPACK_BUFFER_SIZE, UNTOUCHED)};
    result.written =
        UnpackImage(source.get(), static_cast<uint32_t>(stream.size()), result.output.data());
    return result;
}

std::vector<uint8_t> Count(uint32_t from, uint32_t count) {
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), static_cast<uint8_t>(from));
    return bytes;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

std::vector<uint8_t> Repeat(const std::vector<uint8_t>& part, int times) {
    std::vector<uint8_t> out;
    for (int k = 0; k < times; ++k) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

struct DecodeCase {
    std::string name;
    std::vector<uint8_t> stream;
    std::vector<uint8_t> expected; // the bytes written, all of them
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class WellFormed : public testing::TestWithParam<DecodeCase> {};

TEST_P(WellFormed, WritesExactlyTheExpectedBytes) {
    const DecodeCase& c = GetParam();
    const Decoded decoded = Decode(c.stream);
    ASSERT_EQ(decoded.written, c.expected.size());
    EXPECT_EQ(
        std::vector<uint8_t>(decoded.output.begin(), decoded.output.begin() + decoded.written),
        c.expected);
    EXPECT_EQ(decoded.output[decoded.written], UNTOUCHED);
}

INSTANTIATE_TEST_SUITE_P(
    Decoder, WellFormed,
    testing::Values(
        DecodeCase{"LiteralsOnly", BuildStream(Count(1, 16), 16, {}), Count(1, 16)},
        // Up to 5 bytes of record area hold no record: the output is the literals.
        DecodeCase{"FiveByteRecordAreaMeansLiterals",
                   BuildStream(Count(1, 16), 16, {}, {0, 0, 0, 4, 16}), Count(1, 16)},
        // Six bytes would be a record read one byte past the resource: not read either.
        DecodeCase{"SixByteRecordAreaIsNotRead",
                   BuildStream(Count(1, 16), 16, {}, {0, 0, 0, 4, 16, 0}), Count(1, 16)},
        DecodeCase{"DistanceFourLengthTwelveAtHundred",
                   BuildStream(Count(0, 100), 112, {{100, 12, 4}}),
                   Join({Count(0, 100), Repeat(Count(96, 4), 3)})},
        DecodeCase{"NonOverlappingCopy", BuildStream(Count(10, 20), 28, {{20, 8, 20}}),
                   Join({Count(10, 20), Count(10, 8)})},
        // The second record starts where the first copy ends and is taken with no literal.
        DecodeCase{"BackToBackCopies", BuildStream(Count(1, 8), 24, {{8, 8, 8}, {16, 8, 4}}),
                   Join({Count(1, 8), Count(1, 8), Count(5, 4), Count(5, 4)})},
        // A copy reaching N ends the decoding; the record behind it is never looked at.
        DecodeCase{"EndsRightAfterCopyReachingN",
                   BuildStream(Count(1, 4), 12, {{4, 8, 4}, {0, 0, 0}}),
                   Join({Count(1, 4), Count(1, 4), Count(1, 4)})},
        DecodeCase{"LiteralsAfterLastCopy",
                   BuildStream(Join({Count(1, 4), Count(200, 3)}), 15, {{4, 8, 1}}),
                   Join({Count(1, 4), std::vector<uint8_t>(8, 4), Count(200, 3)})},
        DecodeCase{"LiteralsBetweenCopies",
                   BuildStream(Join({Count(1, 2), Count(50, 2)}), 10, {{2, 2, 2}, {6, 4, 3}}),
                   {1, 2, 1, 2, 50, 51, 2, 50, 51, 2}},
        DecodeCase{"LengthOfTheFullTenBits", BuildStream({7}, 1024, {{1, 1023, 1}}),
                   std::vector<uint8_t>(1024, 7)},
        DecodeCase{"EmptyOutput", BuildStream({}, 0, {}), {}}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

struct DamagedCase {
    std::string name;
    std::vector<uint8_t> stream;
    uint32_t written;              // where the decoder stops
    std::vector<uint8_t> expected; // the bytes written before it stopped
};

void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.name;
}

class Damaged : public testing::TestWithParam<DamagedCase> {};

// Stops at the first fault: what it wrote is right, nothing past it is touched.
TEST_P(Damaged, StopsAtTheFault) {
    const DamagedCase& c = GetParam();
    const Decoded decoded = Decode(c.stream);
    ASSERT_EQ(decoded.written, c.written);
    EXPECT_EQ(
        std::vector<uint8_t>(decoded.output.begin(), decoded.output.begin() + decoded.written),
        c.expected);
    EXPECT_EQ(decoded.output[decoded.written], UNTOUCHED);
}

std::vector<uint8_t> Truncate(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Decoder, Damaged,
    testing::Values(
        DamagedCase{"EmptySource", {}, 0, {}},
        DamagedCase{"NoRoomForN", {0, 0, 0, 0, 16, 0, 0}, 0, {}},
        // L claims more literals than the source holds, so N lies outside it.
        DamagedCase{
            "LiteralCountBeyondSource", Truncate(BuildStream(Count(1, 40), 40, {}), 30), 0, {}},
        DamagedCase{
            "LiteralCountWrapsAround", Join({{0xFC, 0xFF, 0xFF, 0xFF}, Count(1, 12)}), 0, {}},
        DamagedCase{"OutputLengthAboveBuffer",
                    BuildStream(Count(1, 8), UNPACK_BUFFER_SIZE + 1, {{8, 8, 8}}),
                    0,
                    {}},
        DamagedCase{"CopyBeforeOffsetZero", BuildStream(Count(1, 4), 20, {{4, 8, 5}}), 4,
                    Count(1, 4)},
        DamagedCase{"CopyAtOffsetZero", BuildStream(Count(1, 4), 12, {{0, 8, 1}}), 0, {}},
        DamagedCase{"DistanceZero", BuildStream(Count(1, 4), 12, {{4, 8, 0}}), 4, Count(1, 4)},
        DamagedCase{"LengthZero", BuildStream(Count(1, 12), 12, {{4, 0, 4}}), 4, Count(1, 4)},
        DamagedCase{"CopyPastN", BuildStream(Count(1, 4), 10, {{4, 8, 4}}), 4, Count(1, 4)},
        DamagedCase{"TooFewLiteralsAtTheEnd", BuildStream(Count(1, 5), 10, {}), 5, Count(1, 5)},
        DamagedCase{"TooFewLiteralsBeforeCopy", BuildStream(Count(1, 3), 12, {{4, 8, 4}}), 3,
                    Count(1, 3)},
        // The second record lies inside the first copy: it could never be reached.
        DamagedCase{"RecordBehindOutputOffset",
                    BuildStream(Count(1, 4), 20, {{4, 8, 4}, {8, 4, 4}}), 12,
                    Join({Count(1, 4), Count(1, 4), Count(1, 4)})},
        // A damaged record area behind good records: the good part decodes, then literals run.
        DamagedCase{"TruncatedRecordArea", BuildStream(Count(1, 6), 14, {{4, 8, 4}}, {1, 2, 3}), 14,
                    Join({Count(1, 4), Count(1, 4), Count(1, 4), Count(5, 2)})}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// Whatever stream comes in, nothing outside the destination's UNPACK_BUFFER_SIZE bytes is
// written: a copy of the largest length ending exactly at the buffer's end.
TEST(Decoder, FillsTheBufferToItsLastByte) {
    const uint32_t n = UNPACK_BUFFER_SIZE;
    std::vector<StreamRecord> records;
    for (uint32_t position = 1; position < n; position += MATCH_MAX_LENGTH) {
        records.push_back({position, std::min(MATCH_MAX_LENGTH, n - position), 1});
    }
    const Decoded decoded = Decode(BuildStream({9}, n, records));
    ASSERT_EQ(decoded.written, n);
    EXPECT_EQ(std::count(decoded.output.begin(), decoded.output.end(), 9), n);
}

// Every distance up to 16 with every length up to the longest, the copy ending the output: the
// bytes of one byte a step, and not one written past N.
TEST(Decoder, OverlappingCopiesOfEveryLengthAndShortDistance) {
    std::vector<uint8_t> expected(UNPACK_BUFFER_SIZE);
    for (uint32_t distance = 1; distance <= 16; ++distance) {
        for (uint32_t length = 1; length <= MATCH_MAX_LENGTH; ++length) {
            const uint32_t n = distance + length;
            const std::vector<uint8_t> stream =
                BuildStream(Count(1, distance), n, {{distance, length, distance}});
            const uint32_t size = static_cast<uint32_t>(stream.size());
            std::vector<uint8_t> output(n + 1, UNTOUCHED);
            ASSERT_EQ(UnpackImage(stream.data(), size, output.data()), n)
                << "distance " << distance << " length " << length;
            ASSERT_EQ(ReferenceUnpack(stream.data(), size, expected.data()), n);
            ASSERT_TRUE(std::equal(output.begin(), output.begin() + n, expected.begin()))
                << "distance " << distance << " length " << length;
            ASSERT_EQ(output[n], UNTOUCHED) << "distance " << distance << " length " << length;
        }
    }
}

// The decoder keeps nothing from one call to the next: a damaged stream does not change how the
// next one decodes.
TEST(Decoder, NoStateCarriesOver) {
    const std::vector<uint8_t> good = BuildStream(Count(0, 100), 112, {{100, 12, 4}});
    const Decoded first = Decode(good);
    Decode(BuildStream(Count(1, 4), 20, {{4, 8, 4}, {8, 4, 4}}));
    const Decoded again = Decode(good);
    EXPECT_EQ(first.written, again.written);
    EXPECT_EQ(first.output, again.output);
}

// Random streams, mostly nearly well-formed: the fast paths write what one byte a step writes,
// and stop where it stops.
TEST(Decoder, AgreesWithTheByteByByteDecoder) {
    std::mt19937 random(2026);
    auto draw = [&](uint32_t bound) { return static_cast<uint32_t>(random() % bound); };
    std::vector<uint8_t> expected(UNPACK_BUFFER_SIZE);
    for (int round = 0; round < 20000; ++round) {
        std::vector<uint8_t> literals(draw(64));
        for (uint8_t& b : literals) {
            b = static_cast<uint8_t>(draw(4));
        }
        // Records mostly in order, now and then one that starts inside the copy before it.
        std::vector<StreamRecord> records;
        uint32_t position = draw(8);
        for (uint32_t k = draw(8); k > 0; --k) {
            const uint32_t length = 1 + draw(40);
            records.push_back({position, length, 1 + draw(position + 2)});
            position += length + draw(6);
            position -= std::min(position, draw(5) == 0 ? 3u : 0u);
        }
        const uint32_t n = position + draw(16) - std::min(position, draw(3) == 0 ? 8u : 0u);
        std::vector<uint8_t> stream = BuildStream(literals, n, records);
        for (uint32_t flips = draw(3); flips > 0 && !stream.empty(); --flips) {
            stream[draw(static_cast<uint32_t>(stream.size()))] ^=
                static_cast<uint8_t>(1 << draw(8));
        }
        stream.resize(stream.size() - std::min<size_t>(stream.size(), draw(4) == 0 ? draw(9) : 0));
        const Decoded decoded = Decode(stream);
        const uint32_t count =
            ReferenceUnpack(stream.data(), static_cast<uint32_t>(stream.size()), expected.data());
        ASSERT_EQ(decoded.written, count) << "round " << round;
        ASSERT_TRUE(std::equal(expected.begin(), expected.begin() + count, decoded.output.begin()))
            << "round " << round;
    }
}

} // namespace
