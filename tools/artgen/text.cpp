// text.cpp: glyph loading and drawing through FreeType with the fonts' own hinting.
#include "tools/artgen/text.h"

#include <cstdio>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// Measuring and drawing share one glyph walk, so the width from TextWidth is the pen travel
// DrawText makes for the same style and text. The library and the faces are state shared by the
// whole file: OpenFonts must succeed before anything is measured or drawn, and CloseFonts ends
// that. Each call sets the pixel size on the shared face again, so styles of different sizes can
// alternate freely.
FT_Library library = nullptr;
FT_Face faces[FONT_COUNT] = {};

// Indexed by FontFace, so the order must follow that enum.
const char* const FONT_FILES[FONT_COUNT] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf",
                                            "DejaVuSansCondensed.ttf",
                                            "DejaVuSansCondensed-Bold.ttf", "DejaVuSerif-Bold.ttf"};

FT_Face Sized(TextStyle style) {
    FT_Face face = faces[style.face];
    // A width of 0 makes FreeType use the height for both directions.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(style.pixels));
    return face;
}

// Walks the text glyph by glyph with hinted advances and kerning; `visit` gets each rendered
// glyph at its pen position.
template <typename Visit> int Layout(TextStyle style, std::string_view text, Visit visit) {
    FT_Face face = Sized(style);
    int pen = 0;
    FT_UInt previous = 0;
    for (unsigned char c : text) {
        FT_UInt index = FT_Get_Char_Index(face, c);
        if (previous != 0 && FT_HAS_KERNING(face)) {
            FT_Vector kern{};
            FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern);
            // Distances are in 64ths of a pixel; default kerning is already fitted to whole
            // pixels.
            pen += static_cast<int>(kern.x >> 6);
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
            // The glyph slot belongs to the face and the next load overwrites it, so `visit` must
            // finish with it before returning.
            visit(face->glyph, pen);
            // Adding 32 rounds to the nearest pixel: an advance of 620 gives 652 >> 6 = 10. A
            // glyph that fails to load adds no width.
            pen += static_cast<int>((face->glyph->advance.x + 32) >> 6);
        }
        previous = index;
    }
    return pen;
}

} // namespace

bool OpenFonts(const std::string& fontDirectory) {
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "artgen: FreeType does not start\n");
        return false;
    }
    for (int i = 0; i < FONT_COUNT; ++i) {
        std::string path = fontDirectory + "/" + FONT_FILES[i];
        if (FT_New_Face(library, path.c_str(), 0, &faces[i]) != 0) {
            std::fprintf(stderr, "artgen: cannot open font %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

// Faces go before the library that owns them. Null entries are skipped, so this also clears up
// after OpenFonts stopped halfway, and a second call does nothing.
void CloseFonts() {
    for (FT_Face& face : faces) {
        if (face != nullptr) {
            FT_Done_Face(face);
            face = nullptr;
        }
    }
    if (library != nullptr) {
        FT_Done_FreeType(library);
        library = nullptr;
    }
}

int TextWidth(TextStyle style, std::string_view text) {
    return Layout(style, text, [](FT_GlyphSlot, int) {});
}

int Ascent(TextStyle style) {
    FT_Face face = Sized(style);
    if (FT_Load_Char(face, 'H', FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0) {
        // Without a loadable H the em size stands in for its height.
        return style.pixels;
    }
    return static_cast<int>((face->glyph->metrics.horiBearingY + 32) >> 6);
}

int LineSpacing(TextStyle style) {
    FT_Face face = Sized(style);
    return static_cast<int>((face->size->metrics.height + 32) >> 6);
}

void DrawText(Canvas& canvas, TextStyle style, int x, int baseline, std::string_view text,
              Colour colour) {
    Layout(style, text, [&](FT_GlyphSlot glyph, int pen) {
        const FT_Bitmap& bitmap = glyph->bitmap;
        int left = x + pen + glyph->bitmap_left;
        // bitmap_top counts upwards from the baseline while rows count downwards: baseline 50 and
        // bitmap_top 12 start the glyph at row 38.
        int top = baseline - glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned col = 0; col < bitmap.width; ++col) {
                unsigned char value = bitmap.buffer[row * bitmap.pitch + col];
                BlendPixel(canvas, left + static_cast<int>(col), top + static_cast<int>(row),
                           colour, value / 255.0);
            }
        }
    });
}

void DrawTextCentred(Canvas& canvas, TextStyle style, int centreX, int baseline,
                     std::string_view text, Colour colour) {
    DrawText(canvas, style, centreX - TextWidth(style, text) / 2, baseline, text, colour);
}

std::vector<std::string> WrapText(TextStyle style, std::string_view text, int maxWidth) {
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string word(text.substr(start, end - start));
        std::string candidate = line.empty() ? word : line + " " + word;
        // A word that does not fit starts the next line. The first word of a line is taken
        // unmeasured, so one wider than `maxWidth` stands alone, unsplit.
        if (!line.empty() && TextWidth(style, candidate) > maxWidth) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        start = end + 1;
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}
