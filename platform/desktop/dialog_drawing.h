// dialog_drawing.h: the desktop message box's picture, without any host: the text wrapped into
// lines, the places of the caption, the text and the OK button, and the whole box drawn into
// RGB pixels from the dialog font. The desktop device shows it in a window of its own
// (dialog.h); tests draw the same picture to compare with what the window shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/dialog_font.h"

// left <= x < right, top <= y < bottom.
struct DialogRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct DialogLayout {
    int32_t width; // of the whole box, in pixels
    int32_t height;
    std::string caption; // printable ASCII, as drawn
    int32_t captionX;
    int32_t captionBaseline;
    DialogRect rule; // the line under the caption
    std::vector<std::string> lines;
    int32_t textX;
    int32_t firstBaseline;
    int32_t lineHeight;
    DialogRect footer; // the band that holds the button
    DialogRect button;
    int32_t labelX; // of "OK", unpressed
    int32_t labelBaseline;
};

// The widest line the text is wrapped to, and the narrowest box.
constexpr int32_t DIALOG_TEXT_WIDTH = 360;
constexpr int32_t DIALOG_MIN_CONTENT = 220;

// The text as the font can draw it: tabs become spaces, carriage returns go, every other control
// character and each UTF-8 sequence becomes one '?'. Line feeds stay.
std::string DialogPrintable(std::string_view text);
// How far the pen moves over `text` (printable ASCII) in the face, kerning included.
int32_t DialogTextWidth(DialogFaceId face, std::string_view text);
// Breaks the printable text into lines no wider than `maxWidth`: at line feeds, at spaces (the
// space at a break is dropped), and inside a word only when the word alone is wider.
std::vector<std::string> WrapDialogText(DialogFaceId face, std::string_view text, int32_t maxWidth);
// The box for this text and caption at its natural size.
DialogLayout LayOutDialog(std::string_view text, std::string_view caption);
// The same box grown to fill width x height (a window manager may give more room than asked):
// the footer stays at the bottom, the button at the right. Never smaller than the natural size.
DialogLayout FitDialog(const DialogLayout& layout, int32_t width, int32_t height);
bool DialogButtonAt(const DialogLayout& layout, int32_t x, int32_t y);
// The whole box, layout.width x layout.height pixels of red, green, blue, rows from the top;
// `pressed` draws the button held down.
std::vector<uint8_t> DrawDialog(const DialogLayout& layout, bool pressed);
