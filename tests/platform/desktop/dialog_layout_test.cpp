// dialog_layout_test.cpp: the desktop message box without a window: its text made printable and
// wrapped, the places of its parts, and what pressing the button changes in the picture.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/desktop/dialog_drawing.h"

namespace {

// The messages the game shows.
const char* const GAME_TEXTS[] = {
    "Could not modify the window.",
    "The display not less than 65536 colours is required.",
    "The given coding of colour is not supported by the program.",
    "The given screen dimension is not supported by the program.",
};

// Expected widths are measured with the same regular face the wrapping tests use, so the tables
// hold no pixel counts tied to the font.
int32_t Width(const char* text) {
    return DialogTextWidth(DIALOG_REGULAR, text);
}

TEST(DialogText, PrintableKeepsAsciiAndMarksTheRest) {
    struct Case {
        const char* text;
        const char* printable;
    };
    // A mark stands for a character, not a byte: C3 A9 are two bytes but give one "?". A tab turns
    // into a space, while a carriage return vanishes and its line feed stays. 7E, the tilde, is
    // the last code kept; 7F is already marked.
    const Case cases[] = {
        {"Could not modify the window.", "Could not modify the window."},
        {"a\tb", "a b"},
        {"a\r\nb", "a\nb"},
        {"caf\xC3\xA9!", "caf?!"}, // a two-byte sequence is one mark
        {"x\xE2\x82\xACy", "x?y"}, // and so is a three-byte one
        {"\x01\x7F~", "??~"},      // control characters
        {"\xA9\xA9", "??"},        // stray continuation bytes, one mark each
        {"end\xC3", "end?"},       // a sequence cut off at the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DialogPrintable(c.text), c.printable) << c.text;
    }
}

TEST(DialogText, WidthAddsAdvancesAndKerning) {
    EXPECT_EQ(Width(""), 0);
    // Equality holds only because a pair of "a" has no kerning; with a kerned pair the sum would
    // be off, as the next check shows.
    EXPECT_EQ(Width("aaa"), 3 * Width("a"));
    // DejaVu kerns "AT" closer than its two letters apart.
    EXPECT_LT(Width("AT"), Width("A") + Width("T"));
    EXPECT_GT(DialogTextWidth(DIALOG_BOLD, "Error"), Width("Error"));
}

TEST(DialogText, WrapsAtSpacesLineFeedsAndInsideOverlongWords) {
    struct Case {
        const char* text;
        int32_t maxWidth;
        std::vector<std::string> lines;
    };
    const int32_t wide = 1000;
    // The limit is inclusive: at exactly the width of "ab ab" two words share a line, and one
    // pixel less puts each on its own. Seven letters at a width of three split into 3, 3 and 1,
    // and an overlong word starts on a new line instead of filling up the one before. Blank lines
    // inside the text are kept but those at its end are dropped, while an empty text still yields
    // one empty line.
    const Case cases[] = {
        {"", wide, {""}},
        {"one", wide, {"one"}},
        {"ab ab ab ab", Width("ab ab"), {"ab ab", "ab ab"}},
        {"ab ab ab ab", Width("ab ab") - 1, {"ab", "ab", "ab", "ab"}},
        {"aaaaaaa", Width("aaa"), {"aaa", "aaa", "a"}},
        {"ab aaaaaaa", Width("aaa"), {"ab", "aaa", "aaa", "a"}},
        {"ab\nab ab", wide, {"ab", "ab ab"}},
        {"ab\n\nab\n\n", wide, {"ab", "", "ab"}},
        {"Could not modify the window.",
         Width("Could not modify"),
         {"Could not modify", "the window."}},
        // Even a line too narrow for one letter keeps a letter a line, and ends.
        {"abc", 1, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WrapDialogText(DIALOG_REGULAR, c.text, c.maxWidth), c.lines)
            << '"' << c.text << "\" in " << c.maxWidth;
    }
}

TEST(DialogLayoutTest, TheGameTextsFitWithTheButtonBottomRight) {
    for (const char* text : GAME_TEXTS) {
        SCOPED_TRACE(text);
        DialogLayout layout = LayOutDialog(text, "Error");
        EXPECT_EQ(layout.caption, "Error");
        // Taking the margin textX off both sides leaves the text column, which must lie between
        // the two limits.
        EXPECT_GE(layout.width, DIALOG_MIN_CONTENT + 2 * layout.textX);
        EXPECT_LE(layout.width, DIALOG_TEXT_WIDTH + 2 * layout.textX);
        std::string joined;
        for (const std::string& line : layout.lines) {
            EXPECT_LE(layout.textX + Width(line.c_str()), layout.width - layout.textX) << line;
            // One space for each break rebuilds the message, since these texts hold only single
            // spaces and no line feeds.
            joined += (joined.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(joined, text); // nothing lost at the breaks
        // The text sits between the rule and the footer; the button in the footer's corner,
        // as far from the right as the text is from the left.
        EXPECT_GT(layout.firstBaseline, layout.rule.bottom);
        // The last of n lines lies n - 1 line heights below the first, so a single line gives the
        // first baseline itself.
        int32_t lastBaseline = layout.firstBaseline +
                               static_cast<int32_t>(layout.lines.size() - 1) * layout.lineHeight;
        EXPECT_LT(lastBaseline, layout.footer.top);
        EXPECT_EQ(layout.footer.bottom, layout.height);
        EXPECT_EQ(layout.footer.right, layout.width);
        EXPECT_EQ(layout.button.right, layout.width - layout.textX);
        EXPECT_GT(layout.button.top, layout.footer.top);
        EXPECT_LT(layout.button.bottom, layout.footer.bottom);
        EXPECT_LT(layout.button.left, layout.labelX);
        EXPECT_LT(layout.labelBaseline, layout.button.bottom);
    }
    // The longest game text needs two lines, the shortest one.
    EXPECT_EQ(LayOutDialog(GAME_TEXTS[0], "Error").lines.size(), 1u);
    EXPECT_EQ(LayOutDialog(GAME_TEXTS[2], "Error").lines.size(), 2u);
}

TEST(DialogLayoutTest, AWideCaptionWidensTheBoxAndStaysOneLine) {
    std::string caption = "A caption far longer than the short text below it, on one line";
    // In the caption a line feed becomes a space instead of a break, as the caption has one line.
    // Its width in the bold face plus two margins then decides the width of the box, because the
    // message is far shorter.
    DialogLayout layout = LayOutDialog("Short.", caption + "\nsecond");
    EXPECT_EQ(layout.caption, caption + " second");
    EXPECT_EQ(layout.width, DialogTextWidth(DIALOG_BOLD, layout.caption) + 2 * layout.captionX);
}

TEST(DialogLayoutTest, FittingGrowsTowardsTheBottomRightAndNeverShrinks) {
    const DialogLayout natural = LayOutDialog(GAME_TEXTS[1], "Error");
    struct Case {
        int32_t width;
        int32_t height;
        int32_t grownX;
        int32_t grownY;
    };
    // Each axis grows by what is asked beyond the natural size, or by 0 when less is asked,
    // independently of the other: 50 and 30 more give 50 and 30, 10 less on both gives 0 and 0,
    // and 7 more in height alone leaves the width as it was.
    const Case cases[] = {
        {natural.width + 50, natural.height + 30, 50, 30},
        {natural.width - 10, natural.height - 10, 0, 0},
        {natural.width, natural.height + 7, 0, 7},
    };
    for (const Case& c : cases) {
        DialogLayout fitted = FitDialog(natural, c.width, c.height);
        EXPECT_EQ(fitted.width, natural.width + c.grownX);
        EXPECT_EQ(fitted.height, natural.height + c.grownY);
        EXPECT_EQ(fitted.button.left, natural.button.left + c.grownX);
        EXPECT_EQ(fitted.button.bottom, natural.button.bottom + c.grownY);
        EXPECT_EQ(fitted.footer.bottom, fitted.height);
        EXPECT_EQ(fitted.rule.right, fitted.width - fitted.textX);
        EXPECT_EQ(fitted.firstBaseline, natural.firstBaseline); // the text stays put
        // The picture has three bytes a pixel and no padding between rows. The cast comes first so
        // that the product is formed in size_t.
        EXPECT_EQ(DrawDialog(fitted, false).size(),
                  static_cast<size_t>(fitted.width) * fitted.height * 3);
    }
}

TEST(DialogLayoutTest, ButtonHitsFollowTheRectangleRule) {
    const DialogLayout layout = LayOutDialog(GAME_TEXTS[0], "Error");
    const DialogRect& b = layout.button;
    struct Case {
        int32_t x;
        int32_t y;
        bool hit;
    };
    // The left and top edges belong to the button, the right and bottom ones do not, so (right -
    // 1, bottom - 1) is its last pixel. Each miss is outside on one axis only; the 5 keeps the
    // other coordinate within the button.
    const Case cases[] = {{b.left, b.top, true},          {b.right - 1, b.bottom - 1, true},
                          {b.right, b.top, false},        {b.left, b.bottom, false},
                          {b.left - 1, b.top + 5, false}, {b.left + 5, b.top - 1, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(DialogButtonAt(layout, c.x, c.y), c.hit) << c.x << ", " << c.y;
    }
}

TEST(DialogPicture, PressingChangesOnlyTheButton) {
    const DialogLayout layout = LayOutDialog(GAME_TEXTS[0], "Error");
    std::vector<uint8_t> up = DrawDialog(layout, false);
    std::vector<uint8_t> down = DrawDialog(layout, true);
    ASSERT_EQ(up.size(), down.size());
    size_t changed = 0;
    for (int32_t y = 0; y < layout.height; ++y) {
        for (int32_t x = 0; x < layout.width; ++x) {
            // Rows follow each other from the top: in a picture 300 wide, the pixel at x 3, y 2
            // starts at byte (2 * 300 + 3) * 3 = 1809.
            size_t at = (static_cast<size_t>(y) * layout.width + x) * 3;
            bool differs =
                up[at] != down[at] || up[at + 1] != down[at + 1] || up[at + 2] != down[at + 2];
            if (differs) {
                ++changed;
                EXPECT_TRUE(DialogButtonAt(layout, x, y)) << x << ", " << y;
            }
        }
    }
    const DialogRect& b = layout.button;
    // Without a lower bound, a press that changed nothing would pass the loop above. More than
    // half the area must differ: for a button of 80 by 24, more than 960 pixels.
    EXPECT_GT(changed, static_cast<size_t>((b.right - b.left) * (b.bottom - b.top) / 2));
}

TEST(DialogPicture, TextAndCaptionAreInkedWhereTheyAreLaidOut) {
    // Ink is dark: count dark pixels in the band of each line of text.
    const DialogLayout layout = LayOutDialog(GAME_TEXTS[0], "Error");
    std::vector<uint8_t> rgb = DrawDialog(layout, false);
    // Only the first byte of each pixel is looked at, which is enough for dark ink on a light
    // ground. The bottom row is not included, so bands that meet do not count a row twice.
    auto darkIn = [&](int32_t top, int32_t bottom) {
        int32_t dark = 0;
        for (int32_t y = top; y < bottom; ++y) {
            for (int32_t x = 0; x < layout.width; ++x) {
                dark += rgb[(static_cast<size_t>(y) * layout.width + x) * 3] < 128 ? 1 : 0;
            }
        }
        return dark;
    };
    EXPECT_GT(darkIn(layout.captionBaseline - 12, layout.captionBaseline), 20);
    // The band reaches three rows below the baseline to take in descenders such as the "y" of
    // "modify".
    EXPECT_GT(darkIn(layout.firstBaseline - 12, layout.firstBaseline + 3), 60);
    // Starts just under the rule, whose own pixels would count as ink, and stops two rows above
    // the band of the first line.
    EXPECT_EQ(darkIn(layout.rule.bottom, layout.firstBaseline - 14), 0); // clear between them
}

} // namespace
