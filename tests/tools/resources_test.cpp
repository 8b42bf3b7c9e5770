// resources_test.cpp: what the resource compiler put into the program: every image of the
// catalogue under its id with its size and storage, the strings, the icon group and the
// accelerator table; and the packer round trip on every one of the game's pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "images/images.h"
#include "tools/packer/pack.h"

namespace {

// The sizes are in pixels, and `packed` says which loader the image needs and whether its bytes
// must be unpacked first.
struct CatalogueImage {
    uint16_t id;
    bool packed;
    int32_t width;
    int32_t height;
};

// The ids must stay distinct: the count of images and the search for each id together prove that
// the module holds these images and no others.
const CatalogueImage CATALOGUE[] = {
    {136, false, 20, 20},  {137, false, 18, 18},  {138, true, 240, 80},  {141, false, 100, 24},
    {143, false, 100, 24}, {144, false, 100, 24}, {145, false, 100, 24}, {146, false, 100, 24},
    {148, false, 100, 24}, {149, false, 60, 20},  {150, false, 60, 20},  {151, false, 60, 28},
    {152, false, 24, 24},  {153, false, 24, 24},  {154, false, 24, 24},  {155, false, 24, 24},
    {156, true, 230, 234}, {157, true, 230, 234}, {158, true, 230, 178}, {159, true, 230, 153},
    {160, true, 230, 178}, {161, true, 230, 178}, {162, false, 60, 20},  {167, true, 220, 220},
    {168, false, 20, 300}, {169, false, 20, 300}, {170, false, 14, 264}, {171, false, 20, 20},
    {172, true, 220, 220},
};

uint32_t ReadU32(const uint8_t* bytes) {
    // The top byte is made unsigned before the shift, because 0x80 or more would otherwise move
    // into the sign bit of an int.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Kind and id are both compared, since an id is unique only within its kind: 2 is a string here
// and also the accelerator table. The result is null when nothing matches.
const ResourceEntry* Entry(ResourceKind kind, uint16_t id) {
    for (uint32_t k = 0; k < PROGRAM_MODULE.count; ++k) {
        if (PROGRAM_MODULE.entries[k].kind == kind && PROGRAM_MODULE.entries[k].id == id) {
            return &PROGRAM_MODULE.entries[k];
        }
    }
    return nullptr;
}

// The image's plain layout: the resource itself, or what it unpacks to.
std::vector<uint8_t> PlainOf(const CatalogueImage& image) {
    // The entry is used without a null check, so the id must be present in the module.
    const ResourceEntry* entry = Entry(RESOURCE_IMAGE, image.id);
    if (!image.packed) {
        return std::vector<uint8_t>(entry->data, entry->data + entry->size);
    }
    // Unpacking goes into a vector of its own, not the shared unpackBuffer, so it does not disturb
    // loaded sprites.
    std::vector<uint8_t> plain(UNPACK_BUFFER_SIZE);
    plain.resize(UnpackImage(entry->data, entry->size, plain.data()));
    return plain;
}

TEST(ProgramModule, HoldsTheCatalogueAndNothingElseOfTypeDbb) {
    uint32_t images = 0;
    for (uint32_t k = 0; k < PROGRAM_MODULE.count; ++k) {
        // The comparison adds 1 for each image entry and 0 for the other kinds.
        images += PROGRAM_MODULE.entries[k].kind == RESOURCE_IMAGE;
    }
    EXPECT_EQ(images, std::size(CATALOGUE));
}

TEST(ProgramModule, EveryImageLoadsWithItsCatalogueSize) {
    for (const CatalogueImage& image : CATALOGUE) {
        SCOPED_TRACE(image.id);
        const ResourceEntry* entry = Entry(RESOURCE_IMAGE, image.id);
        ASSERT_NE(entry, nullptr);
        // The plain size is the 8-byte header plus 4 bytes a pixel: a 20 x 20 image takes 1608.
        const uint32_t n = 8 + static_cast<uint32_t>(image.width * image.height) * 4;
        Sprite sprite{};
        if (image.packed) {
            EXPECT_EQ(PackedImageFault(entry->data, entry->size), nullptr);
            // The output length comes after the literals, so it is found at 4 plus the literal
            // count held in the first four bytes.
            EXPECT_EQ(ReadU32(entry->data + 4 + ReadU32(entry->data)), n);
            LoadPackedSprite(&PROGRAM_MODULE, image.id, &sprite);
            // A packed sprite points into the one shared buffer, just past the header, so its
            // pixels last only until the next packed load.
            EXPECT_EQ(sprite.pixels, unpackBuffer + 8);
        } else {
            EXPECT_EQ(entry->size, n);
            LoadSprite(&PROGRAM_MODULE, image.id, &sprite);
            // A plain sprite points into the resource itself, without a copy.
            EXPECT_EQ(sprite.pixels, entry->data + 8);
        }
        EXPECT_EQ(sprite.width, image.width);
        EXPECT_EQ(sprite.height, image.height);
    }
}

// The lost panel's sprite, once the new-level panel is unpacked, shows the new-level pixels.
TEST(ProgramModule, LostPanelThenNewLevelPanelShareTheBuffer) {
    Sprite lost{};
    Sprite newLevel{};
    LoadPackedSprite(&PROGRAM_MODULE, 158, &lost);
    // The copy must be made before the second load overwrites the buffer. It takes 153 rows, the
    // height of the smaller panel, as only those are compared later.
    const std::vector<uint8_t> lostPixels(lost.pixels, lost.pixels + 230 * 153 * 4);
    LoadPackedSprite(&PROGRAM_MODULE, 159, &newLevel);
    EXPECT_EQ(lost.width, 230);
    EXPECT_EQ(lost.height, 178);
    EXPECT_EQ(lost.pixels, newLevel.pixels);
    // The 8 skips the header of the plain image, which the sprite's pointer has already passed.
    EXPECT_EQ(std::memcmp(lost.pixels, PlainOf({159, true, 230, 153}).data() + 8, 230 * 153 * 4),
              0);
    // The old pixels must differ, or the match above would not show that the second load replaced
    // them.
    EXPECT_NE(std::memcmp(lost.pixels, lostPixels.data(), lostPixels.size()), 0);
}

TEST(ProgramModule, Strings) {
    char buffer[100];
    // The result counts the characters without the terminator, while EXPECT_STREQ needs the
    // terminator to be in the buffer.
    EXPECT_EQ(LoadString(&PROGRAM_MODULE, 1, buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "Tovrin");
    EXPECT_EQ(LoadString(&PROGRAM_MODULE, 2, buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "TOVRIN");
}

TEST(ProgramModule, IconGroupHoldsBothSizes) {
    const ResourceEntry* group = LoadIcon(&PROGRAM_MODULE, 101);
    ASSERT_NE(group, nullptr);
    ASSERT_GE(group->size, 4u);
    ASSERT_EQ(ReadU32(group->data), 2u);
    // After the count, each image is a 4-byte size and then a plain image. The 32 pixel one has 8
    // + 4096 = 4104 bytes, so the next size is at 4 + 4 + 4104 = 4112.
    uint32_t offset = 4;
    for (const int32_t side : {32, 48}) {
        const uint32_t bytes = ReadU32(group->data + offset);
        EXPECT_EQ(bytes, 8u + side * side * 4);
        EXPECT_EQ(ReadU32(group->data + offset + 4), static_cast<uint32_t>(side));
        EXPECT_EQ(ReadU32(group->data + offset + 8), static_cast<uint32_t>(side));
        // The size field does not count its own 4 bytes, so they are added here.
        offset += 4 + bytes;
    }
    // The walk must end exactly at the resource's end, here 4112 + 4 + 9224 = 13340, so nothing
    // may follow the second image.
    EXPECT_EQ(offset, group->size);
}

TEST(ProgramModule, AcceleratorTable) {
    const ResourceEntry* table = LoadAccelerators(&PROGRAM_MODULE, 2);
    ASSERT_NE(table, nullptr);
    // Each entry is 6 bytes: flags, key and command as 16-bit values, low byte first. 40002 is
    // 0x9C42, giving 0x42, 0x9C. The whole table is compared, so the order of entries counts too.
    const std::vector<uint8_t> expected = {
        ACCEL_VIRTKEY | ACCEL_CONTROL, 0, 'A', 0, 40002 & 0xFF, 40002 >> 8,
        ACCEL_VIRTKEY | ACCEL_CONTROL, 0, 'Q', 0, 40000 & 0xFF, 40000 >> 8,
    };
    EXPECT_EQ(std::vector<uint8_t>(table->data, table->data + table->size), expected);
}

// Every picture of the game, plain or packed in the program, packs and unpacks to itself.
TEST(Packer, RoundTripsEveryGameImage) {
    for (const CatalogueImage& image : CATALOGUE) {
        SCOPED_TRACE(image.id);
        // For a packed image this is the unpacked form of what the program holds, so packing it
        // again can be compared with the stored bytes below.
        const std::vector<uint8_t> plain = PlainOf(image);
        std::vector<uint8_t> packed;
        ASSERT_TRUE(PackImage(plain.data(), static_cast<uint32_t>(plain.size()), &packed));
        const char* fault = PackedImageFault(packed.data(), static_cast<uint32_t>(packed.size()));
        EXPECT_EQ(fault, nullptr) << fault;
        std::vector<uint8_t> unpacked(UNPACK_BUFFER_SIZE);
        unpacked.resize(
            UnpackImage(packed.data(), static_cast<uint32_t>(packed.size()), unpacked.data()));
        EXPECT_TRUE(unpacked == plain);
        if (image.packed) {
            const ResourceEntry* entry = Entry(RESOURCE_IMAGE, image.id);
            // This holds only while the packer gives the same bytes for the same image and the
            // program's resources were built with the same packer.
            EXPECT_EQ(std::vector<uint8_t>(entry->data, entry->data + entry->size), packed)
                << "the build packs differently from the packer";
        }
    }
}

} // namespace
