// pictures.cpp: the drawing of each picture: board cells, strips, controls, panels, title art.
#include "tools/artgen/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "display/display.h"
#include "interface/controls.h"
#include "interface/layout.h"
#include "resources/texts.h"
#include "tools/artgen/palette.h"
#include "tools/artgen/text.h"

namespace {

// Draws the game's pictures and icons from code, at the sizes the catalogue gives. DrawPictures
// first makes the tile, block and obstacle that several other pictures are built on, then maps
// each image number to a drawing function and calls the functions in catalogue order. Shapes are
// given to FillShape as functions that are negative inside the outline, with a colour or a colour
// function to paint them. Pure white is the key for transparency in the keyed pictures, while the
// panels are plain rectangles. Many positions are fixed pixel numbers, so a changed size in the
// catalogue usually needs a change in the drawing too.
constexpr double PI = 3.14159265358979323846;
constexpr double KEY_THRESHOLD = 0.004; // less covered than this is transparent

// The hot rectangles come from the layout, so each button is drawn where the game looks for it.
using Box = Rect;

// A screen hot rectangle as panel pixels, for a panel h rows high resting where panels rest.
Box PanelBox(Box screen, int panelHeight) {
    // PANEL_BOTTOM is the last row covered, hence the + 1. If it were 299, a panel 200 rows high
    // would start at row 100, and a hot rectangle from screen row 260 would begin at panel row
    // 160.
    int top = PANEL_BOTTOM + 1 - panelHeight;
    return {screen.left - PANEL_X, screen.top - top, screen.right - PANEL_X, screen.bottom - top};
}

} // namespace

// Shades one point of a ball, given relative to the centre in units of the radius: (0, 0) is the
// middle and (-1, 0) the left edge. It mixes dark to base by the light, adds the highlight, then
// darkens the rim. A positive spin moves the highlight to the right, which lets the removal strip
// suggest a turning ball.
Colour BallShade(const BallColours& colours, double nx, double ny, double spin) {
    // Points just outside the outline are asked for too when an edge is blended; the limit of 1
    // keeps the square root below from going negative.
    double d = std::min(1.0, nx * nx + ny * ny);
    double nz = std::sqrt(1.0 - d);
    // The light comes from the upper left and the front; y grows downwards, so its y part is
    // negative. In the middle of the ball this gives 0.74, and the next line mixes about 0.9 of
    // the way from dark to base.
    double lambert = std::clamp(nx * -0.42 + ny * -0.52 + nz * 0.74, 0.0, 1.0);
    Colour c = Mix(colours.dark, colours.base, std::min(1.0, 0.2 + 0.95 * lambert));
    double hd = std::hypot(nx - (-0.36 + spin), ny + 0.42);
    // Falls from 1 at the highlight's centre to 0 half a radius away; squaring it below softens
    // its border.
    double spot = std::clamp(1.0 - hd / 0.5, 0.0, 1.0);
    c = Mix(c, colours.light, spot * spot * 0.95);
    // Starts at 0.8 of the radius. At 0.9 it is 0.5, which mixes in 17.5 percent of the dark
    // colour.
    double rim = std::clamp((std::sqrt(d) - 0.8) / 0.2, 0.0, 1.0);
    return Mix(c, colours.dark, rim * 0.35);
}

void DrawBall(Canvas& canvas, double cx, double cy, double radius, const BallColours& colours,
              double squash, double spin) {
    // The animation strips pass a radius of 0 for frames without a ball, and this also keeps the
    // division by radius below sound.
    if (radius <= 0.05) {
        return;
    }
    // Only the width is squashed. The lower limit keeps a thin ball visible and the division by rx
    // away from zero.
    double rx = std::max(radius * squash, 0.3);
    auto paint = [=](double x, double y) {
        return BallShade(colours, (x - cx) / rx, (y - cy) / radius, spin);
    };
    FillShape(
        canvas, [=](double x, double y) { return EllipseDistance(x, y, cx, cy, rx, radius); },
        paint);
}

namespace {

Canvas DrawTile(const ImageEntry& size) {
    int w = size.width;
    int h = size.height;
    Canvas tile = MakeCanvas(w, h, TILE);
    FillRect(tile, 0, 0, w, h, TILE);
    // Light goes on the top and left, the grid line only on the right and bottom. Tiles laid side
    // by side therefore show a line one pixel wide between them, not two.
    FillRect(tile, 0, 0, w - 1, 1, TILE_LIGHT);
    FillRect(tile, 0, 0, 1, h - 1, TILE_LIGHT);
    FillRect(tile, w - 1, 0, w, h, TILE_LINE);
    FillRect(tile, 0, h - 1, w, h, TILE_LINE);
    return tile;
}

// The block: a ball half a pixel wider than the block (radius 9.5 in 18 x 18), centred in the cell
// (at +1, +1 on a tile). A pixel whose centre lies outside the ball is the key, which leaves
// exactly 12 white pixels in each corner.
RgbImage DrawBlock(const Canvas& tile, const ImageEntry& size) {
    int n = size.width;
    int inset = (tile.width - n) / 2;
    Canvas block = MakeCanvas(n, n, TILE);
    // Starts from the part of the tile the block will lie on, so that the ball's soft edge is
    // blended with the very pixels around it on the board.
    Paste(block, tile, -inset, -inset);
    DrawBall(block, n / 2.0, n / 2.0, n / 2.0 + 0.5, ORANGE_BALL);
    RgbImage image = ToOpaque(block);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Twice the distance of the pixel's centre from the middle, which keeps the test in
            // whole numbers; n + 1 is likewise twice the radius. For n = 18 the limit is 361:
            // pixel (4, 0) has 81 + 289 = 370 and turns white, pixel (5, 0) has 49 + 289 = 338 and
            // stays. The corner's rows lose 5, 3, 2, 1 and 1 pixels, the 12 named above.
            int dx = 2 * x + 1 - n;
            int dy = 2 * y + 1 - n;
            if (dx * dx + dy * dy > (n + 1) * (n + 1)) {
                std::fill_n(image.rgb.begin() + (y * n + x) * 3, 3, uint8_t{255});
            }
        }
    }
    return image;
}

RgbImage DrawObstacle(const Canvas& tile) {
    Canvas cell = tile;
    double c = (tile.width - 1) / 2.0; // the middle of the cell inside its lines
    // Corners in the order top, right, bottom, left, as a flat list of x and y pairs.
    auto diamond = [c](double r) {
        return std::vector<double>{c, c - r, c + r, c, c, c + r, c - r, c};
    };
    // Three diamonds, painted from the largest to the smallest: each leaves a border of the one
    // before it showing, first the dark outline, then the faces, then the flat top.
    std::vector<double> outer = diamond(8.0);
    std::vector<double> inner = diamond(6.8);
    std::vector<double> top = diamond(2.6);
    FillShape(
        cell, [&](double x, double y) { return PolygonDistance(x, y, outer); }, SLATE_DARK);
    // Four lit faces of a stud, light from the upper left.
    FillShape(
        cell, [&](double x, double y) { return PolygonDistance(x, y, inner); },
        [c](double x, double y) {
            bool left = x < c;
            bool upper = y < c;
            if (left && upper) {
                return SLATE_LIGHT;
            }
            if (!left && !upper) {
                return Mix(SLATE, SLATE_DARK, 0.45);
            }
            return SLATE;
        });
    FillShape(
        cell, [&](double x, double y) { return PolygonDistance(x, y, top); },
        Mix(SLATE, SLATE_LIGHT, 0.5));
    return ToOpaque(cell);
}

// Frame f of a strip lies at upright rows (frames - 1 - f) * size: the stored order starts at
// the bottom row.
RgbImage StackFrames(const std::vector<RgbImage>& frames) {
    // Takes the size from the first frame, so there must be at least one and all must share that
    // size. With 14 frames of 20 rows, frame 0 starts at row 260 and frame 13 at row 0.
    int width = frames[0].width;
    int height = frames[0].height;
    RgbImage strip{width, height * static_cast<int>(frames.size()), {}};
    // Counts from the last index down to 0; testing before the decrement keeps the unsigned index
    // from wrapping.
    for (size_t i = frames.size(); i-- > 0;) {
        strip.rgb.insert(strip.rgb.end(), frames[i].rgb.begin(), frames[i].rgb.end());
    }
    return strip;
}

// A star with four tips: even points lie at the distance size, odd ones at the distance width, 45
// degrees apart. At angle 0 the first tip points straight up, to (cx, cy - size), and the next
// tip, i = 2, lies at (cx + size, cy).
std::vector<double> StarPoints(double cx, double cy, double size, double width, double angle) {
    std::vector<double> points;
    for (int i = 0; i < 8; ++i) {
        double r = (i % 2 == 0) ? size : width;
        double a = angle + i * PI / 4;
        points.push_back(cx + r * std::sin(a));
        points.push_back(cy - r * std::cos(a));
    }
    return points;
}

void DrawSpark(Canvas& canvas, double cx, double cy, double size, double angle, double opacity) {
    if (size <= 0.1 || opacity <= 0.0) {
        return;
    }
    // Painted from back to front: a faint glow, an orange rim 0.9 pixels larger than the star, the
    // star itself and a bright core. The rim has to come before the star or it would cover it.
    std::vector<double> star = StarPoints(cx, cy, size, size * 0.24, angle);
    std::vector<double> rim = StarPoints(cx, cy, size + 0.9, size * 0.24 + 0.9, angle);
    FillShape(
        canvas, [&](double x, double y) { return CircleDistance(x, y, cx, cy, size * 0.6); }, SPARK,
        opacity * 0.3);
    FillShape(
        canvas, [&](double x, double y) { return PolygonDistance(x, y, rim); }, ORANGE,
        opacity * 0.9);
    FillShape(
        canvas, [&](double x, double y) { return PolygonDistance(x, y, star); }, SPARK, opacity);
    FillShape(
        canvas, [&](double x, double y) { return CircleDistance(x, y, cx, cy, size * 0.25); },
        SPARK_CORE, opacity);
}

// As many frames of the tile's size as the strip's height holds.
int FrameCount(const ImageEntry& strip) {
    // A 20 x 280 strip holds 14 frames. A remainder is dropped here, and the strip then comes out
    // shorter than the catalogue says, which DrawPictures reports.
    return strip.height / strip.width;
}

// A spark flares up, and from frame 4 a ball grows out of it to the block's full radius of 9.5 in
// the last frame. The spark reaches its largest size, 9.7, at frames 6 and 7, and fades from frame
// 9 on, to nothing at frame 13. Over the strip it makes a quarter turn.
RgbImage DrawAppearStrip(const Canvas& tile, int frameCount) {
    std::vector<RgbImage> frames;
    for (int f = 0; f < frameCount; ++f) {
        Canvas frame = tile;
        // Keeps the tile's colours but marks each pixel as not covered. The edges then blend with
        // the tile, while pixels that neither ball nor spark touches become transparent.
        std::fill(frame.cover.begin(), frame.cover.end(), 0.0);
        double t = f / double(frameCount - 1);
        double ballRadius = f < 4 ? 0.0 : 9.5 * std::pow((f - 3) / double(frameCount - 4), 0.85);
        double sparkSize = f < 7 ? 2.5 + f * 1.2 : 9.7 - (f - 7) * 1.1;
        double sparkOpacity = f < 9 ? 1.0 : std::max(0.0, 1.0 - (f - 8) / 5.0);
        DrawBall(frame, 10, 10, ballRadius, ORANGE_BALL);
        DrawSpark(frame, 10, 10, sparkSize, t * PI / 2, sparkOpacity);
        frames.push_back(ToKeyed(frame, KEY_THRESHOLD));
    }
    return StackFrames(frames);
}

// Frames 0 to 6 shrink the orange ball while it seems to turn, from radius 9.5 down to 1.9. From
// frame 7 a blue ball grows in its place and reaches radius 10 in the last frame.
RgbImage DrawRemovalStrip(const Canvas& tile, int frameCount) {
    std::vector<RgbImage> frames;
    for (int f = 0; f < frameCount; ++f) {
        Canvas frame = tile;
        std::fill(frame.cover.begin(), frame.cover.end(), 0.0);
        if (f < 7) {
            double turn = f * PI / 4;
            // The cosine narrows the ball like a disc seen while it turns: full width at frame 0,
            // a quarter of it at frame 2, after 90 degrees, and full width again at frame 4.
            double squash = 0.25 + 0.75 * std::abs(std::cos(turn));
            double radius = 9.5 * (1.0 - f / 7.5);
            // Centred at 10, where a block drawn 1 pixel into the tile has its middle. The blue
            // ball below is centred at 9.5, the middle of the cell without its right and bottom
            // lines.
            DrawBall(frame, 10, 10, radius, ORANGE_BALL, squash, 0.3 * std::sin(turn));
        } else {
            double grow = (f - 6) / double(frameCount - 7);
            DrawBall(frame, 9.5, 9.5, 10.0 * std::pow(grow, 0.8), BLUE_BALL);
        }
        frames.push_back(ToKeyed(frame, KEY_THRESHOLD));
    }
    return StackFrames(frames);
}

// A raised button filling [left, right) x [top, bottom) exactly: a one-pixel EDGE outline on
// its border, so the picture shows precisely where it answers a tap.
void DrawButtonShape(Canvas& canvas, Box box, double radius, bool pressed) {
    double l = box.left;
    double t = box.top;
    double r = box.right;
    double b = box.bottom;
    // The whole box is painted in the edge colour first; the face, one pixel smaller on each side,
    // then leaves just the outline showing.
    FillShape(
        canvas, [=](double x, double y) { return RoundRectDistance(x, y, l, t, r, b, radius); },
        EDGE);
    Colour top = pressed ? PRESSED_TOP : FACE_TOP;
    Colour bottom = pressed ? PRESSED_BOTTOM : FACE_BOTTOM;
    auto gradient = [=](double, double y) {
        // Runs from 0 at the face's top to 1 at its bottom; the lower limit of 1.0 avoids dividing
        // by zero in a very low box.
        double k = std::clamp((y - t - 1) / std::max(1.0, b - t - 2), 0.0, 1.0);
        // The square holds the top colour longer, the root leaves it sooner. A quarter of the way
        // down, a raised face is 6 percent mixed and a pressed one 50 percent.
        return Mix(top, bottom, pressed ? std::sqrt(k) : k * k);
    };
    FillShape(
        canvas,
        [=](double x, double y) {
            return RoundRectDistance(x, y, l + 1, t + 1, r - 1, b - 1, radius - 1);
        },
        gradient);
    if (!pressed) {
        // A bright line under the top edge gives the face its lift.
        FillShape(
            canvas,
            [=](double x, double y) {
                // The larger of two distances is negative only where both shapes are, so this
                // paints just the part of the row at t + 1 that lies within the rounded face.
                return std::max(RoundRectDistance(x, y, l + 1, t + 1, r - 1, b - 1, radius - 1),
                                std::abs(y - (t + 1.5)) - 0.5);
            },
            Colour{255, 252, 240});
    }
}

void DrawButton(Canvas& canvas, Box box, std::string_view label, TextStyle style, bool pressed) {
    DrawButtonShape(canvas, box, 4.0, pressed);
    // A pressed button's label moves one pixel right and down, as if it sank with the face.
    int shift = pressed ? 1 : 0;
    int centreX = (box.left + box.right) / 2 + shift;
    // Centres the height above the baseline in the box. In a box from 0 to 24 with an ascent of 12
    // the baseline is 18, which leaves 6 rows above and below.
    int baseline = (box.top + box.bottom + Ascent(style)) / 2 + shift;
    DrawText(canvas, style, centreX - TextWidth(style, label) / 2, baseline, label, INK);
}

void DrawCross(Canvas& canvas, double cx, double cy, double half, double thickness, Colour c) {
    FillShape(
        canvas,
        [=](double x, double y) {
            // The smaller of two distances joins the strokes into one shape, so the soft edges are
            // not blended twice where they cross.
            return std::min(
                SegmentDistance(x, y, cx - half, cy - half, cx + half, cy + half, thickness),
                SegmentDistance(x, y, cx - half, cy + half, cx + half, cy - half, thickness));
        },
        c);
}

RgbImage DrawWideButton(const ImageEntry& size, std::string_view label, bool pressed) {
    // The buttons lie on the gold control panel, so the half-covered pixels at their round corners
    // are blended with gold; the uncovered ones become the key.
    Canvas canvas = MakeCanvas(size.width, size.height, GOLD);
    DrawButton(canvas, {0, 0, size.width, size.height}, label, {FONT_SANS_BOLD, 13}, pressed);
    return ToKeyed(canvas, KEY_THRESHOLD);
}

RgbImage DrawSmallButton(const ImageEntry& size, bool cross, bool pressed) {
    Canvas canvas = MakeCanvas(size.width, size.height, GOLD);
    DrawButtonShape(canvas, {0, 0, size.width, size.height}, 4.0, pressed);
    // Serves as the middle in both directions, so these pictures have to be square.
    double c = size.width / 2.0 + (pressed ? 1 : 0);
    if (cross) {
        DrawCross(canvas, c, c, 4.5, 1.25, INK);
    } else {
        FillShape(
            canvas,
            [=](double x, double y) { return SegmentDistance(x, y, c - 5.5, c, c + 5.5, c, 1.25); },
            INK);
    }
    return ToKeyed(canvas, KEY_THRESHOLD);
}

RgbImage DrawLabel(const ImageEntry& size, std::string_view text) {
    Canvas canvas = MakeCanvas(size.width, size.height, GOLD);
    TextStyle style{FONT_SANS_BOLD, 13};
    int centre = size.width / 2;
    int baseline = (size.height + Ascent(style)) / 2;
    // The light copy, one row lower, goes first, so that only its lower rim shows under the dark
    // text and the label looks cut into the gold.
    DrawTextCentred(canvas, style, centre, baseline + 1, text, GOLD_LIGHT);
    DrawTextCentred(canvas, style, centre, baseline, text, INK);
    return ToKeyed(canvas, KEY_THRESHOLD);
}

RgbImage DrawTitleLabel(const ImageEntry& size) {
    Canvas canvas = MakeCanvas(size.width, size.height, GOLD);
    TextStyle style{FONT_SERIF_BOLD, 17};
    // Shrinks the name until it fits with 3 pixels to spare, room for the shadow that lies one
    // pixel to the right.
    while (TextWidth(style, GAME_NAME) > size.width - 3) {
        --style.pixels;
    }
    int centre = size.width / 2;
    int baseline = (size.height + Ascent(style)) / 2;
    DrawTextCentred(canvas, style, centre + 1, baseline + 1, GAME_NAME, GOLD_DARK);
    DrawTextCentred(canvas, style, centre, baseline, GAME_NAME, ORANGE_DARK);
    return ToKeyed(canvas, KEY_THRESHOLD);
}

// The counter box: two rings outside, a plain inside from (2, 2) to (57, 25) where the digit
// glyphs are drawn opaque; its corner is where the counters put their first digit.
RgbImage DrawCounterBox(const ImageEntry& size) {
    double w = size.width;
    double h = size.height;
    Canvas canvas = MakeCanvas(size.width, size.height, GOLD);
    FillShape(
        canvas, [=](double x, double y) { return RoundRectDistance(x, y, 0, 0, w, h, 3); }, EDGE);
    FillShape(
        canvas, [=](double x, double y) { return RoundRectDistance(x, y, 1, 1, w - 1, h - 1, 2); },
        [](double x, double y) { return (x < 2 || y < 2) ? Mix(BOX_GROUND, EDGE, 0.45) : PAPER; });
    // Taken from the level counter's places in the layout, and used for the score box as well, as
    // both show this one picture. The offset from box to digits therefore has to be the same for
    // the two.
    int left = LEVEL_DIGITS_PLACE.x - LEVEL_BOX_PLACE.x;
    int top = LEVEL_DIGITS_PLACE.y - LEVEL_BOX_PLACE.y;
    FillRect(canvas, left, top, left + COUNTER_CELLS * GLYPH_WIDTH, top + GLYPH_HEIGHT, BOX_GROUND);
    return ToKeyed(canvas, KEY_THRESHOLD);
}

RgbImage DrawDigits(const ImageEntry& size) {
    std::vector<RgbImage> glyphs;
    TextStyle style{FONT_CONDENSED_BOLD, 20};
    int baseline = (GLYPH_HEIGHT + Ascent(style)) / 2;
    // The catalogue's height decides how many glyphs there are. Those from GLYPH_BLANK on stay
    // plain ground, which wipes a cell, and the ground colour is that of the counter box, so no
    // seam shows.
    for (int g = 0; g < size.height / GLYPH_HEIGHT; ++g) {
        Canvas glyph = MakeCanvas(GLYPH_WIDTH, GLYPH_HEIGHT, BOX_GROUND);
        if (g < GLYPH_BLANK) {
            char digit[2] = {static_cast<char>('0' + g), 0};
            DrawTextCentred(glyph, style, GLYPH_WIDTH / 2, baseline, digit, INK);
        }
        glyphs.push_back(ToOpaque(glyph));
    }
    return StackFrames(glyphs);
}

RgbImage DrawControlPanel(const ImageEntry& size) {
    int w = size.width;
    int h = size.height;
    Canvas canvas = MakeCanvas(w, h, GOLD);
    // The light band ends above the controls: their edges are blended against plain gold.
    FillShape(
        canvas, [](double, double) { return -1.0; },
        [](double, double y) { return Mix(GOLD_LIGHT, GOLD, std::min(1.0, y / 4.0)); });
    FillRect(canvas, 0, 0, w, 1, GOLD_DARK);
    FillRect(canvas, 0, h - 1, w, h, GOLD_DARK);
    return ToOpaque(canvas);
}

// Panel ground: a gold frame round warm paper.
Canvas PanelGround(const ImageEntry& size) {
    int width = size.width;
    int height = size.height;
    Canvas canvas = MakeCanvas(width, height, PAPER);
    // Each rectangle covers the middle of the one before, so the order makes the frame: one pixel
    // of ink, three of gold with a lit top and left, one dark line, then paper from pixel 5
    // inwards.
    FillRect(canvas, 0, 0, width, height, INK);
    FillRect(canvas, 1, 1, width - 1, height - 1, GOLD);
    FillRect(canvas, 1, 1, width - 1, 2, GOLD_LIGHT);
    FillRect(canvas, 1, 1, 2, height - 1, GOLD_LIGHT);
    FillRect(canvas, 4, 4, width - 4, height - 4, GOLD_DARK);
    FillRect(canvas, 5, 5, width - 5, height - 5, PAPER);
    return canvas;
}

void DrawEmblem(Canvas& canvas, int cx, int cy) {
    DrawBall(canvas, cx - 15, cy, 6, ORANGE_BALL);
    DrawBall(canvas, cx, cy, 6, ORANGE_BALL);
    DrawBall(canvas, cx + 15, cy, 6, ORANGE_BALL);
}

TextStyle Fitting(TextStyle style, std::string_view text, int width) {
    // Stops at 8 pixels even if the text is still too wide, so a very long text can end up wider
    // than asked.
    while (TextWidth(style, text) > width && style.pixels > 8) {
        --style.pixels;
    }
    return style;
}

// Text and ball are centred on column 115, the middle of a panel 230 pixels wide. The rows are
// fixed as well; only the ground and the button follow the catalogue's size and the layout.
RgbImage DrawLostPanel(const ImageEntry& size) {
    Canvas canvas = PanelGround(size);
    DrawBall(canvas, 115, 26, 8, BLUE_BALL);
    DrawTextCentred(canvas, {FONT_SANS_BOLD, 14}, 115, 60, LOST_LINES[0], INK);
    // The pale copy, one pixel right and down, has to be drawn first to lie under the title as its
    // shadow.
    DrawTextCentred(canvas, {FONT_SERIF_BOLD, 22}, 116, 92, LOST_LINES[1], PAPER_SHADE);
    DrawTextCentred(canvas, {FONT_SERIF_BOLD, 22}, 115, 91, LOST_LINES[1], ORANGE_DARK);
    DrawTextCentred(canvas, {FONT_SANS, 13}, 115, 118, LOST_LINES[2], INK_SOFT);
    DrawButton(canvas, PanelBox(LOST_OK, size.height), OK_TEXT, {FONT_SANS_BOLD, 14}, false);
    return ToRgb(canvas);
}

RgbImage DrawNewLevelPanel(const ImageEntry& size) {
    Canvas canvas = PanelGround(size);
    DrawEmblem(canvas, 115, 32);
    DrawTextCentred(canvas, {FONT_SERIF_BOLD, 19}, 115, 80, NEW_LEVEL_LINES[0], ORANGE_DARK);
    // The button's place comes from the layout's hot rectangle, so the drawn button and the area
    // that answers stay together when the layout changes.
    DrawButton(canvas, PanelBox(NEW_LEVEL_OK, size.height), OK_TEXT, {FONT_SANS_BOLD, 14}, false);
    return ToRgb(canvas);
}

// Serves both the exit and the stop question. The parameter is a reference to an array of exactly
// two lines, so a list of another length does not compile.
RgbImage DrawConfirmPanel(const ImageEntry& size, const std::string_view (&lines)[2]) {
    Canvas canvas = PanelGround(size);
    DrawBall(canvas, 115, 30, 9, ORANGE_BALL);
    // 206 is the 230 pixel panel less 12 on either side; a longer question gets smaller letters
    // instead of running into the frame.
    TextStyle first = Fitting({FONT_SANS_BOLD, 13}, lines[0], 206);
    DrawTextCentred(canvas, first, 115, 72, lines[0], INK);
    DrawTextCentred(canvas, {FONT_SANS_BOLD, 15}, 115, 104, lines[1], ORANGE_DARK);
    DrawButton(canvas, PanelBox(QUESTION_YES, size.height), YES_TEXT, {FONT_SANS_BOLD, 14}, false);
    DrawButton(canvas, PanelBox(QUESTION_NO, size.height), NO_TEXT, {FONT_SANS_BOLD, 14}, false);
    return ToRgb(canvas);
}

// The close mark reaches into the frame, so the frame steps round it: a pocket of paper in the
// lower right corner with the frame's inner line along its edge.
void DrawCloseMark(Canvas& canvas) {
    int width = canvas.width;
    int height = canvas.height;
    Box box = PanelBox(CLOSE_MARK, height);
    // The pocket starts 4 pixels outside the button and runs to the panel's outermost pixel, which
    // keeps its ink. The dark fill comes first, and the paper, one pixel further in, leaves it as
    // a line on the top and left.
    int l = box.left - 4;
    int t = box.top - 4;
    FillRect(canvas, l, t, width - 1, height - 1, GOLD_DARK);
    FillRect(canvas, l + 1, t + 1, width - 1, height - 1, PAPER);
    DrawButtonShape(canvas, box, 4.0, false);
    DrawCross(canvas, (box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0, 4.0, 1.2, INK);
}

RgbImage DrawRulesPanel(const ImageEntry& size) {
    Canvas canvas = PanelGround(size);
    TextStyle style{FONT_SANS, 12};
    int left = 12;
    int width = size.width - 2 * left;
    // The largest size whose wrapped text stays above the close mark.
    for (;; --style.pixels) {
        int lines = 0;
        for (std::string_view paragraph : RULES_PARAGRAPHS) {
            lines += static_cast<int>(WrapText(style, paragraph, width).size());
        }
        int height = lines * LineSpacing(style) + 2 * (LineSpacing(style) / 2);
        if (height <= 196 || style.pixels <= 9) {
            break;
        }
    }
    int baseline = 12 + Ascent(style);
    for (std::string_view paragraph : RULES_PARAGRAPHS) {
        // Wraps with the same style and width as the count above; any difference would make the
        // measured height wrong.
        for (const std::string& line : WrapText(style, paragraph, width)) {
            DrawText(canvas, style, left, baseline, line, INK);
            baseline += LineSpacing(style);
        }
        baseline += LineSpacing(style) / 2;
    }
    DrawCloseMark(canvas);
    return ToRgb(canvas);
}

RgbImage DrawAboutPanel(const ImageEntry& size) {
    Canvas canvas = PanelGround(size);
    TextStyle name{FONT_SERIF_BOLD, 30};
    DrawTextCentred(canvas, name, 116, 53, GAME_NAME, PAPER_SHADE);
    DrawTextCentred(canvas, name, 115, 52, GAME_NAME, ORANGE_DARK);
    DrawBall(canvas, 40, 41, 9, ORANGE_BALL);
    DrawBall(canvas, 190, 41, 9, BLUE_BALL);
    DrawTextCentred(canvas, {FONT_SANS, 12}, 115, 74, GAME_VERSION, INK_SOFT);
    FillRect(canvas, 40, 86, 190, 87, GOLD);
    // One size for all the lines: the largest at which the longest fits.
    TextStyle style{FONT_SANS, 12};
    // The shrunken style is carried from line to line, so after the loop it fits the longest one.
    // Choosing and drawing are separate loops because the last line may still reduce the size of
    // the first.
    for (std::string_view line : ABOUT_LINES) {
        style = Fitting(style, line, 204);
    }
    int baseline = 110;
    for (std::string_view line : ABOUT_LINES) {
        DrawTextCentred(canvas, style, 115, baseline, line,
                        line == ABOUT_LINES[0] ? INK_SOFT : INK);
        baseline += 19;
    }
    DrawCloseMark(canvas);
    return ToRgb(canvas);
}

// Pastes a keyed picture: white pixels leave the canvas showing.
void PasteKeyed(Canvas& canvas, const RgbImage& image, int x, int y) {
    for (int sy = 0; sy < image.height; ++sy) {
        for (int sx = 0; sx < image.width; ++sx) {
            const uint8_t* p = &image.rgb[(sy * image.width + sx) * 3];
            // White inside a picture counts as a hole too, so a picture meant for pasting must
            // hold white only where it is to be transparent.
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) {
                continue;
            }
            BlendPixel(canvas, x + sx, y + sy, Colour{double(p[0]), double(p[1]), double(p[2])},
                       1.0);
        }
    }
}

// A small board: cells marked 'o' hold a block, '#' an obstacle, '*' a removed (blue) cell.
void DrawMiniBoard(Canvas& canvas, int x, int y, const std::vector<std::string>& rows,
                   const Canvas& tile, const RgbImage& block, const RgbImage& obstacle) {
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            int cx = x + static_cast<int>(c) * tile.width;
            int cy = y + static_cast<int>(r) * tile.height;
            char cell = rows[r][c];
            // The obstacle picture was drawn on a copy of the tile and brings its own ground, so
            // no tile is pasted first.
            if (cell == '#') {
                PasteKeyed(canvas, obstacle, cx, cy);
                continue;
            }
            Paste(canvas, tile, cx, cy);
            if (cell == 'o') {
                // The offset DrawBlock was made for: 18 pixels centred in 20.
                PasteKeyed(canvas, block, cx + 1, cy + 1);
            } else if (cell == '*') {
                DrawBall(canvas, cx + 9.5, cy + 9.5, 9.8, BLUE_BALL);
            }
        }
    }
}

void FillGradient(Canvas& canvas, Colour top, Colour bottom) {
    for (int y = 0; y < canvas.height; ++y) {
        // Dividing by the height less one makes the last row exactly the bottom colour; the canvas
        // needs at least two rows.
        FillRect(canvas, 0, y, canvas.width, y + 1,
                 Mix(top, bottom, y / double(canvas.height - 1)));
    }
}

// Belongs after the rest of the picture, so that it covers whatever reaches the border.
void PictureFrame(Canvas& canvas) {
    int w = canvas.width;
    int h = canvas.height;
    FillRect(canvas, 0, 0, w, 2, GOLD_DARK);
    FillRect(canvas, 0, h - 2, w, h, GOLD_DARK);
    FillRect(canvas, 0, 0, 2, h, GOLD_DARK);
    FillRect(canvas, w - 2, 0, w, h, GOLD_DARK);
    FillRect(canvas, 2, 2, w - 2, 3, GOLD_LIGHT);
    FillRect(canvas, 2, 2, 3, h - 2, GOLD_LIGHT);
}

void DrawTitle(Canvas& canvas, int centreX, int baseline, int pixels) {
    TextStyle style{FONT_SERIF_BOLD, pixels};
    DrawTextCentred(canvas, style, centreX + 2, baseline + 2, GAME_NAME, Shade(NIGHT, 0.6));
    DrawTextCentred(canvas, style, centreX, baseline, GAME_NAME, GOLD_LIGHT);
}

// The start-up picture: the game's name over a small board whose blocks form one track. Its one
// pure-white pixel is the glint on the big ball.
RgbImage DrawStartupPicture(const ImageEntry& size, const Canvas& tile, const RgbImage& block,
                            const RgbImage& obstacle) {
    Canvas canvas = MakeCanvas(size.width, size.height, NIGHT);
    FillGradient(canvas, NIGHT, DUSK);
    DrawTitle(canvas, 110, 52, 40);
    FillShape(
        canvas, [](double x, double y) { return RoundRectDistance(x, y, 46, 70, 174, 198, 4); },
        Shade(NIGHT, 0.7));
    DrawMiniBoard(canvas, 50, 74, {"o.#..o", "oo..oo", ".ooooo", "..o..#", "#.oo..", "...o.."},
                  tile, block, obstacle);
    DrawBall(canvas, 26, 180, 14, ORANGE_BALL);
    DrawBall(canvas, 196, 92, 10, BLUE_BALL);
    DrawTextCentred(canvas, {FONT_SANS_BOLD, 12}, 110, 213, STARTUP_HINT, FACE_TOP);
    PictureFrame(canvas);
    RgbImage image = ToOpaque(canvas);
    // The glint at the heart of the big ball's highlight.
    int gx = 26 - 5;
    int gy = 180 - 6;
    std::fill_n(image.rgb.begin() + (gy * size.width + gx) * 3, 3, uint8_t{255});
    return image;
}

// The idle picture: dusk over quiet hills, the sun an orange ball going down.
RgbImage DrawIdlePicture(const ImageEntry& size) {
    Canvas canvas = MakeCanvas(size.width, size.height, DUSK);
    FillGradient(canvas, DUSK, Colour{248, 196, 128});
    // A soft glow round the sun, fading with the distance from it.
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            double d = std::hypot(x + 0.5 - 110, y + 0.5 - 150);
            // Full within 28 pixels of the sun's centre, 0.5 at 58 and nothing from 88 on. Squared
            // and scaled, the opacity at 58 is 0.55 * 0.25, about 0.14.
            double glow = std::clamp(1.0 - (d - 28) / 60.0, 0.0, 1.0);
            BlendPixel(canvas, x, y, Colour{255, 222, 150}, 0.55 * glow * glow);
        }
    }
    // Comes after the glow and before the hills, so that the sun stands in front of the light and
    // sinks behind the ridges.
    DrawBall(canvas, 110, 150, 30, ORANGE_BALL);
    auto hill = [](double base, double amplitude, double phase) {
        return
            [=](double x, double y) { return (base + amplitude * std::sin(x / 34.0 + phase)) - y; };
    };
    // From the farthest ridge to the nearest, each lower and darker, so that the nearer ones cover
    // the feet of those behind.
    FillShape(canvas, hill(160, 9, 0.5), Mix(HILL, DUSK, 0.35));
    FillShape(canvas, hill(176, 7, 2.2), HILL);
    FillShape(canvas, hill(194, 5, 4.0), HILL_DARK);
    for (int i = 0; i < 5; ++i) {
        // A row at x = 30, 70, 110, 150 and 190, with every second ball 3 pixels higher and the
        // middle one blue.
        DrawBall(canvas, 30 + i * 40, 206 - (i % 2) * 3, 4.5, i == 2 ? BLUE_BALL : ORANGE_BALL);
    }
    DrawTitle(canvas, 110, 58, 38);
    DrawTextCentred(canvas, Fitting({FONT_SANS_BOLD, 12}, IDLE_HINT, 190), 110, 88, IDLE_HINT,
                    FACE_TOP);
    PictureFrame(canvas);
    return ToOpaque(canvas);
}

// The icon: a corner of the board with a short track of blocks, grid lines on whole pixels.
RgbImage DrawIcon(int size) {
    Canvas canvas = MakeCanvas(size, size, TILE_LINE);
    int lines[4];
    for (int i = 0; i < 4; ++i) {
        // Four grid lines, the first on pixel 0 and the last on the final pixel, rounded to whole
        // pixels. Size 16 gives 0, 5, 10 and 15; size 32 gives 0, 10, 21 and 31, so there the
        // middle cells are one pixel wider.
        lines[i] = static_cast<int>(std::lround(i * (size - 1) / 3.0));
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Fills from just after one line up to, but not including, the next, so the lines keep
            // the canvas colour.
            FillRect(canvas, lines[i] + 1, lines[j] + 1, lines[i + 1], lines[j + 1], TILE);
            FillRect(canvas, lines[i] + 1, lines[j] + 1, lines[i + 1], lines[j] + 2, TILE_LIGHT);
            FillRect(canvas, lines[i] + 1, lines[j] + 1, lines[i] + 2, lines[j + 1], TILE_LIGHT);
        }
    }
    // Column and row of each block, so that the track joins the upper left corner to the lower
    // right one.
    const int track[][2] = {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 2}};
    for (const auto& c : track) {
        double l = lines[c[0]] + 1;
        double t = lines[c[1]] + 1;
        double w = lines[c[0] + 1] - l;
        double h = lines[c[1] + 1] - t;
        // The smaller side decides, as rounding can make a cell oblong. At size 16 a cell is 4
        // pixels wide and the ball's radius 2.3, so it slightly overlaps the lines and
        // neighbouring blocks seem to touch.
        DrawBall(canvas, l + w / 2, t + h / 2, std::min(w, h) * 0.5 + 0.3, ORANGE_BALL);
    }
    return ToOpaque(canvas);
}

} // namespace

// Checks the catalogue and the drawings against each other in both directions and compares sizes.
// Each problem is printed and the work goes on, so one run reports them all, but a single one
// makes the result empty and the caller then writes nothing.
std::vector<Picture> DrawPictures(const Catalogue& catalogue) {
    const ImageEntry* tileSize = FindImage(catalogue, IMAGE_TILE);
    const ImageEntry* blockSize = FindImage(catalogue, IMAGE_BLOCK);
    if (tileSize == nullptr || blockSize == nullptr) {
        std::fprintf(stderr, "artgen: the manifest lists no tile (%d) or no block (%d)\n",
                     IMAGE_TILE, IMAGE_BLOCK);
        return {};
    }
    // The block and the obstacle are painted on the tile, so it has to be ready first. The drawing
    // functions below keep references to all three, which must therefore live until the last
    // picture is drawn.
    Canvas tile = DrawTile(*tileSize);
    RgbImage block = DrawBlock(tile, *blockSize);
    RgbImage obstacle = DrawObstacle(tile);
    using Draw = std::function<RgbImage(const ImageEntry& size)>;
    struct Drawing {
        uint16_t id;
        Draw draw;
    };
    auto same = [](const RgbImage& image) { return [&image](const ImageEntry&) { return image; }; };
    auto wide = [](std::string_view label, bool pressed) {
        return [=](const ImageEntry& size) { return DrawWideButton(size, label, pressed); };
    };
    auto small = [](bool cross, bool pressed) {
        return [=](const ImageEntry& size) { return DrawSmallButton(size, cross, pressed); };
    };
    auto label = [](std::string_view text) {
        return [=](const ImageEntry& size) { return DrawLabel(size, text); };
    };
    auto confirm = [](const std::string_view(&lines)[2]) {
        return [&lines](const ImageEntry& size) { return DrawConfirmPanel(size, lines); };
    };
    // Adapts a strip function, which wants a tile and a frame count, to the common form that takes
    // only the catalogue entry.
    auto strip = [&tile](RgbImage (*draw)(const Canvas&, int)) {
        return [&tile, draw](const ImageEntry& size) { return draw(tile, FrameCount(size)); };
    };
    const Drawing drawings[] = {
        {IMAGE_TILE, [&tile](const ImageEntry&) { return ToOpaque(tile); }},
        {IMAGE_BLOCK, same(block)},
        {IMAGE_CONTROL_PANEL, DrawControlPanel},
        {IMAGE_START_STOP_UP, wide(START_STOP_TEXT, false)},
        {IMAGE_START_STOP_DOWN, wide(START_STOP_TEXT, true)},
        {IMAGE_HELP_UP, wide(HELP_TEXT, false)},
        {IMAGE_HELP_DOWN, wide(HELP_TEXT, true)},
        {IMAGE_ABOUT_UP, wide(ABOUT_TEXT, false)},
        {IMAGE_ABOUT_DOWN, wide(ABOUT_TEXT, true)},
        {IMAGE_LEVEL_LABEL, label(LEVEL_TEXT)},
        {IMAGE_SCORE_LABEL, label(SCORE_TEXT)},
        {IMAGE_COUNTER_BOX, DrawCounterBox},
        {IMAGE_MINIMIZE_UP, small(false, false)},
        {IMAGE_MINIMIZE_DOWN, small(false, true)},
        {IMAGE_CLOSE_UP, small(true, false)},
        {IMAGE_CLOSE_DOWN, small(true, true)},
        {IMAGE_RULES_PANEL, DrawRulesPanel},
        {IMAGE_ABOUT_PANEL, DrawAboutPanel},
        {IMAGE_LOST_PANEL, DrawLostPanel},
        {IMAGE_NEW_LEVEL_PANEL, DrawNewLevelPanel},
        {IMAGE_EXIT_PANEL, confirm(EXIT_LINES)},
        {IMAGE_STOP_PANEL, confirm(STOP_LINES)},
        {IMAGE_TITLE_LABEL, DrawTitleLabel},
        {IMAGE_STARTUP_PICTURE,
         [&](const ImageEntry& size) { return DrawStartupPicture(size, tile, block, obstacle); }},
        {IMAGE_APPEAR_STRIP, strip(DrawAppearStrip)},
        {IMAGE_REMOVAL_STRIP, strip(DrawRemovalStrip)},
        {IMAGE_DIGITS, DrawDigits},
        {IMAGE_OBSTACLE, same(obstacle)},
        {IMAGE_IDLE_PICTURE, DrawIdlePicture},
    };
    bool complete = true;
    // Finds drawings without a catalogue entry; the loop over the catalogue finds entries without
    // a drawing.
    for (const Drawing& drawing : drawings) {
        if (FindImage(catalogue, drawing.id) == nullptr) {
            std::fprintf(stderr, "artgen: image %d is drawn but not in the manifest\n", drawing.id);
            complete = false;
        }
    }
    // In the manifest's order, each at the manifest's size.
    std::vector<Picture> pictures;
    for (const ImageEntry& entry : catalogue.images) {
        const Drawing* drawing = nullptr;
        for (const Drawing& candidate : drawings) {
            // Runs through the whole table, so if an id were listed twice the later drawing would
            // be used.
            drawing = candidate.id == entry.id ? &candidate : drawing;
        }
        if (drawing == nullptr) {
            std::fprintf(stderr, "artgen: the manifest lists image %d, which is never drawn\n",
                         entry.id);
            complete = false;
            continue;
        }
        RgbImage image = drawing->draw(entry);
        // Catches drawings that do not follow the entry's size, such as a strip whose height is no
        // multiple of its frames, or a block or obstacle, which ignore the entry passed to them.
        if (image.width != entry.width || image.height != entry.height) {
            std::fprintf(stderr, "artgen: image %d comes out %d x %d, the manifest says %d x %d\n",
                         entry.id, image.width, image.height, entry.width, entry.height);
            complete = false;
        }
        std::string number = std::to_string(entry.id);
        // The name is both the path below the resources directory and the key by which main.cpp
        // finds a picture for its mock screens.
        pictures.push_back({"images/" + number + ".png", number, std::move(image)});
    }
    for (const IconEntry& icon : catalogue.icons) {
        // DrawIcon takes a single side length, so an oblong icon is refused, not drawn at the
        // wrong size.
        if (icon.width != icon.height) {
            std::fprintf(stderr, "artgen: the icon %s is not square\n", icon.path.c_str());
            complete = false;
            continue;
        }
        pictures.push_back({icon.path, "icon " + std::to_string(icon.width), DrawIcon(icon.width)});
    }
    return complete ? pictures : std::vector<Picture>{};
}
