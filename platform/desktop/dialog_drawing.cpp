// dialog_drawing.cpp: wrapping, layout and drawing of the desktop message box. All integer
// arithmetic, so the same box always gives the same pixels.
#include "platform/desktop/dialog_drawing.h"

#include <algorithm>

namespace {

// Turns a caption and a text into a picture of the message box, in two stages joined by
// DialogLayout. LayOutDialog cleans both strings, wraps the text, measures it and works out every
// position; DrawDialog then paints those positions into RGB bytes without measuring anything
// again. FitDialog may stretch a layout in between, and DialogButtonAt tests a point against the
// same layout, so drawing and hit testing agree only if both get the same one. Measuring and
// drawing use the same glyph and kerning lookups, and painting reaches the pixels through Blend,
// which clips. Nothing is kept between calls; the font tables are constant.
struct Colour {
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

// The game's own palette: cream paper, warm ink, gold.
constexpr Colour PAPER{251, 246, 230};
constexpr Colour INK{46, 34, 24};
constexpr Colour GOLD{222, 176, 70};
constexpr Colour GOLD_LIGHT{242, 210, 122};
constexpr Colour FOOTER{240, 231, 205};
constexpr Colour FOOTER_LINE{226, 212, 174};
constexpr Colour EDGE{112, 74, 28};
constexpr Colour FACE_TOP{254, 246, 222};
constexpr Colour FACE_BOTTOM{236, 216, 164};
// Held down, the button's shading runs from dark at the top to light at the bottom, the reverse of
// the unpressed face, so it looks sunk in.
constexpr Colour PRESSED_TOP{196, 160, 92};
constexpr Colour PRESSED_BOTTOM{224, 194, 128};

constexpr const char* OK_LABEL = "OK";
constexpr int32_t MARGIN = 18;
constexpr int32_t BAND = 4;          // the gold band along the top
constexpr int32_t CAPTION_GAP = 14;  // band to the caption's capitals
constexpr int32_t RULE_GAP = 9;      // caption baseline to the rule
constexpr int32_t TEXT_GAP = 14;     // rule to the text's capitals
constexpr int32_t FOOTER_GAP = 16;   // last descender to the footer
constexpr int32_t FOOTER_PAD = 10;   // around the button
constexpr int32_t BUTTON_WIDTH = 84; // at least
constexpr int32_t BUTTON_HEIGHT = 26;
constexpr int32_t BUTTON_RADIUS = 4;
// Four per side make 16 samples a pixel, so a corner pixel's coverage runs from 0 to 16 and Blend
// takes 16 as its total.
constexpr int32_t SUBSAMPLES = 4; // per side, for the button's rounded corners

const DialogFace& Face(DialogFaceId face) {
    return DIALOG_FACES[face];
}

// Codes outside the table are drawn and measured as '?', which keeps the index within the glyph
// array. A line feed would show as '?' too, so callers must split or replace it first.
const DialogGlyph& Glyph(const DialogFace& face, char c) {
    int32_t code = static_cast<unsigned char>(c);
    if (code < DIALOG_FIRST_CODE || code > DIALOG_LAST_CODE) {
        code = '?';
    }
    return face.glyphs[code - DIALOG_FIRST_CODE];
}

// Binary search, which relies on the table being sorted by first and then second character; the
// comparison below must keep to that same order.
int32_t Kerning(const DialogFace& face, char first, char second) {
    const DialogKern* begin = face.kerning;
    const DialogKern* end = face.kerning + face.kerningCount;
    auto key = std::make_pair(static_cast<uint8_t>(first), static_cast<uint8_t>(second));
    const DialogKern* found = std::lower_bound(
        begin, end, key, [](const DialogKern& kern, const std::pair<uint8_t, uint8_t>& wanted) {
            return kern.first < wanted.first ||
                   (kern.first == wanted.first && kern.second < wanted.second);
        });
    // The search stops at the first pair not below the wanted one, which may be a different pair
    // or the end, so both characters are checked before its pixels count. A pair without an entry
    // moves the pen by 0.
    return found != end && found->first == key.first && found->second == key.second ? found->pixels
                                                                                    : 0;
}

// The height of a capital above the baseline: what the eye measures spacing by.
int32_t CapHeight(DialogFaceId face) {
    return Glyph(Face(face), 'H').top;
}

struct Canvas {
    int32_t width;
    int32_t height;
    std::vector<uint8_t> rgb;
};

// `alpha` of `total` parts of `colour` over what the pixel holds.
void Blend(Canvas& canvas, int32_t x, int32_t y, Colour colour, int32_t alpha, int32_t total) {
    // Pixels off the canvas are dropped here, so callers may pass glyphs or rectangles that hang
    // over an edge. Zero coverage leaves the pixel as it is.
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height || alpha <= 0) {
        return;
    }
    uint8_t* pixel = &canvas.rgb[(static_cast<size_t>(y) * canvas.width + x) * 3];
    const uint8_t channels[3] = {colour.r, colour.g, colour.b};
    for (int c = 0; c < 3; ++c) {
        // Adding half of the total rounds to nearest. Ink red 46 at 128 of 255 over paper red 251
        // gives (251 * 127 + 46 * 128 + 127) / 255 = 148. The result stays within a byte only
        // while alpha is no more than total; when they are equal it is exactly the new colour.
        pixel[c] = static_cast<uint8_t>(
            (pixel[c] * (total - alpha) + channels[c] * alpha + total / 2) / total);
    }
}

void Fill(Canvas& canvas, const DialogRect& rect, Colour colour) {
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        for (int32_t x = rect.left; x < rect.right; ++x) {
            Blend(canvas, x, y, colour, 1, 1);
        }
    }
}

// Walks the pen as DialogTextWidth does, with kerning before each glyph but the first and the
// advance after it. The two must stay in step, or wrapped lines and the centred label no longer
// match what is drawn.
void DrawText(Canvas& canvas, DialogFaceId faceId, int32_t x, int32_t baseline,
              std::string_view text, Colour colour) {
    const DialogFace& face = Face(faceId);
    int32_t pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0) {
            pen += Kerning(face, text[i - 1], text[i]);
        }
        const DialogGlyph& glyph = Glyph(face, text[i]);
        const uint8_t* coverage = face.coverage + glyph.offset;
        for (int32_t row = 0; row < glyph.height; ++row) {
            for (int32_t col = 0; col < glyph.width; ++col) {
                // `top` counts upwards from the baseline while y grows downwards, hence the
                // subtraction. The coverage byte serves directly as alpha out of 255.
                Blend(canvas, pen + glyph.left + col, baseline - glyph.top + row, colour,
                      coverage[row * glyph.width + col], 255);
            }
        }
        pen += glyph.advance;
    }
}

// Whether the point lies inside the rectangle with its corners rounded by `radius`.
bool InRoundRect(int32_t x, int32_t y, const DialogRect& rect, int32_t radius, int32_t scale) {
    int32_t left = rect.left * scale;
    int32_t top = rect.top * scale;
    int32_t right = rect.right * scale;
    int32_t bottom = rect.bottom * scale;
    int32_t r = radius * scale;
    if (x < left || x >= right || y < top || y >= bottom) {
        return false;
    }
    // Measured from sample centres: twice the coordinates keep them whole.
    int32_t cx = std::clamp(2 * x + 1, 2 * (left + r), 2 * (right - r));
    // Clamping gives the nearest point of the rectangle shrunk by the radius. Along the straight
    // edges one difference is 0, so only near the corners does the distance test cut anything off.
    int32_t cy = std::clamp(2 * y + 1, 2 * (top + r), 2 * (bottom - r));
    int32_t dx = 2 * x + 1 - cx;
    int32_t dy = 2 * y + 1 - cy;
    // Both sides are in doubled units, so the squared radius is multiplied by 4. With radius 4 and
    // scale 4, r is 16 and the limit 1024.
    return dx * dx + dy * dy <= 4 * r * r;
}

// Samples of the pixel inside the rounded rectangle, of SUBSAMPLES squared.
int32_t Coverage(int32_t x, int32_t y, const DialogRect& rect, int32_t radius) {
    int32_t inside = 0;
    for (int32_t sy = 0; sy < SUBSAMPLES; ++sy) {
        for (int32_t sx = 0; sx < SUBSAMPLES; ++sx) {
            inside +=
                InRoundRect(x * SUBSAMPLES + sx, y * SUBSAMPLES + sy, rect, radius, SUBSAMPLES) ? 1
                                                                                                : 0;
        }
    }
    return inside;
}

// Step 0 gives exactly `top` and step `steps` exactly `bottom`, rounded to nearest in between.
Colour Between(Colour top, Colour bottom, int32_t step, int32_t steps) {
    if (steps <= 0) {
        return top;
    }
    auto mix = [step, steps](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>((a * (steps - step) + b * step + steps / 2) / steps);
    };
    return Colour{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b)};
}

// Needs the footer painted already, because the partly covered corner pixels blend with what lies
// beneath.
void DrawButton(Canvas& canvas, const DialogLayout& layout, bool pressed) {
    const DialogRect& outer = layout.button;
    // One pixel smaller on each side, and drawn with a radius one smaller, so the edge colour is
    // left showing as an even outline.
    DialogRect inner{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
    Colour top = pressed ? PRESSED_TOP : FACE_TOP;
    Colour bottom = pressed ? PRESSED_BOTTOM : FACE_BOTTOM;
    const int32_t samples = SUBSAMPLES * SUBSAMPLES;
    for (int32_t y = outer.top; y < outer.bottom; ++y) {
        // A 26-pixel button has 24 inner rows, so the steps run from 0 to 23 of 23. The outer top
        // and bottom rows give -1 and 24, but the inner coverage there is 0 and that colour is
        // never drawn.
        Colour face = Between(top, bottom, y - inner.top, inner.bottom - inner.top - 1);
        for (int32_t x = outer.left; x < outer.right; ++x) {
            Blend(canvas, x, y, EDGE, Coverage(x, y, outer, BUTTON_RADIUS), samples);
            // The face goes over the edge colour, so this order matters: reversed, the edge would
            // cover the whole button.
            Blend(canvas, x, y, face, Coverage(x, y, inner, BUTTON_RADIUS - 1), samples);
        }
    }
    int32_t shift = pressed ? 1 : 0;
    DrawText(canvas, DIALOG_BOLD, layout.labelX + shift, layout.labelBaseline + shift, OK_LABEL,
             INK);
}

} // namespace

std::string DialogPrintable(std::string_view text) {
    std::string printable;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            printable += '\n';
        } else if (c == '\t') {
            printable += ' ';
        } else if (c == '\r') {
            // Dropping the carriage return turns "\r\n" into a single line break.
            continue;
        } else if (c >= DIALOG_FIRST_CODE && c <= DIALOG_LAST_CODE) {
            printable += static_cast<char>(c);
        } else {
            // One mark for a whole UTF-8 sequence: skip its continuation bytes.
            printable += '?';
            // `c` stays the lead byte throughout the loop. The two bytes C3 A9 give one '?', while
            // a continuation byte without a lead byte before it gets a '?' of its own.
            while (c >= 0xC0 && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
                ++i;
            }
        }
    }
    return printable;
}

int32_t DialogTextWidth(DialogFaceId faceId, std::string_view text) {
    const DialogFace& face = Face(faceId);
    int32_t width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0) {
            width += Kerning(face, text[i - 1], text[i]);
        }
        width += Glyph(face, text[i]).advance;
    }
    return width;
}

std::vector<std::string> WrapDialogText(DialogFaceId face, std::string_view text,
                                        int32_t maxWidth) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The `<=` lets an empty text, or the part after a final line feed, still yield a paragraph.
    // The result therefore has at least one line, which LayOutDialog relies on when it subtracts 1
    // from the count.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view paragraph = text.substr(start, end - start);
        std::string line;
        // Kept apart from line.empty() because a leading space makes an empty first word. With the
        // flag, " a" keeps its indent, and double spaces inside a line survive too.
        bool lineHasWord = false;
        size_t at = 0;
        while (at <= paragraph.size()) {
            size_t space = paragraph.find(' ', at);
            if (space == std::string_view::npos) {
                space = paragraph.size();
            }
            std::string word(paragraph.substr(at, space - at));
            std::string candidate = lineHasWord ? line + " " + word : line + word;
            // A line's first word is taken whatever its width; the loop below then cuts it if it
            // is too wide.
            if (!lineHasWord || DialogTextWidth(face, candidate) <= maxWidth) {
                line = candidate;
            } else {
                lines.push_back(line);
                line = word;
            }
            lineHasWord = true;
            // A word wider than the line on its own is cut where it no longer fits.
            while (line.size() > 1 && DialogTextWidth(face, line) > maxWidth) {
                // Each piece takes at least one character, even if that alone is wider than
                // maxWidth, so the loop always moves on. The last remainder stays in `line`, and
                // the following words may join it.
                size_t fits = 1;
                while (fits + 1 < line.size() &&
                       DialogTextWidth(face, std::string_view(line).substr(0, fits + 1)) <=
                           maxWidth) {
                    ++fits;
                }
                lines.push_back(line.substr(0, fits));
                line.erase(0, fits);
            }
            at = space + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    // Line feeds that end the text add no empty lines below it.
    while (lines.size() > 1 && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

DialogLayout LayOutDialog(std::string_view text, std::string_view caption) {
    DialogLayout layout{};
    // A caption is one line: line feeds in it become spaces.
    layout.caption = DialogPrintable(caption);
    // DialogPrintable keeps line feeds, and the single-line drawing would show each as '?'.
    std::replace(layout.caption.begin(), layout.caption.end(), '\n', ' ');
    layout.lines = WrapDialogText(DIALOG_REGULAR, DialogPrintable(text), DIALOG_TEXT_WIDTH);

    // The caption is not wrapped, so a long one widens the box beyond what the wrapped text would
    // need.
    int32_t content = std::max(DIALOG_MIN_CONTENT, DialogTextWidth(DIALOG_BOLD, layout.caption));
    for (const std::string& line : layout.lines) {
        content = std::max(content, DialogTextWidth(DIALOG_REGULAR, line));
    }
    // With the minimum content of 220 the narrowest box is 220 + 2 * 18 = 256 pixels wide.
    layout.width = content + 2 * MARGIN;

    layout.captionX = MARGIN;
    layout.captionBaseline = BAND + CAPTION_GAP + CapHeight(DIALOG_BOLD);
    // From here down each position builds on the one above, so changing one gap moves everything
    // below it and the height with it.
    int32_t ruleTop = layout.captionBaseline + RULE_GAP;
    layout.rule = DialogRect{MARGIN, ruleTop, layout.width - MARGIN, ruleTop + 1};
    layout.textX = MARGIN;
    layout.lineHeight = Face(DIALOG_REGULAR).lineHeight;
    layout.firstBaseline = ruleTop + 1 + TEXT_GAP + CapHeight(DIALOG_REGULAR);
    int32_t lastBaseline =
        layout.firstBaseline + static_cast<int32_t>(layout.lines.size() - 1) * layout.lineHeight;
    int32_t footerTop = lastBaseline + Face(DIALOG_REGULAR).descent + FOOTER_GAP;
    // The footer is always 2 * 10 + 26 = 46 pixels high, with the button 10 pixels from its top
    // and bottom.
    layout.height = footerTop + 2 * FOOTER_PAD + BUTTON_HEIGHT;
    layout.footer = DialogRect{0, footerTop, layout.width, layout.height};

    int32_t labelWidth = DialogTextWidth(DIALOG_BOLD, OK_LABEL);
    // Leaves at least 16 pixels on either side of the label; a label wider than 52 pixels would
    // push the button past its usual 84.
    int32_t buttonWidth = std::max(BUTTON_WIDTH, labelWidth + 32);
    int32_t buttonTop = footerTop + FOOTER_PAD;
    layout.button = DialogRect{layout.width - MARGIN - buttonWidth, buttonTop,
                               layout.width - MARGIN, buttonTop + BUTTON_HEIGHT};
    layout.labelX = layout.button.left + (buttonWidth - labelWidth) / 2;
    // Capitals centred, rounding down, as the eye reads the label.
    layout.labelBaseline =
        buttonTop + (BUTTON_HEIGHT - CapHeight(DIALOG_BOLD)) / 2 + CapHeight(DIALOG_BOLD);
    return layout;
}

DialogLayout FitDialog(const DialogLayout& layout, int32_t width, int32_t height) {
    DialogLayout fitted = layout;
    // Only growth counts. A box of 256 x 150 asked to fill 300 x 140 gets dx = 44 and dy = 0, and
    // so becomes 300 x 150.
    int32_t dx = std::max(0, width - layout.width);
    int32_t dy = std::max(0, height - layout.height);
    fitted.width += dx;
    fitted.height += dy;
    // The caption and text keep their places and line breaks; only the rule stretches, and extra
    // height opens up between the text and the footer.
    fitted.rule.right += dx;
    fitted.footer = DialogRect{0, layout.footer.top + dy, fitted.width, fitted.height};
    fitted.button = DialogRect{layout.button.left + dx, layout.button.top + dy,
                               layout.button.right + dx, layout.button.bottom + dy};
    fitted.labelX += dx;
    fitted.labelBaseline += dy;
    return fitted;
}

// Tests the plain rectangle, so the cut-off corner pixels count as the button. The coordinates
// must be in the pixels of the layout that was drawn.
bool DialogButtonAt(const DialogLayout& layout, int32_t x, int32_t y) {
    const DialogRect& button = layout.button;
    return button.left <= x && x < button.right && button.top <= y && y < button.bottom;
}

std::vector<uint8_t> DrawDialog(const DialogLayout& layout, bool pressed) {
    Canvas canvas{layout.width, layout.height, {}};
    // Three bytes a pixel without row padding, matching the index in Blend. The size is computed
    // as size_t to keep the product out of 32-bit arithmetic.
    canvas.rgb.resize(static_cast<size_t>(layout.width) * layout.height * 3);
    // The paper must come first: text and rounded corners blend with what is already there, and
    // the new buffer is all zero, which is black.
    Fill(canvas, DialogRect{0, 0, layout.width, layout.height}, PAPER);
    Fill(canvas, DialogRect{0, 0, layout.width, BAND}, GOLD);
    DrawText(canvas, DIALOG_BOLD, layout.captionX, layout.captionBaseline, layout.caption, INK);
    Fill(canvas, layout.rule, GOLD_LIGHT);
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        DrawText(canvas, DIALOG_REGULAR, layout.textX,
                 layout.firstBaseline + static_cast<int32_t>(i) * layout.lineHeight,
                 layout.lines[i], INK);
    }
    Fill(canvas, layout.footer, FOOTER);
    Fill(canvas,
         DialogRect{layout.footer.left, layout.footer.top, layout.footer.right,
                    layout.footer.top + 1},
         FOOTER_LINE);
    // Last, so that the button lies over the footer it blends into.
    DrawButton(canvas, layout, pressed);
    return canvas.rgb;
}
