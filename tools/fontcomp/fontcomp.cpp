// fontcomp.cpp: the font compiler. Reads the dialog font's atlas (a PNG of black ink on white)
// and its metrics file, and writes a C++ source defining DIALOG_FACES (platform/desktop/
// dialog_font.h): each glyph's coverage cut out of the atlas, its offsets, advance and kerning.
//
// Any fault stops it with one line on stderr naming the file and line, and nothing is written,
// so the build fails there.
//
// usage: fontcomp ATLAS.png METRICS.txt OUT.cpp
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns the atlas and its metrics into source text in three steps that main runs in order: decode
// the picture, parse and check the metrics against its size, then print the tables. The checks
// come first because the printing step indexes the pixels with no bounds tests of its own. A
// problem in any step is thrown as a Fault and reported in main, the only place that writes a
// file.
constexpr int FIRST_CODE = 32;
constexpr int LAST_CODE = 126;
// Both ends count: 126 - 32 + 1 = 95 glyphs in a face.
constexpr int GLYPH_COUNT = LAST_CODE - FIRST_CODE + 1;
// In the order of DialogFaceId.
const char* const FACE_NAMES[] = {"regular", "bold"};
// Must equal the number of entries in FACE_NAMES, which is indexed up to this bound.
constexpr int FACE_COUNT = 2;

struct Fault {
    std::string message;
};

// A rectangle in the atlas plus its placement, in pixels. `seen` tells a glyph that was listed
// with all zeros from one never listed.
struct Glyph {
    bool seen = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int advance = 0;
};

struct Kern {
    int first;
    int second;
    int pixels;
};

struct Face {
    std::string name;
    int pixels = 0;
    int ascent = 0;
    int descent = 0;
    int lineHeight = 0;
    Glyph glyphs[GLYPH_COUNT];
    std::vector<Kern> kerning;
};

struct Atlas {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> grey; // row after row from the top
};

Atlas ReadAtlas(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        throw Fault{path + ": not a readable PNG (" + image.message + ")"};
    }
    image.format = PNG_FORMAT_GRAY;
    Atlas atlas;
    atlas.width = static_cast<int>(image.width);
    atlas.height = static_cast<int>(image.height);
    // One byte a pixel. The row stride of 0 passed below means tightly packed rows, which is what
    // the y * width + x indexing in Generate relies on.
    atlas.grey.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, atlas.grey.data(), 0, nullptr) == 0) {
        // The message is copied out before the image is freed.
        std::string reason = image.message;
        png_image_free(&image);
        throw Fault{path + ": not a readable PNG (" + reason + ")"};
    }
    return atlas;
}

// Reads the next field of a line and holds it to low..high, both included. A value too big for a
// long fails the read and is reported as not a number. Text stuck to the digits, as in "12px",
// stays in the stream and trips the next field or the check for leftovers.
int Number(std::istringstream& in, const std::string& where, const char* what, int low, int high) {
    long value = 0;
    if (!(in >> value)) {
        throw Fault{where + ": " + what + " missing or not a number"};
    }
    if (value < low || value > high) {
        throw Fault{where + ": " + what + " " + std::to_string(value) + " outside " +
                    std::to_string(low) + ".." + std::to_string(high)};
    }
    return static_cast<int>(value);
}

std::vector<Face> ReadMetrics(const std::string& path, const Atlas& atlas) {
    std::ifstream file(path);
    if (!file) {
        throw Fault{path + ": cannot be read"};
    }
    std::vector<Face> faces;
    std::string line;
    // Blank and comment lines are counted too, so the number in a message matches the one an
    // editor shows.
    for (int number = 1; std::getline(file, line); ++number) {
        // Lets a file with Windows line ends parse the same way.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::string where = path + ":" + std::to_string(number);
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "face") {
            // Tested before the name below is looked up, which keeps the index inside FACE_NAMES.
            if (static_cast<int>(faces.size()) == FACE_COUNT) {
                throw Fault{where + ": more than " + std::to_string(FACE_COUNT) + " faces"};
            }
            Face face;
            in >> face.name;
            // Faces must come in the fixed order, since their position becomes their index in the
            // generated table. A missing name reads as empty and fails here as well.
            if (face.name != FACE_NAMES[faces.size()]) {
                throw Fault{where + ": face \"" + face.name + "\" where \"" +
                            FACE_NAMES[faces.size()] + "\" belongs"};
            }
            face.pixels = Number(in, where, "size", 1, 200);
            face.ascent = Number(in, where, "ascent", 0, 400);
            face.descent = Number(in, where, "descent", 0, 400);
            face.lineHeight = Number(in, where, "line height", 1, 400);
            faces.push_back(std::move(face));
        } else if (kind == "glyph" || kind == "kern") {
            if (faces.empty()) {
                throw Fault{where + ": " + kind + " before any face"};
            }
            // Glyph and kern lines belong to the latest face line. The reference is taken afresh
            // for each line because adding a face may move the vector's contents.
            Face& face = faces.back();
            if (kind == "glyph") {
                int code = Number(in, where, "code", FIRST_CODE, LAST_CODE);
                Glyph& glyph = face.glyphs[code - FIRST_CODE];
                if (glyph.seen) {
                    throw Fault{where + ": glyph " + std::to_string(code) + " given twice"};
                }
                glyph.seen = true;
                glyph.x = Number(in, where, "x", 0, atlas.width);
                glyph.y = Number(in, where, "y", 0, atlas.height);
                // The limit is the room left beside x, so the rectangle cannot leave the atlas: in
                // one 256 wide, x = 250 allows a width of 0 to 6. Height works the same way, so x
                // and y must be read first.
                glyph.width = Number(in, where, "width", 0, atlas.width - glyph.x);
                glyph.height = Number(in, where, "height", 0, atlas.height - glyph.y);
                glyph.left = Number(in, where, "left", -200, 200);
                glyph.top = Number(in, where, "top", -200, 200);
                glyph.advance = Number(in, where, "advance", 0, 400);
            } else {
                Kern kern{};
                kern.first = Number(in, where, "first code", FIRST_CODE, LAST_CODE);
                kern.second = Number(in, where, "second code", FIRST_CODE, LAST_CODE);
                kern.pixels = Number(in, where, "kerning", -100, 100);
                if (!face.kerning.empty()) {
                    const Kern& last = face.kerning.back();
                    // Pairs must rise strictly by first code, then second. After (65, 84), (65,
                    // 86) and (66, 32) pass, while (65, 84) again or (65, 70) is refused.
                    if (kern.first < last.first ||
                        (kern.first == last.first && kern.second <= last.second)) {
                        throw Fault{where + ": kerning pairs out of order"};
                    }
                }
                face.kerning.push_back(kern);
            }
        } else {
            throw Fault{where + ": unknown line \"" + kind + "\""};
        }
        std::string rest;
        if (in >> rest) {
            throw Fault{where + ": unexpected \"" + rest + "\" at the end"};
        }
    }
    // Extra faces were refused above, so this catches too few.
    if (static_cast<int>(faces.size()) != FACE_COUNT) {
        throw Fault{path + ": " + std::to_string(faces.size()) + " faces where " +
                    std::to_string(FACE_COUNT) + " belong"};
    }
    // A gap would print as an empty glyph with no advance, so each code must have been listed.
    for (const Face& face : faces) {
        for (int i = 0; i < GLYPH_COUNT; ++i) {
            if (!face.glyphs[i].seen) {
                throw Fault{path + ": face " + face.name + " has no glyph " +
                            std::to_string(FIRST_CODE + i)};
            }
        }
    }
    return faces;
}

// Prints the coverage and kerning arrays first, then the face table that names them. The output
// depends only on the arguments, so equal input gives equal text.
std::string Generate(const std::vector<Face>& faces, const Atlas& atlas) {
    std::ostringstream out;
    out << "// Generated by tools/fontcomp from resources/dialog/font.png and font.txt; do not "
           "edit.\n"
           "#include \"platform/desktop/dialog_font.h\"\n\nnamespace {\n";
    for (size_t f = 0; f < faces.size(); ++f) {
        const Face& face = faces[f];
        out << "\nconst uint8_t COVERAGE_" << f << "[] = {";
        size_t written = 0;
        for (const Glyph& glyph : face.glyphs) {
            for (int row = 0; row < glyph.height; ++row) {
                for (int col = 0; col < glyph.width; ++col) {
                    size_t at = static_cast<size_t>(glyph.y + row) * atlas.width + glyph.x + col;
                    // Ink is dark in the atlas but coverage counts up: black 0 becomes 255, white
                    // 255 becomes 0. The subtraction also yields an int, so the stream prints a
                    // number and not a character.
                    out << (written % 24 == 0 ? "\n    " : " ") << 255 - atlas.grey[at] << ",";
                    ++written;
                }
            }
        }
        // An array needs at least one element, so a face without pixels gets a filler byte that no
        // glyph refers to.
        if (written == 0) {
            out << "0";
        }
        out << "\n};\n\nconst DialogKern KERNING_" << f << "[] = {";
        for (size_t k = 0; k < face.kerning.size(); ++k) {
            const Kern& kern = face.kerning[k];
            out << (k % 6 == 0 ? "\n    " : " ") << "{" << kern.first << ", " << kern.second << ", "
                << kern.pixels << "},";
        }
        // The same filler for kerning; the count printed in the face table stays 0.
        if (face.kerning.empty()) {
            out << "{0, 0, 0}";
        }
        out << "\n};\n";
    }
    out << "\n} // namespace\n\nconst DialogFace DIALOG_FACES[DIALOG_FACE_COUNT] = {\n";
    for (size_t f = 0; f < faces.size(); ++f) {
        const Face& face = faces[f];
        out << "    // " << face.name << "\n    {" << face.pixels << ", " << face.ascent << ", "
            << face.descent << ", " << face.lineHeight << ",\n     {";
        // Offsets are recomputed, not stored, so this loop must visit glyphs in the same order as
        // the coverage loop above. If the first glyph is empty and the second is 3 x 10, their
        // offsets are both 0 and the third's is 30.
        uint32_t offset = 0;
        for (int i = 0; i < GLYPH_COUNT; ++i) {
            const Glyph& glyph = face.glyphs[i];
            out << (i % 3 == 0 ? "\n      " : " ") << "{" << glyph.width << ", " << glyph.height
                << ", " << glyph.left << ", " << glyph.top << ", " << glyph.advance << ", "
                << offset << "},";
            offset += static_cast<uint32_t>(glyph.width * glyph.height);
        }
        out << "\n     },\n     KERNING_" << f << ", " << face.kerning.size() << ", COVERAGE_" << f
            << "},\n";
    }
    out << "};\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: fontcomp ATLAS.png METRICS.txt OUT.cpp\n");
        return 2;
    }
    try {
        Atlas atlas = ReadAtlas(argv[1]);
        std::vector<Face> faces = ReadMetrics(argv[2], atlas);
        std::string source = Generate(faces, atlas);
        // Written aside and moved into place, so a failed run never leaves half a table.
        std::string target = argv[3];
        // Beside the target, so the rename stays within one file system.
        std::string partial = target + ".partial";
        {
            // The inner block closes the stream before the rename. Binary mode keeps line ends the
            // same on every platform.
            std::ofstream out(partial, std::ios::binary);
            out << source;
            // Also catches a file that did not open, since the failed state carries through the
            // write.
            if (!out.flush()) {
                throw Fault{partial + ": cannot be written"};
            }
        }
        std::error_code code;
        std::filesystem::rename(partial, target, code);
        if (code) {
            throw Fault{target + ": cannot be written (" + code.message() + ")"};
        }
    } catch (const Fault& fault) {
        std::fprintf(stderr, "fontcomp: %s\n", fault.message.c_str());
        return 1;
    }
    return 0;
}
