// rescomp.cpp: the resource compiler. Reads the resource sources (the image manifest with its PNG
// pictures, the string table, the icon groups and the accelerator tables), turns each picture
// into the plain image layout, packs the images meant to be packed, and writes a C++ source that
// defines PROGRAM_MODULE with every resource. The packed images are also written out as files.
//
// Any fault stops it with one line on stderr naming the resource, and no source is written, so
// the build fails there.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "images/images.h"
#include "platform/platform.h"
#include "tools/packer/pack.h"

namespace {

// Thrown by value from the compile steps and their helpers, and caught in main, which prints the
// message and exits with 1. The thrower puts the resource name or file and line number into the
// message, since main adds nothing but the program name.
struct Fault {
    std::string message;
};

// One finished resource, ready to be written out. The symbol becomes the name of a C++ array in
// the generated source, so it must be a valid identifier and differ from the others; the prefix
// for the kind plus the id gives that, as in IMAGE_12 and STRING_12.
struct Resource {
    ResourceKind kind;
    uint16_t id;
    std::string symbol;
    std::vector<uint8_t> bytes;
};

// Low byte first, whatever the byte order of the machine running the tool: 0x1234 is appended as
// 34 12. Bits above the low 16 are dropped, so callers check the range beforehand.
void PutU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Low half first, which with PutU16 gives four bytes in little-endian order: 0x00010203 becomes 03
// 02 01 00.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// One picture, RGB, top row first.
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    // Three bytes a pixel with no padding between rows, so row y starts at y * width * 3.
    std::vector<uint8_t> rgb;
};

// Owns what ReadPicture opens, so that its early returns and its error path release everything
// without separate clean-up code. The members may still be null when it is destroyed, as when the
// file did not open.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
    ~PngReader() {
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        if (file != nullptr) {
            std::fclose(file);
        }
    }
};

// libpng requires that an error handler does not return. The message goes into the string that
// ReadPicture registered as the error pointer, then the jump lands at its setjmp, which reports
// failure.
void PngError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print to stderr; a picture that merely causes
// warnings is still accepted.
void PngWarning(png_structp, png_const_charp) {}

// Any PNG as 8-bit RGB: palettes and grey expanded, 16-bit cut to 8, alpha dropped (white, not
// transparency, is what the game leaves out).
bool ReadPicture(const std::string& path, Picture* picture, std::string* error) {
    // Failure is reported through the error string rather than a Fault because the resource name
    // is known only to the caller, which puts it in front.
    PngReader reader;
    reader.file = std::fopen(path.c_str(), "rb");
    if (reader.file == nullptr) {
        *error = errno == ENOENT ? "missing" : std::strerror(errno);
        return false;
    }
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, error, PngError, PngWarning);
    // The info structure stays null if either creation fails, so the single test below covers both
    // cases.
    reader.info = reader.png != nullptr ? png_create_info_struct(reader.png) : nullptr;
    if (reader.info == nullptr) {
        *error = "out of memory";
        return false;
    }
    // Declared ahead of setjmp on purpose: a jump past an object constructed after it would bypass
    // that object's destructor, which C++ leaves undefined. Keep new objects with destructors
    // above this point too.
    std::vector<png_bytep> rows;
    // Returns 0 at first and the reading goes on; a libpng error further down comes back here with
    // 1. It must be set before the first libpng call that reads from the file.
    if (setjmp(png_jmpbuf(reader.png))) {
        if (error->empty()) {
            *error = "not a readable PNG";
        }
        return false;
    }
    png_init_io(reader.png, reader.file);
    png_read_info(reader.png, reader.info);
    const png_byte colour = png_get_color_type(reader.png, reader.info);
    // The conversions are requested here, after png_read_info has supplied the colour type and
    // before png_read_update_info makes them effective. Later requests would not be reflected in
    // the row size checked below.
    if (colour == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(reader.png);
    }
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
        // Grey samples of 1, 2 or 4 bits are widened to whole bytes first, then each grey value is
        // repeated as red, green and blue.
        png_set_expand_gray_1_2_4_to_8(reader.png);
        png_set_gray_to_rgb(reader.png);
    }
    png_set_strip_16(reader.png);
    png_set_strip_alpha(reader.png);
    // Lets png_read_image make the several passes of an interlaced PNG and leave full rows.
    png_set_interlace_handling(reader.png);
    png_read_update_info(reader.png, reader.info);
    picture->width = png_get_image_width(reader.png, reader.info);
    picture->height = png_get_image_height(reader.png, reader.info);
    // Checks that the conversions really gave three bytes a pixel, for example 96 bytes for a row
    // 32 wide. The buffer below is sized on that assumption, and libpng would write past a row if
    // it were wrong.
    if (png_get_rowbytes(reader.png, reader.info) != picture->width * 3) {
        *error = "unexpected pixel layout";
        return false;
    }
    picture->rgb.assign(static_cast<size_t>(picture->width) * picture->height * 3, 0);
    rows.resize(picture->height);
    // libpng fills rows through an array of pointers; these all point into the one rgb buffer,
    // which must not be resized until the reading is done.
    for (uint32_t y = 0; y < picture->height; ++y) {
        rows[y] = picture->rgb.data() + static_cast<size_t>(y) * picture->width * 3;
    }
    png_read_image(reader.png, rows.data());
    // Reads on to the end of the PNG, so damage after the pixel data also counts as an error.
    png_read_end(reader.png, nullptr);
    return true;
}

// The plain image layout: width, height, then 4-byte pixels 0, blue, green, red, bottom row
// first.
std::vector<uint8_t> PlainImage(const Picture& picture) {
    std::vector<uint8_t> plain;
    plain.reserve(8 + static_cast<size_t>(picture.width) * picture.height * 4);
    PutU32(plain, picture.width);
    PutU32(plain, picture.height);
    // The test comes before the decrement, so a height of 2 visits rows 1 and 0, and a height of 0
    // visits none although y is unsigned.
    for (uint32_t y = picture.height; y-- > 0;) {
        const uint8_t* rgb = picture.rgb.data() + static_cast<size_t>(y) * picture.width * 3;
        for (uint32_t x = 0; x < picture.width; ++x, rgb += 3) {
            plain.insert(plain.end(), {0, rgb[2], rgb[1], rgb[0]});
        }
    }
    return plain;
}

// The lines of a source description with comments and blank lines left out, each with its number.
std::vector<std::pair<int, std::string>> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) {
        throw Fault{path.string() + ": cannot be read"};
    }
    std::vector<std::pair<int, std::string>> lines;
    std::string line;
    // The number advances for skipped lines as well, so that messages give the position an editor
    // shows.
    for (int number = 1; std::getline(in, line); ++number) {
        // Removes the carriage return left by CRLF line ends, which would otherwise become part of
        // a string resource's text.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Only a # in the first column starts a comment, so one inside a string's text is kept.
        // The blank test comes first and also catches the empty line.
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') {
            continue;
        }
        lines.emplace_back(number, line);
    }
    return lines;
}

// Does not return, so callers can go on as if the check had passed.
[[noreturn]] void BadLine(const std::filesystem::path& path, int number, const std::string& what) {
    throw Fault{path.string() + ":" + std::to_string(number) + ": " + what};
}

// Accepts 1 to 65535. Some callers use it just for the check and keep the long value as a map key,
// narrowing it later.
uint16_t ParseId(const std::filesystem::path& path, int number, long value) {
    if (value < 1 || value > 0xFFFF) {
        BadLine(path, number, "resource id out of range");
    }
    return static_cast<uint16_t>(value);
}

// Goes through the manifest in order; each picture is read, compared with its listed size,
// converted, and packed if asked. Packed files already written stay in place if a later image
// fails.
void CompileImages(const std::filesystem::path& source, const std::filesystem::path& packedDir,
                   std::vector<Resource>* resources) {
    const std::filesystem::path manifest = source / "manifest";
    std::map<long, bool> seen;
    for (const auto& [number, line] : ReadLines(manifest)) {
        std::istringstream fields(line);
        long id = 0;
        std::string storage;
        long width = 0;
        long height = 0;
        std::string extra;
        // The second read must fail: a fifth field, as in "7 packed 32 32 x", makes the line an
        // error.
        if (!(fields >> id >> storage >> width >> height) || (fields >> extra)) {
            BadLine(manifest, number, "expected: id plain|packed width height");
        }
        if (storage != "plain" && storage != "packed") {
            BadLine(manifest, number, "storage must be plain or packed");
        }
        // Looking up a new id adds it as false, so the first listing passes. The range check
        // inside runs before the id is used for a file name or cast to 16 bits.
        if (seen[ParseId(manifest, number, id)]) {
            BadLine(manifest, number, "image " + std::to_string(id) + " listed twice");
        }
        seen[id] = true;
        const std::string name = "image " + std::to_string(id);
        const std::filesystem::path path = source / "images" / (std::to_string(id) + ".png");
        Picture picture;
        std::string error;
        if (!ReadPicture(path.string(), &picture, &error)) {
            throw Fault{name + ": " + path.string() + ": " + error};
        }
        // A negative size in the manifest turns into a huge unsigned value here and matches no
        // picture.
        if (picture.width != static_cast<unsigned long>(width) ||
            picture.height != static_cast<unsigned long>(height)) {
            throw Fault{name + ": " + path.string() + " is " + std::to_string(picture.width) +
                        " x " + std::to_string(picture.height) + ", the catalogue says " +
                        std::to_string(width) + " x " + std::to_string(height)};
        }
        std::vector<uint8_t> plain = PlainImage(picture);
        Resource resource{
            RESOURCE_IMAGE, static_cast<uint16_t>(id), "IMAGE_" + std::to_string(id), {}};
        if (storage == "plain") {
            resource.bytes = std::move(plain);
        } else {
            if (!PackImage(plain.data(), static_cast<uint32_t>(plain.size()), &resource.bytes)) {
                throw Fault{name + ": too large to be packed"};
            }
            const uint32_t size = static_cast<uint32_t>(resource.bytes.size());
            // The format check comes before the unpacking, so that UnpackImage is run only on data
            // that PackedImageFault accepted.
            if (const char* fault = PackedImageFault(resource.bytes.data(), size)) {
                throw Fault{name + ": the packed image is not well-formed: " + fault};
            }
            // Round trip: the packed bytes are expanded into a full-size buffer, which is cut to
            // the length UnpackImage returns and must then equal the plain image, length included.
            std::vector<uint8_t> unpacked(UNPACK_BUFFER_SIZE);
            unpacked.resize(UnpackImage(resource.bytes.data(), size, unpacked.data()));
            if (unpacked != plain) {
                throw Fault{name + ": the packed image does not unpack to the picture"};
            }
            std::ofstream out(packedDir / (std::to_string(id) + ".packed"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(resource.bytes.data()), size);
            if (!out) {
                throw Fault{name + ": cannot write the packed file into " + packedDir.string()};
            }
        }
        resources->push_back(std::move(resource));
    }
}

// The text is everything after the first space, stored as bytes with no terminator: "12 Hello
// there" gives id 12 and 11 bytes. Further spaces, also trailing ones, belong to the text.
void CompileStrings(const std::filesystem::path& source, std::vector<Resource>* resources) {
    const std::filesystem::path table = source / "strings";
    for (const auto& [number, line] : ReadLines(table)) {
        const size_t space = line.find(' ');
        char* end = nullptr;
        const long id = std::strtol(line.c_str(), &end, 10);
        // The number must end exactly at the first space, so "12x text" and an indented line are
        // refused. The npos test has to stay first, as the pointer sum is meaningless without a
        // space.
        if (space == std::string::npos || end != line.c_str() + space) {
            BadLine(table, number, "expected: id text");
        }
        const std::string text = line.substr(space + 1);
        resources->push_back(Resource{RESOURCE_STRING, ParseId(table, number, id),
                                      "STRING_" + std::to_string(id),
                                      std::vector<uint8_t>(text.begin(), text.end())});
    }
}

// ICON GROUP FORMAT: u32 count, then per icon u32 byte size and a plain image.
void CompileIcons(const std::filesystem::path& source, std::vector<Resource>* resources) {
    const std::filesystem::path list = source / "icons";
    // Lines with the same id form one group, in the order listed, and need not be adjacent. The
    // map makes the groups come out by ascending id.
    std::map<long, std::vector<std::vector<uint8_t>>> groups;
    for (const auto& [number, line] : ReadLines(list)) {
        std::istringstream fields(line);
        long id = 0;
        std::string file;
        unsigned long width = 0;
        unsigned long height = 0;
        if (!(fields >> id >> file >> width >> height)) {
            BadLine(list, number, "expected: id path width height");
        }
        ParseId(list, number, id);
        const std::string name = "icon group " + std::to_string(id);
        Picture picture;
        std::string error;
        if (!ReadPicture((source / file).string(), &picture, &error)) {
            throw Fault{name + ": " + (source / file).string() + ": " + error};
        }
        if (picture.width != width || picture.height != height) {
            throw Fault{name + ": " + (source / file).string() + " is not " +
                        std::to_string(width) + " x " + std::to_string(height)};
        }
        groups[id].push_back(PlainImage(picture));
    }
    for (const auto& [id, icons] : groups) {
        Resource resource{
            RESOURCE_ICON_GROUP, static_cast<uint16_t>(id), "ICON_GROUP_" + std::to_string(id), {}};
        // Two 16 x 16 icons take 4 + 2 * (4 + 1032) = 2076 bytes, where 1032 is the 8-byte image
        // header plus 256 pixels of 4 bytes.
        PutU32(resource.bytes, static_cast<uint32_t>(icons.size()));
        for (const std::vector<uint8_t>& icon : icons) {
            PutU32(resource.bytes, static_cast<uint32_t>(icon.size()));
            resource.bytes.insert(resource.bytes.end(), icon.begin(), icon.end());
        }
        resources->push_back(std::move(resource));
    }
}

// ACCELERATOR FORMAT: 6-byte entries of flags, 0, key, command.
void CompileAccelerators(const std::filesystem::path& source, std::vector<Resource>* resources) {
    const std::filesystem::path list = source / "accelerators";
    std::map<long, std::vector<uint8_t>> tables;
    for (const auto& [number, line] : ReadLines(list)) {
        std::istringstream fields(line);
        long id = 0;
        std::string modifier;
        std::string key;
        long command = 0;
        if (!(fields >> id >> modifier >> key >> command)) {
            BadLine(list, number, "expected: id Ctrl|- key command");
        }
        ParseId(list, number, id);
        if (modifier != "Ctrl" && modifier != "-") {
            BadLine(list, number, "modifier must be Ctrl or -");
        }
        // On Windows the virtual-key codes of A to Z and 0 to 9 equal their ASCII codes, so a key
        // in this range can be stored below as its character value.
        if (key.size() != 1 ||
            !((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= '0' && key[0] <= '9'))) {
            BadLine(list, number, "key must be one capital letter or digit");
        }
        if (command < 0 || command > 0xFFFF) {
            BadLine(list, number, "command out of range");
        }
        // The first line for an id creates its table; later ones append to it, so entries keep
        // their order in the list. Ctrl with S and command 300 adds the flags byte, 0, then 53 00
        // 2C 01 in hex.
        std::vector<uint8_t>& table = tables[id];
        table.push_back(ACCEL_VIRTKEY | (modifier == "Ctrl" ? ACCEL_CONTROL : 0));
        table.push_back(0);
        PutU16(table, static_cast<uint8_t>(key[0]));
        PutU16(table, static_cast<uint32_t>(command));
    }
    for (auto& [id, table] : tables) {
        resources->push_back(Resource{RESOURCE_ACCELERATORS, static_cast<uint16_t>(id),
                                      "ACCELERATORS_" + std::to_string(id), std::move(table)});
    }
}

// The result is pasted into the generated source, so it must spell the enumerator exactly. A new
// kind needs a case here, or its entry would be written with an empty first field.
const char* KindName(ResourceKind kind) {
    switch (kind) {
    case RESOURCE_IMAGE:
        return "RESOURCE_IMAGE";
    case RESOURCE_STRING:
        return "RESOURCE_STRING";
    case RESOURCE_ICON_GROUP:
        return "RESOURCE_ICON_GROUP";
    case RESOURCE_ACCELERATORS:
        return "RESOURCE_ACCELERATORS";
    }
    return "";
}

// Writes one byte array per resource, then the ENTRIES table that refers to them by symbol; the
// arrays have to come first, as C++ needs them declared before use. Table order is the order in
// which main ran the compile steps.
std::string ModuleSource(const std::vector<Resource>& resources) {
    std::string out;
    out +=
        "// Generated by rescomp from the resource sources; rebuilt with every change to them.\n";
    out += "#include \"platform/platform.h\"\n\nnamespace {\n\n";
    // The longest text is "255," with its terminator, 5 bytes.
    char number[8];
    // C++ has no arrays of length zero, so an empty resource, such as a string with no text after
    // its space, gets an array of one zero byte. Its table entry below still records the true
    // size, 0.
    for (const Resource& resource : resources) {
        out += "const uint8_t " + resource.symbol + "[" +
               std::to_string(std::max<size_t>(resource.bytes.size(), 1)) + "] = {";
        for (size_t k = 0; k < resource.bytes.size(); ++k) {
            std::snprintf(number, sizeof number, "%u,", resource.bytes[k]);
            out += k % 24 == 0 ? "\n    " : "";
            out += number;
        }
        out += "\n};\n\n";
    }
    out += "const ResourceEntry ENTRIES[] = {\n";
    for (const Resource& resource : resources) {
        out += std::string("    {") + KindName(resource.kind) + ", " + std::to_string(resource.id) +
               ", " + resource.symbol + ", " + std::to_string(resource.bytes.size()) + "},\n";
    }
    out += "};\n\n} // namespace\n\n";
    out += "const ModuleRecord PROGRAM_MODULE = {ENTRIES, " + std::to_string(resources.size()) +
           "};\n";
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: rescomp SOURCE-DIR OUTPUT.cpp PACKED-DIR\n");
        return 2;
    }
    const std::filesystem::path source = argv[1];
    const std::filesystem::path output = argv[2];
    const std::filesystem::path packedDir = argv[3];
    // Removing the old output first means that a failed run cannot leave an earlier source for the
    // build to pick up. The error is ignored because on a first run there is nothing to remove.
    std::error_code ignored;
    std::filesystem::remove(output, ignored);
    try {
        std::filesystem::create_directories(packedDir);
        std::vector<Resource> resources;
        CompileImages(source, packedDir, &resources);
        CompileStrings(source, &resources);
        CompileIcons(source, &resources);
        CompileAccelerators(source, &resources);
        // The text goes to a neighbouring file that is renamed at the end, so a half-written
        // source never bears the output's name. The inner block destroys the stream, and so closes
        // the file, before the rename.
        const std::filesystem::path partial = output.string() + ".partial";
        {
            std::ofstream out(partial, std::ios::binary);
            const std::string text = ModuleSource(resources);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            if (!out) {
                throw Fault{output.string() + ": cannot be written"};
            }
        }
        std::filesystem::rename(partial, output);
    } catch (const Fault& fault) {
        std::fprintf(stderr, "rescomp: %s\n", fault.message.c_str());
        return 1;
    } catch (const std::filesystem::filesystem_error& error) {
        std::fprintf(stderr, "rescomp: %s\n", error.what());
        return 1;
    }
    return 0;
}
