// canvas.cpp: anti-aliased shape filling and the byte-stable PNG writer of the generator.
#include "tools/artgen/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <png.h>

// Linear and not clamped: t = 0 gives a, t = 1 gives b, and a t outside that range would run past
// either end. BlendPixel caps its alpha at 1 before it calls this.
Colour Mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Shade(Colour c, double factor) {
    return {c.r * factor, c.g * factor, c.b * factor};
}

// The ground goes into the pixels but leaves cover at 0, so it does not count as drawn: ToKeyed
// can still tell an untouched pixel from one painted in the ground's own colour.
Canvas MakeCanvas(int width, int height, Colour ground) {
    Canvas canvas{width, height, {}, {}};
    canvas.pixels.assign(static_cast<size_t>(width) * height, ground);
    canvas.cover.assign(static_cast<size_t>(width) * height, 0.0);
    return canvas;
}

// Coordinates off the canvas are dropped here, which is what lets Paste place a source partly
// outside without clipping it first.
void BlendPixel(Canvas& canvas, int x, int y, Colour colour, double alpha) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height || alpha <= 0.0) {
        return;
    }
    alpha = std::min(alpha, 1.0);
    size_t index = static_cast<size_t>(y) * canvas.width + x;
    canvas.pixels[index] = Mix(canvas.pixels[index], colour, alpha);
    // The largest alpha so far, not a sum: two draws at 0.5 leave cover at 0.5, although the
    // second has moved the colour three quarters of the way from the ground.
    canvas.cover[index] = std::max(canvas.cover[index], alpha);
}

// Right and bottom are exclusive: left 2 and right 5 fill columns 2, 3 and 4. An empty or reversed
// range draws nothing.
void FillRect(Canvas& canvas, int left, int top, int right, int bottom, Colour colour) {
    for (int y = std::max(top, 0); y < std::min(bottom, canvas.height); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, canvas.width); ++x) {
            BlendPixel(canvas, x, y, colour, 1.0);
        }
    }
}

void FillShape(Canvas& canvas, const DistanceFn& distance, const PaintFn& paint, double opacity) {
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            // Distances are measured from the pixel's centre, so pixel 0 is sampled at 0.5.
            double cx = x + 0.5;
            double cy = y + 0.5;
            // Distances are in pixels and negative inside the shape. The edge is a ramp one pixel
            // wide: -0.5 or less covers fully, 0 covers half, and 0.5 or more not at all.
            double coverage = std::clamp(0.5 - distance(cx, cy), 0.0, 1.0);
            if (coverage > 0.0) {
                BlendPixel(canvas, x, y, paint(cx, cy), coverage * opacity);
            }
        }
    }
}

void FillShape(Canvas& canvas, const DistanceFn& distance, Colour colour, double opacity) {
    FillShape(
        canvas, distance, [colour](double, double) { return colour; }, opacity);
}

// The source's cover is not consulted: its ground is copied along with its shapes, and the whole
// pasted rectangle then counts as fully covered.
void Paste(Canvas& canvas, const Canvas& source, int x, int y) {
    for (int sy = 0; sy < source.height; ++sy) {
        for (int sx = 0; sx < source.width; ++sx) {
            BlendPixel(canvas, x + sx, y + sy, source.pixels[sy * source.width + sx], 1.0);
        }
    }
}

double CircleDistance(double x, double y, double cx, double cy, double radius) {
    return std::hypot(x - cx, y - cy) - radius;
}

double EllipseDistance(double x, double y, double cx, double cy, double rx, double ry) {
    // Scaled-circle estimate: exact enough for the small, nearly round shapes drawn here.
    double k = std::min(rx, ry);
    // The smaller radius turns the ratio back into pixels. With rx 10 and ry 5, a point 12 to the
    // right of the centre gives (1.2 - 1) * 5 = 1, where the true distance is 2; for a circle the
    // result is exact.
    return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1.0) * k;
}

double RoundRectDistance(double x, double y, double left, double top, double right, double bottom,
                         double radius) {
    double cx = (left + right) / 2;
    double cy = (top + bottom) / 2;
    // Half the size of the inner rectangle whose outline, pushed out by the radius, is the rounded
    // one.
    double hx = (right - left) / 2 - radius;
    double hy = (bottom - top) / 2 - radius;
    double qx = std::abs(x - cx) - hx;
    double qy = std::abs(y - cy) - hy;
    double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    // The first term counts outside the inner rectangle, the second inside it. For a square from 0
    // to 10 with radius 2, the centre gives 0 - 3 - 2 = -5 and the middle of a side gives 2 + 0 -
    // 2 = 0.
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

double SegmentDistance(double x, double y, double ax, double ay, double bx, double by,
                       double halfWidth) {
    double px = x - ax;
    double py = y - ay;
    double dx = bx - ax;
    double dy = by - ay;
    // How far along the segment the nearest point lies, from 0 at a to 1 at b. The clamp holds it
    // to the ends, which gives the stroke round caps.
    double h = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - dx * h, py - dy * h) - halfWidth;
}

// Points are x and y in turn. The outline closes itself, because j starts at the last corner, so
// the first one need not be repeated.
double PolygonDistance(double x, double y, const std::vector<double>& points) {
    size_t n = points.size() / 2;
    double best = 1e9;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        double xi = points[2 * i];
        double yi = points[2 * i + 1];
        double xj = points[2 * j];
        double yj = points[2 * j + 1];
        best = std::min(best, SegmentDistance(x, y, xi, yi, xj, yj, 0.0));
        // Each edge crossed to the right of the point flips the answer, so overlapping areas
        // follow the even-odd rule. Comparing both ends with the same strict test counts a shared
        // corner once and rules out level edges, for which the division would be by zero.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
            inside = !inside;
        }
    }
    return inside ? -best : best;
}

static uint8_t Channel(double value) {
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

static RgbImage Convert(const Canvas& canvas, bool nudgeWhite, double threshold) {
    RgbImage image{canvas.width, canvas.height, {}};
    image.rgb.reserve(static_cast<size_t>(canvas.width) * canvas.height * 3);
    for (size_t i = 0; i < canvas.pixels.size(); ++i) {
        uint8_t r = Channel(canvas.pixels[i].r);
        uint8_t g = Channel(canvas.pixels[i].g);
        uint8_t b = Channel(canvas.pixels[i].b);
        // Keying is all or nothing: a pixel under the threshold becomes pure white, while one at
        // or over it keeps its colour, including whatever ground was blended in at the edge.
        if (threshold > 0.0 && canvas.cover[i] < threshold) {
            r = g = b = 255;
        } else if (nudgeWhite && r == 255 && g == 255 && b == 255) {
            // Pure white is kept for the keyed pixels, so white that was drawn moves one step in
            // blue, to 255, 255, 254.
            b = 254;
        }
        image.rgb.push_back(r);
        image.rgb.push_back(g);
        image.rgb.push_back(b);
    }
    return image;
}

RgbImage ToOpaque(const Canvas& canvas) {
    return Convert(canvas, true, 0.0);
}

RgbImage ToKeyed(const Canvas& canvas, double threshold) {
    return Convert(canvas, true, threshold);
}

RgbImage ToRgb(const Canvas& canvas) {
    return Convert(canvas, false, 0.0);
}

// Alpha comes from the silhouette alone, with the same one-pixel ramp as FillShape, and not from
// the canvas's cover. Colours are written as they are, not multiplied by alpha.
RgbaImage ToRgba(const Canvas& canvas, const DistanceFn& silhouette) {
    RgbaImage image{canvas.width, canvas.height, {}};
    image.rgba.reserve(static_cast<size_t>(canvas.width) * canvas.height * 4);
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const Colour& c = canvas.pixels[static_cast<size_t>(y) * canvas.width + x];
            uint8_t alpha = Channel(255 * std::clamp(0.5 - silhouette(x + 0.5, y + 0.5), 0.0, 1.0));
            if (alpha == 0) {
                // Colour under full transparency is dropped, so it cannot make two files differ
                // that look the same.
                image.rgba.insert(image.rgba.end(), {0, 0, 0, 0});
            } else {
                image.rgba.insert(image.rgba.end(),
                                  {Channel(c.r), Channel(c.g), Channel(c.b), alpha});
            }
        }
    }
    return image;
}

// 8 bits a channel, `channels` of them (3: RGB, 4: RGBA), rows top first.
static bool WriteRows(const std::string& path, int width, int height, int channels,
                      const uint8_t* rows) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // With no error handler given, libpng reports a failure in any later call by jumping back to
    // this setjmp, so one branch cleans up after both a failed creation and a failed write.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    // Fixed settings and no time chunk: the same picture always gives the same bytes.
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, width, height, 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, rows + static_cast<size_t>(y) * width * channels);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what is still buffered, so a full disk may show only here.
    return std::fclose(file) == 0;
}

bool WritePng(const std::string& path, const RgbImage& image) {
    return WriteRows(path, image.width, image.height, 3, image.rgb.data());
}

bool WritePng(const std::string& path, const RgbaImage& image) {
    return WriteRows(path, image.width, image.height, 4, image.rgba.data());
}
