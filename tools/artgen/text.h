// text.h: hinted, anti-aliased text from the DejaVu fonts, rendered at its real pixel size.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/artgen/canvas.h"

enum FontFace {
    FONT_SANS,
    FONT_SANS_BOLD,
    FONT_CONDENSED,
    FONT_CONDENSED_BOLD,
    FONT_SERIF_BOLD,
    FONT_COUNT
};

struct TextStyle {
    FontFace face;
    int pixels; // em size in pixels
};

// Opens every face from `fontDirectory`; false (with a message) when one is missing.
bool OpenFonts(const std::string& fontDirectory);
void CloseFonts();

int TextWidth(TextStyle style, std::string_view text);
int Ascent(TextStyle style);      // pixels above the baseline of a capital letter
int LineSpacing(TextStyle style); // baseline to baseline
void DrawText(Canvas& canvas, TextStyle style, int x, int baseline, std::string_view text,
              Colour colour);
void DrawTextCentred(Canvas& canvas, TextStyle style, int centreX, int baseline,
                     std::string_view text, Colour colour);
// Breaks `text` at spaces into lines no wider than `maxWidth`.
std::vector<std::string> WrapText(TextStyle style, std::string_view text, int maxWidth);
