// pictures_test.cpp: the committed PNGs have the sizes, frames, keys and buttons the game needs.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <png.h>
#include <string>
#include <vector>

#include "tools/artgen/palette.h"

namespace {

// Checks the committed game pictures pixel by pixel: their sizes and format, where white serves as
// the transparent key, the animation strips, the digit glyphs and the buttons. Load decodes a
// picture to three bytes per pixel, At picks out one pixel, and small helpers count white, ink or
// colour on top of that. Frames and glyphs are numbered from the bottom of their picture, and
// BlockTop turns such a number into a row counted from the top. Expected colours are taken from
// the palette through Rounded. Button rectangles are kept in screen coordinates and shifted into
// the picture by the tests that use them.
struct Png {
    int width = 0;
    int height = 0;
    bool rgb8 = false; // stored as 8-bit RGB without alpha
    std::vector<uint8_t> rgb;
};

// The channels are ints so that sums and differences, such as red minus blue, neither wrap nor
// need casts.
struct Pixel {
    int r;
    int g;
    int b;
    bool operator==(const Pixel&) const = default;
};

// A failed open records a test failure and returns an empty picture with sizes of 0.
Png Load(const std::string& name) {
    Png result;
    std::string path = std::string(TOVRIN_RESOURCES_DIR) + "/" + name;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << "cannot read " << path;
        return result;
    }
    // Must be read before the format is overwritten. Equality, not a flag test, also rules out
    // grey, palette, 16-bit and alpha images.
    result.rgb8 = image.format == PNG_FORMAT_RGB;
    image.format = PNG_FORMAT_RGB;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << "cannot decode " << path;
    }
    return result;
}

Png LoadImage(int id) {
    return Load("images/" + std::to_string(id) + ".png");
}

// The coordinates must lie inside the picture; nothing is clamped.
Pixel At(const Png& png, int x, int y) {
    const uint8_t* p = &png.rgb[(static_cast<size_t>(y) * png.width + x) * 3];
    return {p[0], p[1], p[2]};
}

// The key must be exact: a pixel of 254, 255, 255 counts as drawn.
bool IsWhite(Pixel p) {
    return p.r == 255 && p.g == 255 && p.b == 255;
}

// Adding 0.5 before the cut to int rounds a channel to the nearest whole number, as channels are
// not negative: 12.6 becomes 13.1 and then 13.
Pixel Rounded(Colour c) {
    return {static_cast<int>(c.r + 0.5), static_cast<int>(c.g + 0.5), static_cast<int>(c.b + 0.5)};
}

// Counts in the given band of rows; a negative count of rows means the whole height, so leave it
// out only when top is 0.
int CountWhite(const Png& png, int top = 0, int rows = -1) {
    if (rows < 0) {
        rows = png.height;
    }
    int count = 0;
    for (int y = top; y < top + rows; ++y) {
        for (int x = 0; x < png.width; ++x) {
            count += IsWhite(At(png, x, y)) ? 1 : 0;
        }
    }
    return count;
}

// Stored order starts with the bottom row: block k of a strip counts from the bottom up.
int BlockTop(const Png& png, int blockHeight, int k) {
    // In a strip 300 high with frames of 20, frame 0 starts at row 280 and frame 14 at row 0.
    return png.height - (k + 1) * blockHeight;
}

struct SizeCase {
    const char* name;
    int width;
    int height;
};

TEST(Pictures, EveryPictureHasItsSizeAndIsEightBitRgb) {
    const SizeCase cases[] = {
        {"images/136.png", 20, 20},   {"images/137.png", 18, 18},   {"images/138.png", 240, 80},
        {"images/141.png", 100, 24},  {"images/143.png", 100, 24},  {"images/144.png", 100, 24},
        {"images/145.png", 100, 24},  {"images/146.png", 100, 24},  {"images/148.png", 100, 24},
        {"images/149.png", 60, 20},   {"images/150.png", 60, 20},   {"images/151.png", 60, 28},
        {"images/152.png", 24, 24},   {"images/153.png", 24, 24},   {"images/154.png", 24, 24},
        {"images/155.png", 24, 24},   {"images/156.png", 230, 234}, {"images/157.png", 230, 234},
        {"images/158.png", 230, 178}, {"images/159.png", 230, 153}, {"images/160.png", 230, 178},
        {"images/161.png", 230, 178}, {"images/162.png", 60, 20},   {"images/167.png", 220, 220},
        {"images/168.png", 20, 300},  {"images/169.png", 20, 300},  {"images/170.png", 14, 264},
        {"images/171.png", 20, 20},   {"images/172.png", 220, 220}, {"icon/icon-32.png", 32, 32},
        {"icon/icon-48.png", 48, 48},
    };
    for (const SizeCase& c : cases) {
        Png png = Load(c.name);
        EXPECT_EQ(png.width, c.width) << c.name;
        EXPECT_EQ(png.height, c.height) << c.name;
        EXPECT_TRUE(png.rgb8) << c.name;
    }
}

TEST(Pictures, TransparentPixelsAreExactlyWhereTheGameNeedsThem) {
    struct Case {
        int id;
        int white;
    };
    // 136 and 171 are cell grounds that must cover the cell; 167 has its single key pixel.
    for (Case c : {Case{136, 0}, Case{171, 0}, Case{137, 48}, Case{167, 1}, Case{172, 0}}) {
        EXPECT_EQ(CountWhite(LoadImage(c.id)), c.white) << c.id;
    }
}

// Each corner is a 6 x 6 square of the 18 x 18 picture, and white in the cross between them fails
// at once. Equal counts of 12 show that the rounding is even.
TEST(Pictures, BlockKeysOnlyItsFourCornersEvenly) {
    Png block = LoadImage(137);
    std::array<int, 4> corners{};
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 18; ++x) {
            if (!IsWhite(At(block, x, y))) {
                continue;
            }
            ASSERT_TRUE((x < 6 || x > 11) && (y < 6 || y > 11)) << x << "," << y;
            // The index adds 1 for the right side and 2 for the bottom, so the order is top left,
            // top right, bottom left, bottom right.
            corners[(x > 11 ? 1 : 0) + (y > 11 ? 2 : 0)]++;
        }
    }
    EXPECT_EQ(corners, (std::array<int, 4>{12, 12, 12, 12}));
}

// How much of a frame is drawn, and whether orange or blue leads in it.
struct FrameLook {
    int drawn = 0;
    // Summed over the drawn pixels: above zero means orange leads, below zero blue.
    long redMinusBlue = 0;
};

// A frame is 20 x 20, so drawn can be at most 400. White pixels are left out of both sums.
FrameLook Look(const Png& strip, int frame) {
    FrameLook look;
    int top = BlockTop(strip, 20, frame);
    for (int y = top; y < top + 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            Pixel p = At(strip, x, y);
            if (!IsWhite(p)) {
                look.drawn++;
                look.redMinusBlue += p.r - p.b;
            }
        }
    }
    return look;
}

TEST(Pictures, AppearStripGrowsFromASparkToTheOrangeBall) {
    Png strip = LoadImage(168);
    // Frames are as high as the strip is wide, so 300 / 20 gives 15 frames, numbered 0 to 14.
    ASSERT_EQ(strip.height / strip.width, 15);
    FrameLook first = Look(strip, 0);
    FrameLook last = Look(strip, 14);
    EXPECT_GT(first.drawn, 0);
    EXPECT_LT(first.drawn, 60);
    EXPECT_GT(last.drawn, 250);
    EXPECT_LT(last.drawn, 400); // the cell's corners stay clear
    EXPECT_GT(last.redMinusBlue, 0);
    for (int f = 0; f < 15; ++f) {
        EXPECT_GT(Look(strip, f).drawn, 0) << "frame " << f;
        // The top left pixel of each frame must be the key, so that the ground shows through
        // there.
        EXPECT_TRUE(IsWhite(At(strip, 0, BlockTop(strip, 20, f)))) << "frame " << f;
    }
}

TEST(Pictures, RemovalStripShrinksTheOrangeBallThenFillsTheCellBlue) {
    Png strip = LoadImage(169);
    ASSERT_EQ(strip.height / strip.width, 15);
    FrameLook first = Look(strip, 0);
    FrameLook last = Look(strip, 14);
    EXPECT_GT(first.drawn, 250);
    EXPECT_GT(first.redMinusBlue, 0);
    EXPECT_GT(last.drawn, 300);
    EXPECT_LT(last.redMinusBlue, 0);
    // Starts at the full 400 pixels of a frame, so the first frame can only lower it or leave it.
    int smallest = 400;
    for (int f = 0; f < 15; ++f) {
        smallest = std::min(smallest, Look(strip, f).drawn);
    }
    EXPECT_LT(smallest, 20); // the orange ball is all but gone before the blue one grows
}

// Counts the dark pixels in a part of one glyph. The rectangle is relative to the glyph's top left
// corner, with x1 and y1 outside it. A pixel is ink when its three channels together are more than
// 240 below the ground, about 80 each, so faint smoothing at the edges is not counted.
int Ink(const Png& digits, int glyph, int x0, int y0, int x1, int y1) {
    Pixel ground = Rounded(BOX_GROUND);
    int top = BlockTop(digits, 24, glyph);
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            Pixel p = At(digits, x, top + y);
            count += (p.r + p.g + p.b < ground.r + ground.g + ground.b - 240) ? 1 : 0;
        }
    }
    return count;
}

TEST(Pictures, DigitGlyphsRunFromZeroAtTheBottomToBlankAtTheTop) {
    Png digits = LoadImage(170);
    // Ten digits and a blank, each 24 high: 264 / 24 = 11.
    ASSERT_EQ(digits.height / 24, 11);
    // Glyph 10 is the blank one, and as the last block it lies at the very top of the picture.
    EXPECT_EQ(Ink(digits, 10, 0, 0, 14, 24), 0);
    for (int g = 0; g < 10; ++g) {
        EXPECT_GT(Ink(digits, g, 0, 0, 14, 24), 20) << "glyph " << g;
    }
    // 0 is a ring: ink left and right of an empty middle; 8 crosses in the middle.
    EXPECT_EQ(Ink(digits, 0, 6, 11, 8, 13), 0);
    EXPECT_GT(Ink(digits, 0, 0, 11, 6, 13), 0);
    EXPECT_GT(Ink(digits, 0, 8, 11, 14, 13), 0);
    EXPECT_GT(Ink(digits, 8, 6, 9, 8, 15), 0);
    // 7 is heavy on top; 6 is open at its upper right where 9 is closed, and 9 is open at its
    // lower left where 6 is closed.
    EXPECT_GT(Ink(digits, 7, 0, 0, 14, 8), 2 * Ink(digits, 7, 0, 16, 14, 24));
    // The same small area is compared between the two digits, so the test depends on their shapes
    // and not on a fixed amount of ink.
    EXPECT_LT(Ink(digits, 6, 8, 7, 14, 12), Ink(digits, 9, 8, 7, 14, 12));
    EXPECT_GT(Ink(digits, 6, 0, 12, 6, 17), Ink(digits, 9, 0, 12, 6, 17));
}

TEST(Pictures, GlyphGroundMatchesTheCounterBoxWhereTheDigitsSit) {
    Png box = LoadImage(151);
    Png digits = LoadImage(170);
    // One pixel gives the reference colour for both pictures, so the box and the glyphs must match
    // each other exactly; any difference would show as a patch round the digits.
    Pixel inside = At(box, 2, 2);
    // The four glyphs cover box pixels (2, 2) to (57, 25).
    for (int y = 2; y < 26; ++y) {
        // Four glyphs of 14 make the 56 columns from 2 to 57, and one glyph's height makes the 24
        // rows from 2 to 25.
        for (int x = 2; x < 58; ++x) {
            ASSERT_EQ(At(box, x, y), inside) << x << "," << y;
        }
    }
    for (int y = 0; y < digits.height; ++y) {
        for (int x = 0; x < digits.width; ++x) {
            // Checks the outermost rows and columns of each glyph, which must be bare ground, and
            // all of the top 24 rows, where the blank glyph lies.
            if (y % 24 == 0 || y % 24 == 23 || x == 0 || x == 13 || y < 24) {
                ASSERT_EQ(At(digits, x, y), inside) << x << "," << y;
            }
        }
    }
    EXPECT_NE(At(box, 1, 1), inside); // the box has a visible rim round its inside
}

// The right and bottom values are the first column and row outside the rectangle.
struct HotCase {
    int id;
    int panelHeight; // 0: a control whose whole picture is its hot rectangle
    int left;
    int top;
    int right;
    int bottom;
};

// Screen rectangles; a panel h high rests at x 5 with its bottom row on y 240.
const HotCase HOT_CASES[] = {
    {156, 234, 180, 220, 230, 240}, {157, 234, 180, 220, 230, 240}, {158, 178, 79, 200, 146, 225},
    {159, 153, 83, 194, 149, 215},  {160, 178, 34, 191, 103, 215},  {160, 178, 142, 191, 211, 215},
    {161, 178, 34, 191, 103, 215},  {161, 178, 142, 191, 211, 215}, {141, 0, 0, 0, 100, 24},
    {143, 0, 0, 0, 100, 24},        {144, 0, 0, 0, 100, 24},        {145, 0, 0, 0, 100, 24},
    {146, 0, 0, 0, 100, 24},        {148, 0, 0, 0, 100, 24},        {152, 0, 0, 0, 24, 24},
    {153, 0, 0, 0, 24, 24},         {154, 0, 0, 0, 24, 24},         {155, 0, 0, 0, 24, 24},
};

// Looks for a line in the edge colour on the rectangle's outermost pixels. The pixels next to it
// must differ, so a button that is one pixel off or has a thicker edge fails.
TEST(Pictures, EveryButtonLiesExactlyUnderItsHotRectangle) {
    Pixel edge = Rounded(EDGE);
    constexpr int CORNER = 4; // rounded corners are left out
    for (const HotCase& c : HOT_CASES) {
        Png png = LoadImage(c.id);
        int dx = c.panelHeight ? -5 : 0;
        // A panel h high with its last row on 240 has its first row on 241 - h. For picture 156
        // that is 7, so its button's screen rows 220 to 239 become picture rows 213 to 232, and
        // its columns 180 to 229 become 175 to 224.
        int dy = c.panelHeight ? -(241 - c.panelHeight) : 0;
        int l = c.left + dx;
        int t = c.top + dy;
        int r = c.right + dx - 1; // last column inside
        int b = c.bottom + dy - 1;
        SCOPED_TRACE(testing::Message() << "image " << c.id << " rect " << c.left << "," << c.top);
        for (int x = l + CORNER; x <= r - CORNER; ++x) {
            ASSERT_EQ(At(png, x, t), edge) << "top x " << x;
            ASSERT_EQ(At(png, x, b), edge) << "bottom x " << x;
            // Only panels have pixels outside the button; for a control the picture ends at the
            // edge, and reading further would leave it.
            if (c.panelHeight) {
                ASSERT_NE(At(png, x, t - 1), edge) << "above x " << x;
                ASSERT_NE(At(png, x, b + 1), edge) << "below x " << x;
            }
            ASSERT_NE(At(png, x, t + 1), edge) << "inside top x " << x;
        }
        for (int y = t + CORNER; y <= b - CORNER; ++y) {
            ASSERT_EQ(At(png, l, y), edge) << "left y " << y;
            ASSERT_EQ(At(png, r, y), edge) << "right y " << y;
            if (c.panelHeight) {
                ASSERT_NE(At(png, l - 1, y), edge) << "left of y " << y;
                ASSERT_NE(At(png, r + 1, y), edge) << "right of y " << y;
            }
        }
    }
}

// Uses the same shift from screen to picture as the test before, but keeps r and b as the first
// column and row outside the button.
TEST(Pictures, PanelButtonsStandClearOfTextAndFrame) {
    // Three pixels round every panel button show nothing but the panel's paper.
    Pixel paper = Rounded(PAPER);
    constexpr int BAND = 3;
    for (const HotCase& c : HOT_CASES) {
        if (c.panelHeight == 0) {
            continue;
        }
        Png png = LoadImage(c.id);
        int l = c.left - 5;
        int t = c.top - (241 - c.panelHeight);
        int r = c.right - 5;
        int b = c.bottom - (241 - c.panelHeight);
        // The limits keep the band off the picture's outermost pixels, where the panel's frame is.
        // In 156 the button ends at row 232 and the frame is row 233, so no row below the button
        // is checked there.
        for (int y = std::max(1, t - BAND); y < std::min(png.height - 1, b + BAND); ++y) {
            for (int x = std::max(1, l - BAND); x < std::min(png.width - 1, r + BAND); ++x) {
                // The button's own pixels are skipped; only the ring round it must be paper.
                if (x >= l && x < r && y >= t && y < b) {
                    continue;
                }
                ASSERT_EQ(At(png, x, y), paper) << "image " << c.id << " at " << x << "," << y;
            }
        }
    }
}

// Adds up all channel bytes, so two pictures can be compared only when they have the same size.
long Brightness(const Png& png) {
    long sum = 0;
    for (uint8_t v : png.rgb) {
        sum += v;
    }
    return sum;
}

TEST(Pictures, PressedButtonsAreVisiblyDarkerThanUpOnes) {
    struct Pair {
        int up;
        int down;
    };
    for (Pair p :
         {Pair{141, 143}, Pair{144, 145}, Pair{146, 148}, Pair{152, 153}, Pair{154, 155}}) {
        Png up = LoadImage(p.up);
        Png down = LoadImage(p.down);
        // This counts channel bytes, three for each pixel. The limit below therefore asks for a
        // mean drop of more than 10 levels per channel: a 100 x 24 button has 7200 bytes and must
        // lose over 72000.
        long pixels = static_cast<long>(up.rgb.size());
        EXPECT_GT(Brightness(up) - Brightness(down), pixels * 10) << p.up << "/" << p.down;
    }
}

TEST(Pictures, PanelsAndBackgroundsHaveNoKeyWhereTheyAreDrawnOpaque) {
    // The control panel and the panels are drawn whole; a stray white pixel would show white.
    for (int id : {138, 156, 157, 158, 159, 160, 161}) {
        EXPECT_EQ(CountWhite(LoadImage(id)), 0) << id;
    }
}

} // namespace
