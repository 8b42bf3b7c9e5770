// icons.cpp: the desktop icon: a corner of the board on a gold-framed plate, a track of orange
// blocks winding across its three by three tiles. Every size is drawn on its own pixel grid, with
// less detail the smaller it gets; the SVG is written from the same layout as the largest size.
#include "tools/artgen/icons.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/artgen/palette.h"

namespace {

// What each size keeps. Below 48 pixels there is no gold frame, so the tiles and blocks get every
// pixel; below 32 the tiles lose their lit edge; only from 128 up do the blocks cast shadows.
struct IconStyle {
    int size;
    int margin;    // transparent border round the plate
    double radius; // the plate's corner
    int rim;       // dark outer edge of the plate
    int frame;     // gold frame inside the rim, before the spare pixels are shared out
    int line;      // grid lines between the tiles, and round them inside a frame
    int bevel;     // lit top and left edge of each tile
    double ball;   // a block's radius as a share of a tile's side
    bool shadows;  // each block casts a soft shadow on its tile
};

constexpr IconStyle STYLES[] = {
    {16, 0, 3.0, 1, 0, 1, 0, 0.58, false},    {24, 1, 3.5, 1, 0, 1, 0, 0.55, false},
    {32, 2, 4.5, 1, 0, 1, 1, 0.53, false},    {48, 3, 6.0, 1, 3, 1, 1, 0.50, false},
    {64, 4, 8.0, 1, 4, 1, 1, 0.48, false},    {128, 8, 16.0, 2, 8, 2, 2, 0.46, true},
    {256, 16, 32.0, 4, 16, 4, 4, 0.46, true},
};

// The track the blocks make, as (column, row): down, across the middle, down again.
constexpr int TRACK[][2] = {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 2}};
constexpr int TILES = 3;

// Edges run the same across and down: the plate is [plate0, plate1) both ways.
struct IconLayout {
    IconStyle style;
    double plate0;
    double plate1;
    double frame0; // inside the rim
    double frame1;
    double grid0; // the tiles' area inside the frame, grid-line coloured
    double grid1;
    double cell;
    double cells[TILES]; // left (top) edge of each column (row) of tiles
};

IconLayout LayOut(const IconStyle& style) {
    IconLayout layout{};
    layout.style = style;
    int plate0 = style.margin;
    int plate1 = style.size - style.margin;
    int inner0 = plate0 + style.rim + style.frame;
    int inner1 = plate1 - style.rim - style.frame;
    int outer = style.frame > 0 ? style.line : 0;
    int room = inner1 - inner0 - 2 * outer - (TILES - 1) * style.line;
    int cell = room / TILES;
    // Whole-pixel tiles: what does not divide evenly widens the frame, the odd pixel below.
    int spare = room - TILES * cell;
    layout.plate0 = plate0;
    layout.plate1 = plate1;
    layout.frame0 = plate0 + style.rim;
    layout.frame1 = plate1 - style.rim;
    layout.grid0 = inner0 + spare / 2;
    layout.grid1 = inner1 - (spare - spare / 2);
    layout.cell = cell;
    for (int i = 0; i < TILES; ++i) {
        layout.cells[i] = layout.grid0 + outer + i * (cell + style.line);
    }
    return layout;
}

double GridRadius(const IconLayout& layout) {
    return std::max(0.0, layout.style.radius - (layout.grid0 - layout.plate0));
}

double BoxDistance(double x, double y, double left, double top, double right, double bottom) {
    return std::max(std::max(left - x, x - right), std::max(top - y, y - bottom));
}

// The frame's light falls from the upper left: light, gold, dark along the diagonal.
constexpr double FRAME_STOPS[] = {0.0, 0.5, 1.0};
constexpr Colour FRAME_COLOURS[] = {GOLD_LIGHT, GOLD, GOLD_DARK};

Colour FrameColour(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t < FRAME_STOPS[1] ? Mix(FRAME_COLOURS[0], FRAME_COLOURS[1], t / FRAME_STOPS[1])
                              : Mix(FRAME_COLOURS[1], FRAME_COLOURS[2],
                                    (t - FRAME_STOPS[1]) / (1 - FRAME_STOPS[1]));
}

// A block's shadow: its radius and offset as shares of the block's radius, and its opacity,
// full out to SHADOW_SOLID of the way and fading to nothing at the edge.
constexpr double SHADOW_RADIUS = 1.06;
constexpr double SHADOW_DX = 0.14;
constexpr double SHADOW_DY = 0.22;
constexpr double SHADOW_SOLID = 0.55;
constexpr double SHADOW_OPACITY = 0.45;
constexpr Colour SHADOW{88, 74, 52};

double ShadowOpacity(double t) {
    return t < SHADOW_SOLID ? SHADOW_OPACITY
                            : SHADOW_OPACITY * std::max(0.0, 1.0 - t) / (1.0 - SHADOW_SOLID);
}

RgbaImage DrawIcon(const IconStyle& style) {
    IconLayout layout = LayOut(style);
    Canvas canvas = MakeCanvas(style.size, style.size, EDGE);
    double p0 = layout.plate0;
    double p1 = layout.plate1;
    double radius = style.radius;
    auto plate = [=](double x, double y) {
        return RoundRectDistance(x, y, p0, p0, p1, p1, radius);
    };
    if (style.frame > 0) {
        double f0 = layout.frame0;
        double f1 = layout.frame1;
        FillShape(
            canvas,
            [=](double x, double y) {
                return RoundRectDistance(x, y, f0, f0, f1, f1, radius - style.rim);
            },
            [=](double x, double y) { return FrameColour((x - f0 + y - f0) / (2 * (f1 - f0))); });
    }
    double g0 = layout.grid0;
    double g1 = layout.grid1;
    double gridRadius = GridRadius(layout);
    auto grid = [=](double x, double y) {
        return RoundRectDistance(x, y, g0, g0, g1, g1, gridRadius);
    };
    FillShape(canvas, grid, TILE_LINE);
    for (double top : layout.cells) {
        for (double left : layout.cells) {
            double right = left + layout.cell;
            double bottom = top + layout.cell;
            FillShape(
                canvas,
                [=](double x, double y) {
                    return std::max(BoxDistance(x, y, left, top, right, bottom), grid(x, y));
                },
                [=](double x, double y) {
                    bool lit = x - left < style.bevel || y - top < style.bevel;
                    return lit ? TILE_LIGHT : TILE;
                });
        }
    }
    double ballRadius = layout.cell * style.ball;
    if (style.shadows) {
        for (const auto& at : TRACK) {
            double cx = layout.cells[at[0]] + layout.cell / 2 + ballRadius * SHADOW_DX;
            double cy = layout.cells[at[1]] + layout.cell / 2 + ballRadius * SHADOW_DY;
            double reach = ballRadius * SHADOW_RADIUS;
            for (int y = 0; y < style.size; ++y) {
                for (int x = 0; x < style.size; ++x) {
                    double inside = std::clamp(0.5 - grid(x + 0.5, y + 0.5), 0.0, 1.0);
                    double t = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / reach;
                    BlendPixel(canvas, x, y, SHADOW, inside * ShadowOpacity(t));
                }
            }
        }
    }
    for (const auto& at : TRACK) {
        DrawBall(canvas, layout.cells[at[0]] + layout.cell / 2,
                 layout.cells[at[1]] + layout.cell / 2, ballRadius, ORANGE_BALL);
    }
    // The rim goes on last: at the small sizes the corner blocks reach it and tuck under it.
    double f0 = layout.frame0;
    double f1 = layout.frame1;
    FillShape(
        canvas,
        [=](double x, double y) {
            return std::max(plate(x, y),
                            -RoundRectDistance(x, y, f0, f0, f1, f1, radius - style.rim));
        },
        EDGE);
    return ToRgba(canvas, plate);
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string number = text;
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.') {
        number.pop_back();
    }
    return number == "-0" ? "0" : number;
}

std::string Hex(Colour c) {
    auto channel = [](double v) { return static_cast<int>(std::clamp(std::lround(v), 0L, 255L)); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(c.r), channel(c.g), channel(c.b));
    return text;
}

std::string Stop(double offset, Colour colour, double opacity = 1.0) {
    std::string stop = "<stop offset=\"" + Number(offset) + "\" stop-color=\"" + Hex(colour) + "\"";
    if (opacity < 1.0) {
        stop += " stop-opacity=\"" + Number(opacity) + "\"";
    }
    return stop + "/>";
}

std::string Rect(double x, double y, double w, double h, double r, const std::string& fill) {
    std::string rect = "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" +
                       Number(w) + "\" height=\"" + Number(h) + "\"";
    if (r > 0) {
        rect += " rx=\"" + Number(r) + "\"";
    }
    return rect + " fill=\"" + fill + "\"/>";
}

std::string Circle(double cx, double cy, double r, const std::string& fill) {
    return "<circle cx=\"" + Number(cx) + "\" cy=\"" + Number(cy) + "\" r=\"" + Number(r) +
           "\" fill=\"" + fill + "\"/>";
}

// The ball's shading as a focal gradient: the focus on the highlight, the colours sampled from
// the drawn ball along the ray from the highlight through the centre to the far edge.
std::string BallGradient() {
    constexpr double FX = -0.36;
    constexpr double FY = -0.42;
    double length = std::hypot(FX, FY);
    double ex = -FX / length;
    double ey = -FY / length;
    std::string gradient = "<radialGradient id=\"ball\" cx=\"0.5\" cy=\"0.5\" r=\"0.5\" fx=\"" +
                           Number(0.5 + FX / 2) + "\" fy=\"" + Number(0.5 + FY / 2) + "\">";
    constexpr int STOPS = 16;
    for (int i = 0; i <= STOPS; ++i) {
        double t = i / double(STOPS);
        // Just short of the edge, where the drawn ball's rim is still the ball's colour.
        double along = std::min(t, 0.999);
        double nx = FX + (ex - FX) * along;
        double ny = FY + (ey - FY) * along;
        gradient += "\n      " + Stop(t, BallShade(ORANGE_BALL, nx, ny));
    }
    return gradient + "\n    </radialGradient>";
}

} // namespace

std::vector<DesktopIcon> DrawDesktopIcons() {
    std::vector<DesktopIcon> icons;
    for (const IconStyle& style : STYLES) {
        icons.push_back({style.size, DrawIcon(style)});
    }
    return icons;
}

std::string DesktopIconSvg() {
    const IconStyle& style = STYLES[std::size(STYLES) - 1];
    IconLayout layout = LayOut(style);
    std::string size = Number(style.size);
    double plate = layout.plate1 - layout.plate0;
    double grid = layout.grid1 - layout.grid0;
    double gridRadius = GridRadius(layout);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
                      size + "\" height=\"" + size + "\" viewBox=\"0 0 " + size + " " + size +
                      "\">\n  <title>Tovrin</title>\n  <defs>\n";
    svg += "    <linearGradient id=\"frame\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">";
    for (size_t i = 0; i < std::size(FRAME_STOPS); ++i) {
        svg += "\n      " + Stop(FRAME_STOPS[i], FRAME_COLOURS[i]);
    }
    svg += "\n    </linearGradient>\n    " + BallGradient() + "\n";
    svg += "    <radialGradient id=\"shadow\" cx=\"0.5\" cy=\"0.5\" r=\"0.5\">\n      " +
           Stop(0, SHADOW, SHADOW_OPACITY) + "\n      " +
           Stop(SHADOW_SOLID, SHADOW, SHADOW_OPACITY) + "\n      " + Stop(1, SHADOW, 0.0) +
           "\n    </radialGradient>\n";
    svg += "    <clipPath id=\"grid\">\n      " +
           Rect(layout.grid0, layout.grid0, grid, grid, gridRadius, "#000000") +
           "\n    </clipPath>\n  </defs>\n";
    svg += "  " + Rect(layout.plate0, layout.plate0, plate, plate, style.radius, Hex(EDGE)) + "\n";
    double frame = layout.frame1 - layout.frame0;
    svg +=
        "  " +
        Rect(layout.frame0, layout.frame0, frame, frame, style.radius - style.rim, "url(#frame)") +
        "\n";
    svg += "  " + Rect(layout.grid0, layout.grid0, grid, grid, gridRadius, Hex(TILE_LINE)) + "\n";
    svg += "  <g clip-path=\"url(#grid)\">\n";
    for (double top : layout.cells) {
        for (double left : layout.cells) {
            svg += "    " + Rect(left, top, layout.cell, layout.cell, 0, Hex(TILE_LIGHT)) + "\n";
            svg += "    " +
                   Rect(left + style.bevel, top + style.bevel, layout.cell - style.bevel,
                        layout.cell - style.bevel, 0, Hex(TILE)) +
                   "\n";
        }
    }
    double ballRadius = layout.cell * style.ball;
    for (const auto& at : TRACK) {
        svg += "    " +
               Circle(layout.cells[at[0]] + layout.cell / 2 + ballRadius * SHADOW_DX,
                      layout.cells[at[1]] + layout.cell / 2 + ballRadius * SHADOW_DY,
                      ballRadius * SHADOW_RADIUS, "url(#shadow)") +
               "\n";
    }
    svg += "  </g>\n";
    for (const auto& at : TRACK) {
        svg += "  " +
               Circle(layout.cells[at[0]] + layout.cell / 2, layout.cells[at[1]] + layout.cell / 2,
                      ballRadius, "url(#ball)") +
               "\n";
    }
    return svg + "</svg>\n";
}

bool WriteDesktopIcons(const std::string& resourcesDir, const std::vector<DesktopIcon>& icons) {
    std::string folder = resourcesDir + "/linux/icons";
    std::filesystem::create_directories(folder);
    bool written = true;
    for (const DesktopIcon& icon : icons) {
        std::string path = folder + "/tovrin-" + std::to_string(icon.size) + ".png";
        if (!WritePng(path, icon.image)) {
            std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
            written = false;
        }
    }
    std::string path = folder + "/tovrin.svg";
    std::ofstream out(path, std::ios::binary);
    out << DesktopIconSvg();
    out.close();
    if (!out) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
        written = false;
    }
    return written;
}

std::vector<Picture> DesktopIconSheet(const std::vector<DesktopIcon>& icons) {
    constexpr int SQUARE = 4;
    constexpr Colour LIGHT{236, 236, 236};
    constexpr Colour DARK{196, 196, 196};
    std::vector<Picture> sheet;
    for (const DesktopIcon& icon : icons) {
        Canvas canvas = MakeCanvas(icon.size, icon.size, LIGHT);
        for (int y = 0; y < icon.size; ++y) {
            for (int x = 0; x < icon.size; ++x) {
                const uint8_t* p = &icon.image.rgba[(static_cast<size_t>(y) * icon.size + x) * 4];
                Colour ground = (x / SQUARE + y / SQUARE) % 2 == 0 ? LIGHT : DARK;
                BlendPixel(canvas, x, y, ground, 1.0);
                BlendPixel(canvas, x, y, Colour{double(p[0]), double(p[1]), double(p[2])},
                           p[3] / 255.0);
            }
        }
        sheet.push_back({"", "desktop " + std::to_string(icon.size), ToRgb(canvas)});
    }
    return sheet;
}
