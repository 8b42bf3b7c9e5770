// services_test.cpp: resources, hit tests, the random generator, memory, time and message boxes.
#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/platform/platform_fixture.h"

using fixture::MODULE;
using fixture::PlatformTest;

namespace {

using ServicesTest = PlatformTest;

// A handle must lead back to the table's own bytes: line by line the pointer is compared, not the
// content, so a copy would fail. In the fixture's table the string with id 136 stands ahead of the
// image with id 136, so a search that ignored the kind would return the one-byte string and miss
// both the pointer and the size of 12.
TEST_F(ServicesTest, ImagesAreFoundByIdUnderTheirTypeNameOnly) {
    ResourceHandle image = FindResource(&MODULE, fixture::IMAGE_ID, "DBB");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(LoadResource(&MODULE, image), fixture::IMAGE_BYTES);
    EXPECT_EQ(SizeofResource(&MODULE, image), sizeof(fixture::IMAGE_BYTES));

    ResourceHandle other = FindResource(&MODULE, 137, "DBB");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(LoadResource(&MODULE, other), fixture::OTHER_IMAGE_BYTES);

    // A string with the image's id, an icon id and an accelerator id are not images.
    EXPECT_EQ(FindResource(&MODULE, 1, "DBB"), nullptr);
    // Id 101 exists in the module, but as an icon group, while 999 exists under no kind; both must
    // give the same null.
    EXPECT_EQ(FindResource(&MODULE, fixture::ICON_ID, "DBB"), nullptr);
    EXPECT_EQ(FindResource(&MODULE, 999, "DBB"), nullptr);
    // The type name has to match whole and in case: neither the lower-case form nor the prefix
    // "DB" may find an image that "DBB" does find.
    EXPECT_EQ(FindResource(&MODULE, fixture::IMAGE_ID, "dbb"), nullptr);
    EXPECT_EQ(FindResource(&MODULE, fixture::IMAGE_ID, "DB"), nullptr);
    EXPECT_EQ(FindResource(&MODULE, fixture::IMAGE_ID, nullptr), nullptr);
    EXPECT_EQ(FindResource(nullptr, fixture::IMAGE_ID, "DBB"), nullptr);
    // A failed lookup can be passed straight on: a null handle has size 0 and no data.
    EXPECT_EQ(SizeofResource(&MODULE, nullptr), 0u);
    EXPECT_EQ(LoadResource(&MODULE, nullptr), nullptr);
}

TEST_F(ServicesTest, OtherKindsAreFoundByTheirOwnKind) {
    IconHandle icon = LoadIcon(&MODULE, fixture::ICON_ID);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->data, fixture::ICON_GROUP);
    AcceleratorHandle table = LoadAccelerators(&MODULE, fixture::ACCELERATORS_ID);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->data, fixture::ACCELERATORS);
    // Id 136 names a string and an image, and 101 an icon group, so each loader is asked for an id
    // that exists only under other kinds.
    EXPECT_EQ(LoadIcon(&MODULE, fixture::IMAGE_ID), nullptr);
    EXPECT_EQ(LoadAccelerators(&MODULE, fixture::ICON_ID), nullptr);
    EXPECT_NE(GetStockObject(WHITE_BRUSH), nullptr);
}

// One LoadString call: capacity counts the terminator, and text is what must be in the buffer
// afterwards. The capacity may be at most 15, because the test also reads the byte at that index
// of a 16-byte buffer.
struct StringCase {
    uint32_t id;
    int32_t capacity;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StringCase; without it a failing case is shown as raw bytes.
void PrintTo(const StringCase& c, std::ostream* out) {
    *out << "id " << c.id << " capacity " << c.capacity;
}

// PlatformTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LoadStringTest : public PlatformTest, public ::testing::WithParamInterface<StringCase> {};

TEST_P(LoadStringTest, CopiesWhatFitsAndAlwaysTerminates) {
    const StringCase& c = GetParam();
    std::array<char, 16> buffer;
    // The filler makes any byte written beyond the capacity visible.
    buffer.fill('#');
    int32_t length = LoadString(&MODULE, c.id, buffer.data(), c.capacity);
    // The result is the length copied, without the terminator and after cutting: "TOVRIN" with
    // capacity 7 gives 6, with capacity 6 it gives 5, and with capacity 1 it gives 0. The unknown
    // id 3 also gives 0 and an empty string.
    EXPECT_EQ(length, static_cast<int32_t>(c.text.size()));
    EXPECT_EQ(std::string(buffer.data()), c.text);
    EXPECT_EQ(buffer[static_cast<size_t>(c.capacity)], '#') << "nothing written past capacity";
}

INSTANTIATE_TEST_SUITE_P(Strings, LoadStringTest,
                         ::testing::Values(StringCase{1, 15, "Tovrin"}, StringCase{2, 7, "TOVRIN"},
                                           StringCase{2, 6, "TOVRI"}, StringCase{2, 1, ""},
                                           StringCase{3, 10, ""},
                                           StringCase{fixture::IMAGE_ID, 10, "x"}));

struct PointCase {
    int32_t x;
    int32_t y;
    int32_t inside;
};

void PrintTo(const PointCase& c, std::ostream* out) {
    *out << c.x << "," << c.y;
}

class PointInRectTest : public ::testing::TestWithParam<PointCase> {};

// The rectangle spans x 182 to 205 and y 295 to 318, so (205, 318) is the last point inside, and
// 206 or 319 is already out.
TEST_P(PointInRectTest, LeftAndTopInsideRightAndBottomOutside) {
    const Rect rect{182, 295, 206, 319};
    const PointCase& c = GetParam();
    EXPECT_EQ(PointInRect(&rect, c.x, c.y), c.inside) << c.x << ", " << c.y;
}

INSTANTIATE_TEST_SUITE_P(Edges, PointInRectTest,
                         ::testing::Values(PointCase{182, 295, 1}, PointCase{205, 318, 1},
                                           PointCase{206, 300, 0}, PointCase{190, 319, 0},
                                           PointCase{181, 300, 0}, PointCase{190, 294, 0},
                                           PointCase{206, 319, 0}, PointCase{-1, -1, 0}));

// With left and right both 10, x = 10 meets the left edge but is not below the right one, so a
// rectangle of no width holds nothing even though its height is 10.
TEST(PointInRectEmpty, EmptyAndNullRectanglesHoldNothing) {
    const Rect empty{10, 10, 10, 20};
    EXPECT_EQ(PointInRect(&empty, 10, 15), 0);
    EXPECT_EQ(PointInRect(nullptr, 0, 0), 0);
}

TEST_F(ServicesTest, RandomDrawsStayInRangeAndSpreadEvenly) {
    SeedRandom(12345);
    constexpr int DRAWS = 64000;
    constexpr int BUCKETS = 16;
    std::array<int, BUCKETS> counts{};
    int lowBitOnes = 0;
    for (int i = 0; i < DRAWS; ++i) {
        int32_t draw = RandomDraw();
        // These two stop the test at a draw out of range, before it is used to index counts.
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, RANDOM_MAX);
        // Scales the draw to a bucket from 0 to 15. The multiplication comes first, since draw /
        // (RANDOM_MAX + 1) alone would be 0 for every draw in range.
        counts[static_cast<size_t>(draw * BUCKETS / (RANDOM_MAX + 1))]++;
        lowBitOnes += draw & 1;
    }
    // 4000 expected per bucket; a fair generator strays by about 60.
    for (int count : counts) {
        EXPECT_GT(count, 3700);
        EXPECT_LT(count, 4300);
    }
    // Games use draw % n, so the lowest bit must not alternate or stick.
    EXPECT_GT(lowBitOnes, DRAWS / 2 - 800);
    EXPECT_LT(lowBitOnes, DRAWS / 2 + 800);
    // Seeding does not count as a draw.
    EXPECT_EQ(HeadlessRandomDraws(), static_cast<uint32_t>(DRAWS));
}

TEST_F(ServicesTest, ReseedingReplaysTheDrawsAndOtherSeedsDiffer) {
    // Seeds anew on each call, so two calls with one seed must give equal lists whatever was drawn
    // in between.
    auto drawTen = [](uint32_t seed) {
        SeedRandom(seed);
        std::vector<int32_t> draws;
        for (int i = 0; i < 10; ++i) {
            draws.push_back(RandomDraw());
        }
        return draws;
    };
    std::vector<int32_t> first = drawTen(777);
    EXPECT_EQ(drawTen(777), first);
    EXPECT_NE(drawTen(778), first);
    // Two ticks apart, as two starts of the game would seed.
    EXPECT_NE(drawTen(1000), drawTen(1001));
    // A fresh device starts unseeded, the same every time.
    HeadlessReset();
    int32_t unseeded = RandomDraw();
    HeadlessReset();
    EXPECT_EQ(RandomDraw(), unseeded);
    // The reset also clears the counter, so only the draw just made is counted.
    EXPECT_EQ(HeadlessRandomDraws(), 1u);
}

TEST_F(ServicesTest, AllocationFailureIsInjectableAndBlocksAreCounted) {
    void* block = AllocateMemory(460000);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xAB, 460000);
    FreeMemory(block);
    // Freeing null is allowed and leaves the count of frees at 1.
    FreeMemory(nullptr);
    EXPECT_EQ(HeadlessAllocations(), 1u);
    EXPECT_EQ(HeadlessFrees(), 1u);
    HeadlessSettings().failAllocation = true;
    EXPECT_EQ(AllocateMemory(16), nullptr);
    // A refused request is not counted as an allocation.
    EXPECT_EQ(HeadlessAllocations(), 1u);
}

TEST_F(ServicesTest, SleepAdvancesTheVirtualClockAndReturnsAtOnce) {
    EXPECT_EQ(GetTickCount(), 0u);
    Sleep(6);
    Sleep(20);
    Sleep(4);
    EXPECT_EQ(GetTickCount(), 30u);
    EXPECT_EQ(HeadlessClock(), 30u);
    EXPECT_EQ(HeadlessSleepTotal(), 30u);
    // The individual sleeps are kept in call order, besides their sum of 6 + 20 + 4 = 30.
    EXPECT_EQ(HeadlessSleeps(), (std::vector<uint32_t>{6, 20, 4}));
    HeadlessReset();
    EXPECT_EQ(GetTickCount(), 0u);
    EXPECT_TRUE(HeadlessSleeps().empty());
}

TEST_F(ServicesTest, MessageBoxesAreRecordedWithTheConfiguredAnswer) {
    EXPECT_EQ(MessageBox(nullptr, "Could not modify the window.", "Error", MB_OK), IDOK);
    HeadlessSettings().messageBoxResult = 0;
    EXPECT_EQ(MessageBox(nullptr, "second", "Error", MB_OK), 0);
    // Asserted rather than expected, because the lines below index both records.
    ASSERT_EQ(HeadlessMessageBoxes().size(), 2u);
    EXPECT_EQ(HeadlessMessageBoxes()[0].text, "Could not modify the window.");
    EXPECT_EQ(HeadlessMessageBoxes()[0].caption, "Error");
    EXPECT_EQ(HeadlessMessageBoxes()[0].flags, MB_OK);
    EXPECT_EQ(HeadlessMessageBoxes()[1].text, "second");
}

// The icon the host window is opened with, for a class with this icon.
OpenedWindow OpenWithIcon(IconHandle icon) {
    // The tests that call this have no fixture to reset the device, and one calls it several
    // times; the reset leaves exactly one opened window to look at.
    HeadlessReset();
    WindowClass windowClass{};
    windowClass.procedure = fixture::RecordingProcedure;
    windowClass.icon = icon;
    windowClass.className = "ICONIC";
    RegisterClass(&windowClass);
    CreateWindowEx(0, "ICONIC", "Iconic", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                   CW_USEDEFAULT, nullptr, nullptr, &MODULE, nullptr);
    // Returned by value, so the result outlives the reset in the next call.
    return HeadlessOpenedWindows().size() == 1 ? HeadlessOpenedWindows()[0] : OpenedWindow{};
}

TEST(IconGroup, LargestWellFormedImageIsChosen) {
    OpenedWindow opened = OpenWithIcon(LoadIcon(&MODULE, fixture::ICON_ID));
    EXPECT_EQ(opened.title, "Iconic");
    EXPECT_EQ(opened.className, "ICONIC");
    ASSERT_TRUE(opened.hasIcon);
    // The 2 x 1 image comes second in the group, so the choice goes by size and not by position.
    EXPECT_EQ(opened.iconWidth, 2);
    EXPECT_EQ(opened.iconHeight, 1);
    // The pixels are pointed to inside the resource. The offset is 4 bytes of count, 16 for the
    // whole first image, then 12 for the second one's length, width and height: 32.
    EXPECT_EQ(opened.iconPixels, fixture::ICON_GROUP + 32);
}

TEST(IconGroup, DamagedGroupsAreNotReadPastTheirEnd) {
    // The second icon claims more bytes than are left; the first claims a size its pixels
    // do not fill.
    const uint8_t truncated[] = {2, 0, 0, 0, 12,  0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                 0, 1, 2, 3, 200, 0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0};
    // A 2 x 2 image needs 16 bytes of pixels, but a length of 12 leaves only 4 after width and
    // height.
    const uint8_t wrongSize[] = {1, 0, 0, 0, 12, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 1, 2, 3};
    // Four bytes that hold nothing but a count, with no image behind it; the last entry below
    // passes just 2 of them, less than the count itself.
    const uint8_t hugeCount[] = {0xFF, 0xFF, 0xFF, 0xFF};
    const ResourceEntry entries[] = {
        {RESOURCE_ICON_GROUP, 1, truncated, sizeof(truncated)},
        {RESOURCE_ICON_GROUP, 2, wrongSize, sizeof(wrongSize)},
        {RESOURCE_ICON_GROUP, 3, hugeCount, sizeof(hugeCount)},
        {RESOURCE_ICON_GROUP, 4, hugeCount, 2},
    };
    // An icon handle is the address of a resource entry, so local entries can be used without a
    // module. The bad second image, which claims 200 bytes where 8 are left, must not spoil the
    // good 1 x 1 image before it.
    OpenedWindow first = OpenWithIcon(&entries[0]);
    ASSERT_TRUE(first.hasIcon);
    EXPECT_EQ(first.iconWidth, 1);
    EXPECT_FALSE(OpenWithIcon(&entries[1]).hasIcon);
    EXPECT_FALSE(OpenWithIcon(&entries[2]).hasIcon);
    EXPECT_FALSE(OpenWithIcon(&entries[3]).hasIcon);
    EXPECT_FALSE(OpenWithIcon(nullptr).hasIcon);
}

} // namespace
