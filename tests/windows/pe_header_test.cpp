// pe_header_test.cpp: the headers and resources of the built Windows programs, read from their
// files as Windows's loader and Explorer read them: the game's security flags, its subsystem and
// relocations, its manifest, version and icon sizes, and the installer's DPI awareness.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr uint16_t RT_ICON = 3;
constexpr uint16_t RT_GROUP_ICON = 14;
constexpr uint16_t RT_VERSION = 16;
constexpr uint16_t RT_MANIFEST = 24;

constexpr uint16_t SUBSYSTEM_WINDOWS_GUI = 2;
constexpr uint16_t HIGH_ENTROPY_VA = 0x0020;
constexpr uint16_t DYNAMIC_BASE = 0x0040;
constexpr uint16_t NX_COMPAT = 0x0100;
constexpr uint16_t TERMINAL_SERVER_AWARE = 0x8000;

struct Section {
    uint32_t address = 0; // where it is loaded, relative to the image
    uint32_t size = 0;
    uint32_t fileOffset = 0;
    uint32_t characteristics = 0;
    std::string name;
};

struct Resource {
    uint16_t type = 0;
    uint16_t id = 0;
    std::vector<uint8_t> data;
};

struct Image {
    bool valid = false;
    uint16_t subsystem = 0;
    uint16_t dllCharacteristics = 0;
    uint32_t relocationsSize = 0;
    std::vector<Section> sections;
    std::vector<Resource> resources;
};

uint16_t U16(const std::vector<uint8_t>& bytes, size_t at) {
    return at + 2 <= bytes.size() ? static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8) : 0;
}

uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
    return at + 4 <= bytes.size() ? static_cast<uint32_t>(U16(bytes, at) | U16(bytes, at + 2) << 16)
                                  : 0;
}

// The file offset of an address of the loaded image, or 0 when no section holds it.
size_t Offset(const Image& image, uint32_t address) {
    for (const Section& section : image.sections) {
        if (address >= section.address && address < section.address + section.size) {
            return section.fileOffset + (address - section.address);
        }
    }
    return 0;
}

// Every resource with a numbered type and id (the first language of each), from the
// resource directory's three levels: type, id, language.
void ReadResources(const std::vector<uint8_t>& bytes, size_t root, Image* image) {
    auto entries = [&](size_t directory, auto visit) {
        uint16_t count =
            static_cast<uint16_t>(U16(bytes, directory + 12) + U16(bytes, directory + 14));
        for (uint16_t i = 0; i < count; ++i) {
            size_t entry = directory + 16 + 8 * static_cast<size_t>(i);
            visit(U32(bytes, entry), U32(bytes, entry + 4));
        }
    };
    entries(root, [&](uint32_t type, uint32_t typeAt) {
        if ((type & 0x80000000u) != 0 || (typeAt & 0x80000000u) == 0) {
            return;
        }
        entries(root + (typeAt & 0x7FFFFFFFu), [&](uint32_t id, uint32_t idAt) {
            if ((id & 0x80000000u) != 0 || (idAt & 0x80000000u) == 0) {
                return;
            }
            size_t languages = root + (idAt & 0x7FFFFFFFu);
            size_t data = root + U32(bytes, languages + 16 + 4);
            size_t at = Offset(*image, U32(bytes, data));
            uint32_t size = U32(bytes, data + 4);
            if (at == 0 || at + size > bytes.size()) {
                return;
            }
            image->resources.push_back(Resource{
                static_cast<uint16_t>(type), static_cast<uint16_t>(id),
                std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(at + size))});
        });
    });
}

Image ReadImage(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file),
                               std::istreambuf_iterator<char>()};
    Image image;
    size_t pe = U32(bytes, 0x3C);
    if (U16(bytes, 0) != 0x5A4D || U32(bytes, pe) != 0x00004550) {
        return image;
    }
    size_t coff = pe + 4;
    uint16_t sections = U16(bytes, coff + 2);
    size_t optional = coff + 20;
    size_t table = optional + U16(bytes, coff + 16);
    // PE32+ only: the game is a 64-bit program.
    if (U16(bytes, optional) != 0x20B) {
        return image;
    }
    image.subsystem = U16(bytes, optional + 68);
    image.dllCharacteristics = U16(bytes, optional + 70);
    size_t directories = optional + 112;
    uint32_t resourcesAt = U32(bytes, directories + 2 * 8);
    image.relocationsSize = U32(bytes, directories + 5 * 8 + 4);
    for (uint16_t i = 0; i < sections; ++i) {
        size_t header = table + 40 * static_cast<size_t>(i);
        Section section;
        section.name = std::string(reinterpret_cast<const char*>(&bytes[header]), 8).c_str();
        section.size = U32(bytes, header + 16) > U32(bytes, header + 8) ? U32(bytes, header + 16)
                                                                        : U32(bytes, header + 8);
        section.address = U32(bytes, header + 12);
        section.fileOffset = U32(bytes, header + 20);
        section.characteristics = U32(bytes, header + 36);
        image.sections.push_back(section);
    }
    size_t root = Offset(image, resourcesAt);
    if (root != 0) {
        ReadResources(bytes, root, &image);
    }
    image.valid = true;
    return image;
}

const Resource* Find(const Image& image, uint16_t type, uint16_t id) {
    for (const Resource& resource : image.resources) {
        if (resource.type == type && (id == 0 || resource.id == id)) {
            return &resource;
        }
    }
    return nullptr;
}

std::string Text(const Resource* resource) {
    return resource == nullptr ? std::string()
                               : std::string(resource->data.begin(), resource->data.end());
}

// A version resource's block: its key, its value's offset and its children, as Explorer's
// properties page walks them (each block 4-byte aligned, keys in UTF-16).
struct VersionBlock {
    std::string key;
    size_t value = 0;
    size_t valueLength = 0;
    size_t childrenFrom = 0;
    size_t end = 0;
};

size_t Align4(size_t at) {
    return (at + 3) & ~static_cast<size_t>(3);
}

VersionBlock ReadBlock(const std::vector<uint8_t>& data, size_t at, std::string* text = nullptr) {
    VersionBlock block;
    block.end = at + U16(data, at);
    size_t length = U16(data, at + 2);
    bool isText = U16(data, at + 4) == 1;
    size_t cursor = at + 6;
    while (cursor + 2 <= data.size() && U16(data, cursor) != 0) {
        block.key += static_cast<char>(U16(data, cursor));
        cursor += 2;
    }
    block.value = Align4(cursor + 2);
    block.valueLength = isText ? 2 * length : length;
    block.childrenFrom = Align4(block.value + block.valueLength);
    if (text != nullptr && isText) {
        for (size_t c = block.value; c + 2 <= block.value + block.valueLength; c += 2) {
            uint16_t unit = U16(data, c);
            if (unit == 0) {
                break;
            }
            *text += static_cast<char>(unit);
        }
    }
    return block;
}

// The StringFileInfo strings of a version resource, as "Key=Value" lines.
std::set<std::string> VersionStrings(const std::vector<uint8_t>& data) {
    std::set<std::string> strings;
    // Each block's children, in order; a block that claims no length ends the walk.
    auto children = [&](const VersionBlock& parent, auto visit) {
        for (size_t at = parent.childrenFrom; at < parent.end && at < data.size();) {
            std::string value;
            VersionBlock child = ReadBlock(data, at, &value);
            if (child.end <= at) {
                break;
            }
            visit(child, value);
            at = Align4(child.end);
        }
    };
    children(ReadBlock(data, 0), [&](const VersionBlock& info, const std::string&) {
        if (info.key != "StringFileInfo") {
            return;
        }
        children(info, [&](const VersionBlock& language, const std::string&) {
            children(language, [&](const VersionBlock& string, const std::string& value) {
                strings.insert(string.key + "=" + value);
            });
        });
    });
    return strings;
}

// "1.0.0" as the four 16-bit parts of a fixed version: 1, 0, 0, 0.
std::vector<uint16_t> VersionParts(const std::string& text) {
    std::vector<uint16_t> parts;
    size_t from = 0;
    while (from <= text.size() && parts.size() < 4) {
        size_t dot = text.find('.', from);
        parts.push_back(static_cast<uint16_t>(std::stoul(text.substr(from, dot - from))));
        if (dot == std::string::npos) {
            break;
        }
        from = dot + 1;
    }
    parts.resize(4, 0);
    return parts;
}

class GameImageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { game = ReadImage(TOVRIN_WINDOWS_PROGRAM); }
    void SetUp() override {
        ASSERT_TRUE(game.valid) << TOVRIN_WINDOWS_PROGRAM << " is no 64-bit Windows program";
    }
    static Image game;
};

Image GameImageTest::game;

// Data execution prevention, a randomised 64-bit address, and no remote-desktop shims; a
// windowed program (no console of its own); relocations, without which the loader cannot
// move it and the random address is none.
TEST_F(GameImageTest, TheHeaderAsksForEveryProtectionAndAWindowedSubsystem) {
    struct Flag {
        uint16_t bit;
        const char* name;
    };
    for (const Flag& flag :
         {Flag{HIGH_ENTROPY_VA, "HIGH_ENTROPY_VA"}, Flag{DYNAMIC_BASE, "DYNAMIC_BASE"},
          Flag{NX_COMPAT, "NX_COMPAT"}, Flag{TERMINAL_SERVER_AWARE, "TERMINAL_SERVER_AWARE"}}) {
        EXPECT_NE(game.dllCharacteristics & flag.bit, 0) << flag.name;
    }
    EXPECT_EQ(game.subsystem, SUBSYSTEM_WINDOWS_GUI);
    EXPECT_GT(game.relocationsSize, 0u);
    // Nothing is both writable and executable.
    for (const Section& section : game.sections) {
        EXPECT_FALSE((section.characteristics & 0x20000000u) != 0 &&
                     (section.characteristics & 0x80000000u) != 0)
            << section.name;
    }
}

TEST_F(GameImageTest, TheManifestAsksForPerMonitorDpiAndNoElevation) {
    std::string manifest = Text(Find(game, RT_MANIFEST, 1));
    ASSERT_FALSE(manifest.empty()) << "no manifest resource 1";
    for (const char* wanted :
         {"PerMonitorV2", "true/pm", "level=\"asInvoker\"", "version=\"" TOVRIN_VERSION ".0\"",
          "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
        EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted;
    }
}

// What Explorer's properties show: the fixed version numbers and the strings, all this build's.
TEST_F(GameImageTest, TheVersionResourceCarriesThisBuildsVersion) {
    const Resource* version = Find(game, RT_VERSION, 0);
    ASSERT_NE(version, nullptr) << "no version resource";
    VersionBlock root = ReadBlock(version->data, 0);
    ASSERT_EQ(root.key, "VS_VERSION_INFO");
    ASSERT_GE(root.valueLength, 52u);
    EXPECT_EQ(U32(version->data, root.value), 0xFEEF04BDu);
    std::vector<uint16_t> parts = VersionParts(TOVRIN_VERSION);
    for (size_t field : {8u, 16u}) { // the file's version, then the product's
        uint32_t high = U32(version->data, root.value + field);
        uint32_t low = U32(version->data, root.value + field + 4);
        EXPECT_EQ(high, static_cast<uint32_t>(parts[0] << 16 | parts[1])) << field;
        EXPECT_EQ(low, static_cast<uint32_t>(parts[2] << 16 | parts[3])) << field;
    }
    std::set<std::string> strings = VersionStrings(version->data);
    for (const char* wanted :
         {"FileVersion=" TOVRIN_VERSION, "ProductVersion=" TOVRIN_VERSION, "ProductName=Tovrin",
          "FileDescription=Tovrin", "OriginalFilename=tovrin.exe"}) {
        EXPECT_EQ(strings.count(wanted), 1u) << wanted;
    }
}

// The icon group holds every size Windows asks for, from the title bar's to Explorer's largest,
// and each entry's picture is there at the size the group says.
TEST_F(GameImageTest, TheIconGroupHoldsEverySizeWithItsPicture) {
    const Resource* group = Find(game, RT_GROUP_ICON, 0);
    ASSERT_NE(group, nullptr) << "no icon group";
    ASSERT_EQ(U16(group->data, 2), 1) << "not an icon group";
    uint16_t count = U16(group->data, 4);
    std::set<int> sizes;
    for (uint16_t i = 0; i < count; ++i) {
        size_t entry = 6 + 14 * static_cast<size_t>(i);
        int width = group->data[entry] == 0 ? 256 : group->data[entry];
        int height = group->data[entry + 1] == 0 ? 256 : group->data[entry + 1];
        EXPECT_EQ(width, height);
        sizes.insert(width);
        const Resource* picture = Find(game, RT_ICON, U16(group->data, entry + 12));
        ASSERT_NE(picture, nullptr) << width;
        EXPECT_EQ(picture->data.size(), U32(group->data, entry + 8)) << width;
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 64, 128, 256}));
}

// The installer's own window is sharp at any display scaling.
TEST(InstallerImageTest, TheInstallersManifestIsDpiAware) {
    Image installer = ReadImage(TOVRIN_WINDOWS_INSTALLER);
    ASSERT_TRUE(installer.valid);
    std::string manifest = Text(Find(installer, RT_MANIFEST, 0));
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos) << manifest;
}

} // namespace
