// canvas.h: the generator's drawing surface, anti-aliased shapes and deterministic PNG output.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Colour {
    double r;
    double g;
    double b;
};

// Colours in 0..255 per channel; `cover` records how much of each pixel any drawing touched, so
// untouched pixels can become the transparent key when the picture is written.
struct Canvas {
    int width;
    int height;
    std::vector<Colour> pixels;
    std::vector<double> cover;
};

// 8-bit RGB, top row first, as the PNG holds it.
struct RgbImage {
    int width;
    int height;
    std::vector<uint8_t> rgb;
};

// 8-bit RGB with straight (not premultiplied) alpha, top row first.
struct RgbaImage {
    int width;
    int height;
    std::vector<uint8_t> rgba;
};

using DistanceFn = std::function<double(double x, double y)>;
using PaintFn = std::function<Colour(double x, double y)>;

Colour Mix(Colour a, Colour b, double t);
Colour Shade(Colour c, double factor);

Canvas MakeCanvas(int width, int height, Colour ground);
void BlendPixel(Canvas& canvas, int x, int y, Colour colour, double alpha);
// Fills a pixel-aligned rectangle [left, right) x [top, bottom) exactly, with no edge blending.
void FillRect(Canvas& canvas, int left, int top, int right, int bottom, Colour colour);
// Paints every pixel by the coverage of a signed distance (negative inside) at its centre.
void FillShape(Canvas& canvas, const DistanceFn& distance, const PaintFn& paint,
               double opacity = 1.0);
void FillShape(Canvas& canvas, const DistanceFn& distance, Colour colour, double opacity = 1.0);
// Copies `source` onto `canvas` at (x, y), marking it covered.
void Paste(Canvas& canvas, const Canvas& source, int x, int y);

double CircleDistance(double x, double y, double cx, double cy, double radius);
double EllipseDistance(double x, double y, double cx, double cy, double rx, double ry);
double RoundRectDistance(double x, double y, double left, double top, double right, double bottom,
                         double radius);
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by,
                       double halfWidth);
// Polygon given as x0, y0, x1, y1, ...; either winding.
double PolygonDistance(double x, double y, const std::vector<double>& points);

// Opaque: every pixel as drawn, pure white nudged off white so nothing turns transparent.
RgbImage ToOpaque(const Canvas& canvas);
// Keyed: pixels covered less than `threshold` become pure white (transparent); the rest are
// nudged off pure white.
RgbImage ToKeyed(const Canvas& canvas, double threshold);
RgbImage ToRgb(const Canvas& canvas); // as drawn, white kept

// Colours as drawn, each pixel's alpha the coverage of `silhouette` (negative inside): for
// pictures whose every stroke lies inside one outline, so no edge carries the ground's colour.
RgbaImage ToRgba(const Canvas& canvas, const DistanceFn& silhouette);

bool WritePng(const std::string& path, const RgbImage& image);
bool WritePng(const std::string& path, const RgbaImage& image);
