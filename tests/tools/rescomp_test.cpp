// rescomp_test.cpp: the resource compiler run on small resource trees: what it generates from
// them, and the one message that stops the build when a picture is missing, the wrong size or
// unreadable, or a description is wrong.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "images/images.h"

namespace {

namespace fs = std::filesystem;

// Four single bytes in this order are laid out just as PNG_FORMAT_RGBA expects, so a vector of
// them goes straight to libpng.
struct Rgba {
    uint8_t r, g, b, a;
};

// The vector must hold width x height pixels, top row first; libpng gets only the pointer and
// reads as many as the sizes say.
void WritePng(const fs::path& path, uint32_t width, uint32_t height,
              const std::vector<Rgba>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr), 0);
}

void WriteText(const fs::path& path, const std::string& text) {
    // Opening the stream empties an existing file, which lets a fault case replace a whole
    // description. The file is closed at the end of the statement, before the compiler runs.
    std::ofstream(path) << text;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // A file that cannot be opened gives an empty string, not an error.
    text << in.rdbuf();
    return text.str();
}

constexpr Rgba RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255},
    WHITE{255, 255, 255, 255}, SEE_THROUGH_GREY{9, 8, 7, 0};

// A tree of its own for each test: three images (5 plain, 6 packed, 7 plain with a fully
// transparent pixel), a string, an icon group and an accelerator.
struct ResourceTree {
    void Create() {
        // A parameterised test's name holds a '/', which would leave its first part behind as
        // an empty folder.
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        // The process id keeps test processes running side by side out of each other's tree, and
        // the test's name separates tests within one process.
        root =
            fs::temp_directory_path() / ("rescomp-test-" + std::to_string(getpid()) + "-" + name);
        // Leftovers of an earlier run with the same process id are cleared, since an old
        // module.cpp would upset the check that a failed run writes none.
        fs::remove_all(root);
        // The folders must exist before the files: a stream does not create them, and WriteText
        // reports no failure.
        fs::create_directories(root / "resources" / "images");
        fs::create_directories(root / "resources" / "icon");
        WriteText(root / "resources" / "manifest",
                  "# test images\n5 plain 2 2\n6 packed 3 2\n7 plain 1 1\n");
        WriteText(root / "resources" / "strings", "1 Hello world\n");
        WriteText(root / "resources" / "icons", "101 icon/icon.png 2 1\n");
        WriteText(root / "resources" / "accelerators", "2 Ctrl Q 40000\n");
        WritePng(Image(5), 2, 2, {RED, GREEN, BLUE, WHITE});
        // Stored bottom row first, this picture reads red, red, blue, then three reds, so the
        // repeated pixels give the packer something to copy.
        WritePng(Image(6), 3, 2, {RED, RED, RED, RED, RED, BLUE});
        WritePng(Image(7), 1, 1, {SEE_THROUGH_GREY});
        WritePng(root / "resources" / "icon" / "icon.png", 2, 1, {GREEN, BLUE});
    }
    void Remove() const { fs::remove_all(root); }

    fs::path Image(int id) const {
        return root / "resources" / "images" / (std::to_string(id) + ".png");
    }
    fs::path Output() const { return root / "out" / "module.cpp"; }
    fs::path Packed(int id) const {
        return root / "out" / "packed" / (std::to_string(id) + ".packed");
    }

    // Runs the compiler; its exit status, with what it wrote on stderr in `messages`.
    int Run() {
        // The shell opens the stderr file before the compiler starts, so this folder must exist by
        // then. The packed folder below it is not made here.
        fs::create_directories(root / "out");
        // The arguments are the resource folder, the source file to write and the folder for
        // packed images, in that order.
        const std::string command = std::string(RESCOMP_PATH) + " '" +
                                    (root / "resources").string() + "' '" + Output().string() +
                                    "' '" + (root / "out" / "packed").string() + "' 2> '" +
                                    (root / "out" / "stderr").string() + "'";
        const int status = std::system(command.c_str());
        messages = ReadText(root / "out" / "stderr");
        // A process that did not exit normally gives -1, so it cannot pass for the exit status 1
        // that the fault tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The bytes of one generated array, read back from the source.
    std::vector<uint8_t> Array(const std::string& symbol) const {
        const std::string source = ReadText(Output());
        // The opening bracket is part of the search, so IMAGE_5 cannot match a longer name such as
        // IMAGE_52.
        const size_t start = source.find("const uint8_t " + symbol + "[");
        EXPECT_NE(start, std::string::npos) << symbol;
        // For a missing symbol the failure is recorded above; npos + 1 then wraps to 0 and parsing
        // starts at the top of the text instead of throwing.
        std::istringstream in(source.substr(source.find('{', start) + 1));
        std::vector<uint8_t> bytes;
        unsigned value = 0;
        char comma = 0;
        // Numbers are read into an unsigned, because reading into a uint8_t would take one
        // character. The values must be decimal. Any character may follow a value, so the last one
        // counts whether a comma or the closing brace comes next.
        while (in >> value >> comma) {
            bytes.push_back(static_cast<uint8_t>(value));
        }
        return bytes;
    }

    fs::path root;
    std::string messages;
};

// The tree is made anew for each test and removed even when an ASSERT ends the test early.
class Rescomp : public testing::Test {
  protected:
    void SetUp() override { tree.Create(); }
    void TearDown() override { tree.Remove(); }
    ResourceTree tree;
};

TEST_F(Rescomp, ConvertsPicturesToThePlainLayout) {
    ASSERT_EQ(tree.Run(), 0) << tree.messages;
    EXPECT_EQ(tree.messages, "");
    // Bottom row first; each pixel 0, blue, green, red.
    EXPECT_EQ(tree.Array("IMAGE_5"), (std::vector<uint8_t>{2, 0,   0, 0,   2, 0,   0,   0,   //
                                                           0, 255, 0, 0,   0, 255, 255, 255, //
                                                           0, 0,   0, 255, 0, 0,   255, 0}));
    // Alpha plays no part: a fully transparent pixel keeps its colour.
    EXPECT_EQ(tree.Array("IMAGE_7"), (std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 0, 0, 0, 7, 8, 9}));
    // The text is stored without a terminator or a length, and the space inside it survives the
    // split from the id.
    EXPECT_EQ(tree.Array("STRING_1"),
              (std::vector<uint8_t>{'H', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}));
    // The group starts with a count of 1 and then the image's size, 16, which is 8 header bytes
    // plus 2 x 1 x 4 of pixels. The image follows in the same plain layout: green, then blue.
    EXPECT_EQ(tree.Array("ICON_GROUP_101"),
              (std::vector<uint8_t>{1, 0, 0,   0, 16, 0,   0, 0, 2, 0, 0, 0, 1, 0, 0, 0, //
                                    0, 0, 255, 0, 0,  255, 0, 0}));
    // An entry is three 16-bit values, low byte first: the flags, the key and the command. 40000
    // is 0x9C40, so it appears as 0x40, 0x9C.
    EXPECT_EQ(tree.Array("ACCELERATORS_2"), (std::vector<uint8_t>{0x09, 0, 'Q', 0, 0x40, 0x9C}));
    const std::string source = ReadText(tree.Output());
    EXPECT_NE(source.find("{RESOURCE_IMAGE, 6, IMAGE_6,"), std::string::npos);
    // Six entries: three images, one string, one icon group and one accelerator table.
    EXPECT_NE(source.find("const ModuleRecord PROGRAM_MODULE = {ENTRIES, 6};"), std::string::npos);
}

TEST_F(Rescomp, PacksThePackedImagesAndLeavesThemAsFiles) {
    ASSERT_EQ(tree.Run(), 0) << tree.messages;
    const std::string packedText = ReadText(tree.Packed(6));
    const std::vector<uint8_t> packed(packedText.begin(), packedText.end());
    EXPECT_EQ(tree.Array("IMAGE_6"), packed);
    EXPECT_FALSE(fs::exists(tree.Packed(5)));
    std::vector<uint8_t> plain(UNPACK_BUFFER_SIZE);
    // The arguments are evaluated first, so the image is unpacked into the full buffer before the
    // vector shrinks to the bytes written.
    plain.resize(UnpackImage(packed.data(), static_cast<uint32_t>(packed.size()), plain.data()));
    std::vector<uint8_t> expected{3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 0, 0};
    expected.insert(expected.end(), {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    EXPECT_EQ(plain, expected);
}

struct FaultCase {
    std::string name;
    // This runs after the whole tree is made and before the compiler, so each case spoils one
    // thing in a tree that otherwise compiles.
    std::function<void(ResourceTree&)> damage;
    std::string message; // the one line the compiler writes
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class Faults : public testing::TestWithParam<FaultCase> {};

TEST_P(Faults, StopWithOneMessageNamingTheResource) {
    ResourceTree tree;
    tree.Create();
    const FaultCase& c = GetParam();
    c.damage(tree);
    EXPECT_EQ(tree.Run(), 1);
    std::string expected = c.message;
    // ROOT stands for the resource folder, whose path is known only at run time. The loop searches
    // from the start after each replacement, so the path itself must not contain ROOT.
    for (size_t at; (at = expected.find("ROOT")) != std::string::npos;) {
        expected.replace(at, 4, (tree.root / "resources").string());
    }
    // The whole of stderr is compared, so a second message fails the test as well.
    EXPECT_EQ(tree.messages, "rescomp: " + expected + "\n");
    // A failed run must leave no source file behind that a build could go on to compile.
    EXPECT_FALSE(fs::exists(tree.Output()));
    tree.Remove();
}

INSTANTIATE_TEST_SUITE_P(
    Rescomp, Faults,
    testing::Values(
        FaultCase{"MissingImage", [](ResourceTree& t) { fs::remove(t.Image(6)); },
                  "image 6: ROOT/images/6.png: missing"},
        FaultCase{"WrongSize",
                  [](ResourceTree& t) {
                      // The picture itself is valid; only its width of 1 disagrees with the
                      // manifest's 2 x 2.
                      WritePng(t.Image(5), 1, 2, {RED, RED});
                  },
                  "image 5: ROOT/images/5.png is 1 x 2, the catalogue says 2 x 2"},
        FaultCase{"NotAPicture", [](ResourceTree& t) { WriteText(t.Image(7), "not a picture"); },
                  "image 7: ROOT/images/7.png: Not a PNG file"},
        FaultCase{"BadStorage",
                  [](ResourceTree& t) {
                      WriteText(t.root / "resources" / "manifest", "5 squashed 2 2\n");
                  },
                  "ROOT/manifest:1: storage must be plain or packed"},
        FaultCase{"ImageListedTwice",
                  [](ResourceTree& t) {
                      WriteText(t.root / "resources" / "manifest", "5 plain 2 2\n\n5 plain 2 2\n");
                  },
                  "ROOT/manifest:3: image 5 listed twice"},
        FaultCase{"MissingIcon",
                  [](ResourceTree& t) { fs::remove(t.root / "resources" / "icon" / "icon.png"); },
                  "icon group 101: ROOT/icon/icon.png: missing"},
        FaultCase{"BadAcceleratorKey",
                  [](ResourceTree& t) {
                      // Only the case of the letter differs from the valid line, so a lower-case
                      // key must be refused, not converted.
                      WriteText(t.root / "resources" / "accelerators", "2 Ctrl q 40000\n");
                  },
                  "ROOT/accelerators:1: key must be one capital letter or digit"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

} // namespace
