// dialog_font.cpp: renders the desktop dialog's two faces (DejaVu Sans and Sans Bold) glyph by
// glyph with FreeType's hinting and packs them into one atlas with a text file of metrics, which
// the build turns into the table the dialog draws from.
#include "tools/artgen/dialog_font.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "tools/artgen/canvas.h"

namespace {

// 13 pixels is the size desktops use for dialog text at 96 dots per inch.
constexpr int PIXELS = 13;
constexpr int FIRST_CODE = 32;
constexpr int LAST_CODE = 126;
constexpr int ATLAS_WIDTH = 256;
constexpr int GAP = 1; // between glyphs, so no glyph's filtering reaches its neighbour

struct FaceSource {
    const char* name;
    const char* file;
};

constexpr FaceSource FACES[] = {{"regular", "DejaVuSans.ttf"}, {"bold", "DejaVuSans-Bold.ttf"}};

struct Glyph {
    int code;
    int width;
    int height;
    int left;
    int top;
    int advance;
    std::vector<uint8_t> coverage;
    int x = 0; // place in the atlas
    int y = 0;
};

struct RenderedFace {
    const char* name;
    int ascent;
    int descent;
    int lineHeight;
    std::vector<Glyph> glyphs;
    std::vector<std::string> kerning; // "kern FIRST SECOND PIXELS" lines
};

int Round26(long value) {
    return static_cast<int>((value + 32) >> 6);
}

bool Render(FT_Library library, const std::string& directory, const FaceSource& source,
            RenderedFace* out) {
    std::string path = directory + "/" + source.file;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "artgen: cannot open font %s\n", path.c_str());
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, PIXELS);
    out->name = source.name;
    out->ascent = Round26(face->size->metrics.ascender);
    out->descent = -Round26(face->size->metrics.descender);
    out->lineHeight = Round26(face->size->metrics.height);
    bool ok = true;
    for (int code = FIRST_CODE; code <= LAST_CODE && ok; ++code) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(code),
                         FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) {
            std::fprintf(stderr, "artgen: %s has no glyph for %d\n", source.file, code);
            ok = false;
            break;
        }
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Glyph glyph{code,
                    static_cast<int>(bitmap.width),
                    static_cast<int>(bitmap.rows),
                    slot->bitmap_left,
                    slot->bitmap_top,
                    Round26(slot->advance.x),
                    {}};
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned col = 0; col < bitmap.width; ++col) {
                glyph.coverage.push_back(bitmap.buffer[row * bitmap.pitch + col]);
            }
        }
        out->glyphs.push_back(std::move(glyph));
    }
    if (ok && FT_HAS_KERNING(face)) {
        for (int first = FIRST_CODE; first <= LAST_CODE; ++first) {
            for (int second = FIRST_CODE; second <= LAST_CODE; ++second) {
                FT_Vector kern{};
                FT_Get_Kerning(face, FT_Get_Char_Index(face, static_cast<FT_ULong>(first)),
                               FT_Get_Char_Index(face, static_cast<FT_ULong>(second)),
                               FT_KERNING_DEFAULT, &kern);
                int pixels = Round26(kern.x);
                if (pixels != 0) {
                    out->kerning.push_back("kern " + std::to_string(first) + " " +
                                           std::to_string(second) + " " + std::to_string(pixels));
                }
            }
        }
    }
    FT_Done_Face(face);
    return ok;
}

// Shelf packing in code order: simple, and the same input always gives the same atlas.
int Pack(std::vector<RenderedFace>& faces) {
    int x = 0;
    int y = 0;
    int shelf = 0;
    for (RenderedFace& face : faces) {
        for (Glyph& glyph : face.glyphs) {
            if (x + glyph.width > ATLAS_WIDTH) {
                x = 0;
                y += shelf + GAP;
                shelf = 0;
            }
            glyph.x = x;
            glyph.y = y;
            x += glyph.width + GAP;
            shelf = std::max(shelf, glyph.height);
        }
    }
    return y + shelf;
}

} // namespace

bool WriteDialogFont(const std::string& fontDirectory, const std::string& folder) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "artgen: FreeType does not start\n");
        return false;
    }
    std::vector<RenderedFace> faces;
    bool ok = true;
    for (const FaceSource& source : FACES) {
        RenderedFace face{};
        ok = ok && Render(library, fontDirectory, source, &face);
        faces.push_back(std::move(face));
    }
    FT_Done_FreeType(library);
    if (!ok) {
        return false;
    }
    int height = Pack(faces);
    RgbImage atlas{ATLAS_WIDTH, height, {}};
    atlas.rgb.assign(static_cast<size_t>(ATLAS_WIDTH) * height * 3, 255);
    std::string text = "# font.txt: the desktop dialog's font, its glyphs in font.png (coverage as "
                       "black ink on white).\n"
                       "# Drawn by tools/artgen from DejaVu Sans (make art); do not edit.\n"
                       "# face NAME PIXELS ASCENT DESCENT LINE_HEIGHT\n"
                       "# glyph CODE X Y WIDTH HEIGHT LEFT TOP ADVANCE (LEFT, TOP: from the pen "
                       "on the baseline, TOP upwards)\n"
                       "# kern FIRST SECOND PIXELS\n";
    for (const RenderedFace& face : faces) {
        text += "face " + std::string(face.name) + " " + std::to_string(PIXELS) + " " +
                std::to_string(face.ascent) + " " + std::to_string(face.descent) + " " +
                std::to_string(face.lineHeight) + "\n";
        for (const Glyph& glyph : face.glyphs) {
            for (int row = 0; row < glyph.height; ++row) {
                for (int col = 0; col < glyph.width; ++col) {
                    uint8_t ink = glyph.coverage[static_cast<size_t>(row) * glyph.width + col];
                    size_t at =
                        (static_cast<size_t>(glyph.y + row) * ATLAS_WIDTH + glyph.x + col) * 3;
                    for (int c = 0; c < 3; ++c) {
                        atlas.rgb[at + c] = static_cast<uint8_t>(255 - ink);
                    }
                }
            }
            text += "glyph " + std::to_string(glyph.code) + " " + std::to_string(glyph.x) + " " +
                    std::to_string(glyph.y) + " " + std::to_string(glyph.width) + " " +
                    std::to_string(glyph.height) + " " + std::to_string(glyph.left) + " " +
                    std::to_string(glyph.top) + " " + std::to_string(glyph.advance) + "\n";
        }
        for (const std::string& line : face.kerning) {
            text += line + "\n";
        }
    }
    std::filesystem::create_directories(folder);
    std::string png = folder + "/font.png";
    if (!WritePng(png, atlas)) {
        std::fprintf(stderr, "artgen: cannot write %s\n", png.c_str());
        return false;
    }
    std::string metrics = folder + "/font.txt";
    std::ofstream out(metrics, std::ios::binary);
    out << text;
    if (!out.flush()) {
        std::fprintf(stderr, "artgen: cannot write %s\n", metrics.c_str());
        return false;
    }
    return true;
}
