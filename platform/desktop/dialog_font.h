// dialog_font.h: the desktop dialog's bitmap font, a table the build generates from the atlas in
// resources/dialog (tools/fontcomp); printable ASCII in a regular and a bold face.
#pragma once

#include <cstdint>

constexpr int32_t DIALOG_FIRST_CODE = 32; // the space
constexpr int32_t DIALOG_LAST_CODE = 126; // the tilde
constexpr int32_t DIALOG_GLYPH_COUNT = DIALOG_LAST_CODE - DIALOG_FIRST_CODE + 1;

struct DialogGlyph {
    int16_t width; // of the bitmap
    int16_t height;
    int16_t left; // the bitmap's top-left corner from the pen on the baseline, `top` upwards
    int16_t top;
    int16_t advance; // where the pen moves after the glyph
    uint32_t offset; // the bitmap's first byte in the face's coverage
};

// A kerning pair: the pen moves by `pixels` between `first` and `second`.
struct DialogKern {
    uint8_t first;
    uint8_t second;
    int8_t pixels;
};

struct DialogFace {
    int32_t pixels;                         // em size
    int32_t ascent;                         // above the baseline
    int32_t descent;                        // below it
    int32_t lineHeight;                     // baseline to baseline
    DialogGlyph glyphs[DIALOG_GLYPH_COUNT]; // by code - DIALOG_FIRST_CODE
    const DialogKern* kerning;              // sorted by first, then second
    int32_t kerningCount;
    const uint8_t* coverage; // 0 (none) to 255 (full ink), each glyph row after row
};

enum DialogFaceId : int32_t { DIALOG_REGULAR, DIALOG_BOLD, DIALOG_FACE_COUNT };

extern const DialogFace DIALOG_FACES[DIALOG_FACE_COUNT];
