// pictures.cpp: the drawing of each picture: board cells, strips, controls, panels, title art.
#include "tools/artgen/pictures.h"

#include <algorithm>
#include <cmath>

#include "tools/artgen/palette.h"
#include "tools/artgen/text.h"
#include "tools/artgen/texts.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int CELL = 20;
constexpr int FRAMES = 15;
constexpr int GLYPHS = 11;
constexpr int GLYPH_WIDTH = 14;
constexpr int GLYPH_HEIGHT = 24;
constexpr int PANEL_WIDTH = 230;
constexpr double KEY_THRESHOLD = 0.004; // less covered than this is transparent

struct Box {
    int left;
    int top;
    int right;
    int bottom;
};

// A screen hot rectangle as panel pixels, for a panel h rows high resting at x 5, bottom on 240.
Box PanelBox(Box screen, int panelHeight) {
    int top = 241 - panelHeight;
    return {screen.left - 5, screen.top - top, screen.right - 5, screen.bottom - top};
}

constexpr Box CLOSE_MARK{180, 220, 230, 240};
constexpr Box LOST_OK{79, 200, 146, 225};
constexpr Box NEW_LEVEL_OK{83, 194, 149, 215};
constexpr Box CONFIRM_YES{34, 191, 103, 215};
constexpr Box CONFIRM_NO{142, 191, 211, 215};

struct BallColours {
    Colour dark;
    Colour base;
    Colour light;
};
constexpr BallColours ORANGE_BALL{ORANGE_DARK, ORANGE, ORANGE_LIGHT};
constexpr BallColours BLUE_BALL{BLUE_DARK, BLUE, BLUE_LIGHT};

// A lit ball; `squash` narrows it to show it turning, `spin` slides its highlight with the turn.
void DrawBall(Canvas& canvas, double cx, double cy, double radius, const BallColours& colours,
              double squash = 1.0, double spin = 0.0) {
    if (radius <= 0.05) {
        return;
    }
    double rx = std::max(radius * squash, 0.3);
    auto paint = [=](double x, double y) {
        double nx = (x - cx) / rx;
        double ny = (y - cy) / radius;
        double d = std::min(1.0, nx * nx + ny * ny);
        double nz = std::sqrt(1.0 - d);
        double lambert = std::clamp(nx * -0.42 + ny * -0.52 + nz * 0.74, 0.0, 1.0);
        Colour c = Mix(colours.dark, colours.base, std::min(1.0, 0.2 + 0.95 * lambert));
        double hd = std::hypot(nx - (-0.36 + spin), ny + 0.42);
        double spot = std::clamp(1.0 - hd / 0.5, 0.0, 1.0);
        c = Mix(c, colours.light, spot * spot * 0.95);
        double rim = std::clamp((std::sqrt(d) - 0.8) / 0.2, 0.0, 1.0);
        return Mix(c, colours.dark, rim * 0.35);
    };
    FillShape(
        canvas, [=](double x, double y) { return EllipseDistance(x, y, cx, cy, rx, radius); },
        paint);
}

Canvas DrawTile() {
    Canvas tile = MakeCanvas(CELL, CELL, TILE);
    FillRect(tile, 0, 0, CELL, CELL, TILE);
    FillRect(tile, 0, 0, CELL - 1, 1, TILE_LIGHT);
    FillRect(tile, 0, 0, 1, CELL - 1, TILE_LIGHT);
    FillRect(tile, CELL - 1, 0, CELL, CELL, TILE_LINE);
    FillRect(tile, 0, CELL - 1, CELL, CELL, TILE_LINE);
    return tile;
}

// The block: a ball of radius 9.5 in 18 x 18, lying at +1, +1 on a tile. A pixel whose centre
// lies outside the ball is the key, which leaves exactly 12 white pixels in each corner.
RgbImage DrawBlock(const Canvas& tile) {
    Canvas block = MakeCanvas(18, 18, TILE);
    Paste(block, tile, -1, -1);
    DrawBall(block, 9, 9, 9.5, ORANGE_BALL);
    RgbImage image = ToOpaque(block);
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 18; ++x) {
            int dx = 2 * x + 1 - 18;
            int dy = 2 * y + 1 - 18;
            if (dx * dx + dy * dy > 19 * 19) {
                std::fill_n(image.rgb.begin() + (y * 18 + x) * 3, 3, uint8_t{255});
            }
        }
    }
    return image;
}

RgbImage DrawObstacle(const Canvas& tile) {
    Canvas cell = tile;
    double c = 9.5;
    auto diamond = [c](double r) {
        return std::vector<double>{c, c - r, c + r, c, c, c + r, c - r, c};
    };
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
    int width = frames[0].width;
    int height = frames[0].height;
    RgbImage strip{width, height * static_cast<int>(frames.size()), {}};
    for (size_t i = frames.size(); i-- > 0;) {
        strip.rgb.insert(strip.rgb.end(), frames[i].rgb.begin(), frames[i].rgb.end());
    }
    return strip;
}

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

RgbImage DrawAppearStrip(const Canvas& tile) {
    std::vector<RgbImage> frames;
    for (int f = 0; f < FRAMES; ++f) {
        Canvas frame = tile;
        std::fill(frame.cover.begin(), frame.cover.end(), 0.0);
        double t = f / double(FRAMES - 1);
        double ballRadius = f < 4 ? 0.0 : 9.5 * std::pow((f - 3) / double(FRAMES - 4), 0.85);
        double sparkSize = f < 7 ? 2.5 + f * 1.2 : 9.7 - (f - 7) * 1.1;
        double sparkOpacity = f < 9 ? 1.0 : std::max(0.0, 1.0 - (f - 8) / 5.0);
        DrawBall(frame, 10, 10, ballRadius, ORANGE_BALL);
        DrawSpark(frame, 10, 10, sparkSize, t * PI / 2, sparkOpacity);
        frames.push_back(ToKeyed(frame, KEY_THRESHOLD));
    }
    return StackFrames(frames);
}

RgbImage DrawRemovalStrip(const Canvas& tile) {
    std::vector<RgbImage> frames;
    for (int f = 0; f < FRAMES; ++f) {
        Canvas frame = tile;
        std::fill(frame.cover.begin(), frame.cover.end(), 0.0);
        if (f < 7) {
            double turn = f * PI / 4;
            double squash = 0.25 + 0.75 * std::abs(std::cos(turn));
            double radius = 9.5 * (1.0 - f / 7.5);
            DrawBall(frame, 10, 10, radius, ORANGE_BALL, squash, 0.3 * std::sin(turn));
        } else {
            double grow = (f - 6) / double(FRAMES - 7);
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
    FillShape(
        canvas, [=](double x, double y) { return RoundRectDistance(x, y, l, t, r, b, radius); },
        EDGE);
    Colour top = pressed ? PRESSED_TOP : FACE_TOP;
    Colour bottom = pressed ? PRESSED_BOTTOM : FACE_BOTTOM;
    auto gradient = [=](double, double y) {
        double k = std::clamp((y - t - 1) / std::max(1.0, b - t - 2), 0.0, 1.0);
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
                return std::max(RoundRectDistance(x, y, l + 1, t + 1, r - 1, b - 1, radius - 1),
                                std::abs(y - (t + 1.5)) - 0.5);
            },
            Colour{255, 252, 240});
    }
}

void DrawButton(Canvas& canvas, Box box, std::string_view label, TextStyle style, bool pressed) {
    DrawButtonShape(canvas, box, 4.0, pressed);
    int shift = pressed ? 1 : 0;
    int centreX = (box.left + box.right) / 2 + shift;
    int baseline = (box.top + box.bottom + Ascent(style)) / 2 + shift;
    DrawText(canvas, style, centreX - TextWidth(style, label) / 2, baseline, label, INK);
}

void DrawCross(Canvas& canvas, double cx, double cy, double half, double thickness, Colour c) {
    FillShape(
        canvas,
        [=](double x, double y) {
            return std::min(
                SegmentDistance(x, y, cx - half, cy - half, cx + half, cy + half, thickness),
                SegmentDistance(x, y, cx - half, cy + half, cx + half, cy - half, thickness));
        },
        c);
}

RgbImage DrawWideButton(std::string_view label, bool pressed) {
    Canvas canvas = MakeCanvas(100, 24, GOLD);
    DrawButton(canvas, {0, 0, 100, 24}, label, {FONT_SANS_BOLD, 13}, pressed);
    return ToKeyed(canvas, KEY_THRESHOLD);
}

RgbImage DrawSmallButton(bool cross, bool pressed) {
    Canvas canvas = MakeCanvas(24, 24, GOLD);
    DrawButtonShape(canvas, {0, 0, 24, 24}, 4.0, pressed);
    double c = 12.0 + (pressed ? 1 : 0);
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

RgbImage DrawLabel(std::string_view text) {
    Canvas canvas = MakeCanvas(60, 20, GOLD);
    TextStyle style{FONT_SANS_BOLD, 13};
    int baseline = (20 + Ascent(style)) / 2;
    DrawTextCentred(canvas, style, 30, baseline + 1, text, GOLD_LIGHT);
    DrawTextCentred(canvas, style, 30, baseline, text, INK);
    return ToKeyed(canvas, KEY_THRESHOLD);
}

RgbImage DrawTitleLabel() {
    Canvas canvas = MakeCanvas(60, 20, GOLD);
    TextStyle style{FONT_SERIF_BOLD, 17};
    while (TextWidth(style, GAME_NAME) > 57) {
        --style.pixels;
    }
    int baseline = (20 + Ascent(style)) / 2;
    DrawTextCentred(canvas, style, 31, baseline + 1, GAME_NAME, GOLD_DARK);
    DrawTextCentred(canvas, style, 30, baseline, GAME_NAME, ORANGE_DARK);
    return ToKeyed(canvas, KEY_THRESHOLD);
}

// The counter box: two rings outside, a plain inside from (2, 2) to (57, 25) where the digit
// glyphs are drawn opaque.
RgbImage DrawCounterBox() {
    Canvas canvas = MakeCanvas(60, 28, GOLD);
    FillShape(
        canvas, [](double x, double y) { return RoundRectDistance(x, y, 0, 0, 60, 28, 3); }, EDGE);
    FillShape(
        canvas, [](double x, double y) { return RoundRectDistance(x, y, 1, 1, 59, 27, 2); },
        [](double x, double y) { return (x < 2 || y < 2) ? Mix(BOX_GROUND, EDGE, 0.45) : PAPER; });
    FillRect(canvas, 2, 2, 58, 26, BOX_GROUND);
    return ToKeyed(canvas, KEY_THRESHOLD);
}

RgbImage DrawDigits() {
    std::vector<RgbImage> glyphs;
    TextStyle style{FONT_CONDENSED_BOLD, 20};
    int baseline = (GLYPH_HEIGHT + Ascent(style)) / 2;
    for (int g = 0; g < GLYPHS; ++g) {
        Canvas glyph = MakeCanvas(GLYPH_WIDTH, GLYPH_HEIGHT, BOX_GROUND);
        if (g < 10) {
            char digit[2] = {static_cast<char>('0' + g), 0};
            DrawTextCentred(glyph, style, GLYPH_WIDTH / 2, baseline, digit, INK);
        }
        glyphs.push_back(ToOpaque(glyph));
    }
    return StackFrames(glyphs);
}

RgbImage DrawControlPanel() {
    Canvas canvas = MakeCanvas(240, 80, GOLD);
    // The light band ends above the controls: their edges are blended against plain gold.
    FillShape(
        canvas, [](double, double) { return -1.0; },
        [](double, double y) { return Mix(GOLD_LIGHT, GOLD, std::min(1.0, y / 4.0)); });
    FillRect(canvas, 0, 0, 240, 1, GOLD_DARK);
    FillRect(canvas, 0, 79, 240, 80, GOLD_DARK);
    return ToOpaque(canvas);
}

// Panel ground: a gold frame round warm paper.
Canvas PanelGround(int height) {
    Canvas canvas = MakeCanvas(PANEL_WIDTH, height, PAPER);
    FillRect(canvas, 0, 0, PANEL_WIDTH, height, INK);
    FillRect(canvas, 1, 1, PANEL_WIDTH - 1, height - 1, GOLD);
    FillRect(canvas, 1, 1, PANEL_WIDTH - 1, 2, GOLD_LIGHT);
    FillRect(canvas, 1, 1, 2, height - 1, GOLD_LIGHT);
    FillRect(canvas, 4, 4, PANEL_WIDTH - 4, height - 4, GOLD_DARK);
    FillRect(canvas, 5, 5, PANEL_WIDTH - 5, height - 5, PAPER);
    return canvas;
}

void DrawEmblem(Canvas& canvas, int cx, int cy) {
    DrawBall(canvas, cx - 15, cy, 6, ORANGE_BALL);
    DrawBall(canvas, cx, cy, 6, ORANGE_BALL);
    DrawBall(canvas, cx + 15, cy, 6, ORANGE_BALL);
}

TextStyle Fitting(TextStyle style, std::string_view text, int width) {
    while (TextWidth(style, text) > width && style.pixels > 8) {
        --style.pixels;
    }
    return style;
}

RgbImage DrawLostPanel() {
    constexpr int H = 178;
    Canvas canvas = PanelGround(H);
    DrawBall(canvas, 115, 26, 8, BLUE_BALL);
    DrawTextCentred(canvas, {FONT_SANS_BOLD, 14}, 115, 60, LOST_LINES[0], INK);
    DrawTextCentred(canvas, {FONT_SERIF_BOLD, 22}, 116, 92, LOST_LINES[1], PAPER_SHADE);
    DrawTextCentred(canvas, {FONT_SERIF_BOLD, 22}, 115, 91, LOST_LINES[1], ORANGE_DARK);
    DrawTextCentred(canvas, {FONT_SANS, 13}, 115, 118, LOST_LINES[2], INK_SOFT);
    DrawButton(canvas, PanelBox(LOST_OK, H), OK_TEXT, {FONT_SANS_BOLD, 14}, false);
    return ToRgb(canvas);
}

RgbImage DrawNewLevelPanel() {
    constexpr int H = 153;
    Canvas canvas = PanelGround(H);
    DrawEmblem(canvas, 115, 32);
    DrawTextCentred(canvas, {FONT_SERIF_BOLD, 19}, 115, 80, NEW_LEVEL_LINES[0], ORANGE_DARK);
    DrawButton(canvas, PanelBox(NEW_LEVEL_OK, H), OK_TEXT, {FONT_SANS_BOLD, 14}, false);
    return ToRgb(canvas);
}

RgbImage DrawConfirmPanel(const std::string_view (&lines)[2]) {
    constexpr int H = 178;
    Canvas canvas = PanelGround(H);
    DrawBall(canvas, 115, 30, 9, ORANGE_BALL);
    TextStyle first = Fitting({FONT_SANS_BOLD, 13}, lines[0], 206);
    DrawTextCentred(canvas, first, 115, 72, lines[0], INK);
    DrawTextCentred(canvas, {FONT_SANS_BOLD, 15}, 115, 104, lines[1], ORANGE_DARK);
    DrawButton(canvas, PanelBox(CONFIRM_YES, H), YES_TEXT, {FONT_SANS_BOLD, 14}, false);
    DrawButton(canvas, PanelBox(CONFIRM_NO, H), NO_TEXT, {FONT_SANS_BOLD, 14}, false);
    return ToRgb(canvas);
}

// The close mark reaches into the frame, so the frame steps round it: a pocket of paper in the
// lower right corner with the frame's inner line along its edge.
void DrawCloseMark(Canvas& canvas, int height) {
    Box box = PanelBox(CLOSE_MARK, height);
    int l = box.left - 4;
    int t = box.top - 4;
    FillRect(canvas, l, t, PANEL_WIDTH - 1, height - 1, GOLD_DARK);
    FillRect(canvas, l + 1, t + 1, PANEL_WIDTH - 1, height - 1, PAPER);
    DrawButtonShape(canvas, box, 4.0, false);
    DrawCross(canvas, (box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0, 4.0, 1.2, INK);
}

RgbImage DrawRulesPanel() {
    constexpr int H = 234;
    Canvas canvas = PanelGround(H);
    TextStyle style{FONT_SANS, 12};
    int left = 12;
    int width = PANEL_WIDTH - 2 * left;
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
        for (const std::string& line : WrapText(style, paragraph, width)) {
            DrawText(canvas, style, left, baseline, line, INK);
            baseline += LineSpacing(style);
        }
        baseline += LineSpacing(style) / 2;
    }
    DrawCloseMark(canvas, H);
    return ToRgb(canvas);
}

RgbImage DrawAboutPanel() {
    constexpr int H = 234;
    Canvas canvas = PanelGround(H);
    TextStyle name{FONT_SERIF_BOLD, 30};
    DrawTextCentred(canvas, name, 116, 53, GAME_NAME, PAPER_SHADE);
    DrawTextCentred(canvas, name, 115, 52, GAME_NAME, ORANGE_DARK);
    DrawBall(canvas, 40, 41, 9, ORANGE_BALL);
    DrawBall(canvas, 190, 41, 9, BLUE_BALL);
    DrawTextCentred(canvas, {FONT_SANS, 12}, 115, 74, GAME_VERSION, INK_SOFT);
    FillRect(canvas, 40, 86, 190, 87, GOLD);
    // One size for all the lines: the largest at which the longest fits.
    TextStyle style{FONT_SANS, 12};
    for (std::string_view line : ABOUT_LINES) {
        style = Fitting(style, line, 204);
    }
    int baseline = 110;
    for (std::string_view line : ABOUT_LINES) {
        DrawTextCentred(canvas, style, 115, baseline, line,
                        line == ABOUT_LINES[0] ? INK_SOFT : INK);
        baseline += 19;
    }
    DrawCloseMark(canvas, H);
    return ToRgb(canvas);
}

// Pastes a keyed picture: white pixels leave the canvas showing.
void PasteKeyed(Canvas& canvas, const RgbImage& image, int x, int y) {
    for (int sy = 0; sy < image.height; ++sy) {
        for (int sx = 0; sx < image.width; ++sx) {
            const uint8_t* p = &image.rgb[(sy * image.width + sx) * 3];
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
            int cx = x + static_cast<int>(c) * CELL;
            int cy = y + static_cast<int>(r) * CELL;
            char cell = rows[r][c];
            if (cell == '#') {
                PasteKeyed(canvas, obstacle, cx, cy);
                continue;
            }
            Paste(canvas, tile, cx, cy);
            if (cell == 'o') {
                PasteKeyed(canvas, block, cx + 1, cy + 1);
            } else if (cell == '*') {
                DrawBall(canvas, cx + 9.5, cy + 9.5, 9.8, BLUE_BALL);
            }
        }
    }
}

void FillGradient(Canvas& canvas, Colour top, Colour bottom) {
    for (int y = 0; y < canvas.height; ++y) {
        FillRect(canvas, 0, y, canvas.width, y + 1,
                 Mix(top, bottom, y / double(canvas.height - 1)));
    }
}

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
RgbImage DrawStartupPicture(const Canvas& tile, const RgbImage& block, const RgbImage& obstacle) {
    Canvas canvas = MakeCanvas(220, 220, NIGHT);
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
    std::fill_n(image.rgb.begin() + (gy * 220 + gx) * 3, 3, uint8_t{255});
    return image;
}

// The idle picture: dusk over quiet hills, the sun an orange ball going down.
RgbImage DrawIdlePicture() {
    Canvas canvas = MakeCanvas(220, 220, DUSK);
    FillGradient(canvas, DUSK, Colour{248, 196, 128});
    // A soft glow round the sun, fading with the distance from it.
    for (int y = 0; y < 220; ++y) {
        for (int x = 0; x < 220; ++x) {
            double d = std::hypot(x + 0.5 - 110, y + 0.5 - 150);
            double glow = std::clamp(1.0 - (d - 28) / 60.0, 0.0, 1.0);
            BlendPixel(canvas, x, y, Colour{255, 222, 150}, 0.55 * glow * glow);
        }
    }
    DrawBall(canvas, 110, 150, 30, ORANGE_BALL);
    auto hill = [](double base, double amplitude, double phase) {
        return
            [=](double x, double y) { return (base + amplitude * std::sin(x / 34.0 + phase)) - y; };
    };
    FillShape(canvas, hill(160, 9, 0.5), Mix(HILL, DUSK, 0.35));
    FillShape(canvas, hill(176, 7, 2.2), HILL);
    FillShape(canvas, hill(194, 5, 4.0), HILL_DARK);
    for (int i = 0; i < 5; ++i) {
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
        lines[i] = static_cast<int>(std::lround(i * (size - 1) / 3.0));
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            FillRect(canvas, lines[i] + 1, lines[j] + 1, lines[i + 1], lines[j + 1], TILE);
            FillRect(canvas, lines[i] + 1, lines[j] + 1, lines[i + 1], lines[j] + 2, TILE_LIGHT);
            FillRect(canvas, lines[i] + 1, lines[j] + 1, lines[i] + 2, lines[j + 1], TILE_LIGHT);
        }
    }
    const int track[][2] = {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 2}};
    for (const auto& c : track) {
        double l = lines[c[0]] + 1;
        double t = lines[c[1]] + 1;
        double w = lines[c[0] + 1] - l;
        double h = lines[c[1] + 1] - t;
        DrawBall(canvas, l + w / 2, t + h / 2, std::min(w, h) * 0.5 + 0.3, ORANGE_BALL);
    }
    return ToOpaque(canvas);
}

} // namespace

std::vector<Picture> DrawPictures() {
    std::vector<Picture> pictures;
    auto add = [&](int id, RgbImage image) {
        std::string number = std::to_string(id);
        pictures.push_back({"images/" + number + ".png", number, std::move(image)});
    };
    Canvas tile = DrawTile();
    RgbImage block = DrawBlock(tile);
    RgbImage obstacle = DrawObstacle(tile);
    add(136, ToOpaque(tile));
    add(137, block);
    add(138, DrawControlPanel());
    add(141, DrawWideButton(START_STOP_TEXT, false));
    add(143, DrawWideButton(START_STOP_TEXT, true));
    add(144, DrawWideButton(HELP_TEXT, false));
    add(145, DrawWideButton(HELP_TEXT, true));
    add(146, DrawWideButton(ABOUT_TEXT, false));
    add(148, DrawWideButton(ABOUT_TEXT, true));
    add(149, DrawLabel(LEVEL_TEXT));
    add(150, DrawLabel(SCORE_TEXT));
    add(151, DrawCounterBox());
    add(152, DrawSmallButton(false, false));
    add(153, DrawSmallButton(false, true));
    add(154, DrawSmallButton(true, false));
    add(155, DrawSmallButton(true, true));
    add(156, DrawRulesPanel());
    add(157, DrawAboutPanel());
    add(158, DrawLostPanel());
    add(159, DrawNewLevelPanel());
    add(160, DrawConfirmPanel(EXIT_LINES));
    add(161, DrawConfirmPanel(STOP_LINES));
    add(162, DrawTitleLabel());
    add(167, DrawStartupPicture(tile, block, obstacle));
    add(168, DrawAppearStrip(tile));
    add(169, DrawRemovalStrip(tile));
    add(170, DrawDigits());
    add(171, obstacle);
    add(172, DrawIdlePicture());
    pictures.push_back({"icon/icon-32.png", "icon 32", DrawIcon(32)});
    pictures.push_back({"icon/icon-48.png", "icon 48", DrawIcon(48)});
    return pictures;
}
