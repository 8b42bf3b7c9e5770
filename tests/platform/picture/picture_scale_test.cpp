// picture_scale_test.cpp: the window's scaler against plain per-pixel ones: colours, whole and
// sharp scales, bars and bands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/picture/picture_scale.h"

namespace {

constexpr uint32_t UNTOUCHED = 0xDEADBEEF;

std::vector<uint8_t> NoiseFrame(uint32_t seed) {
    std::vector<uint8_t> frame(static_cast<size_t>(DEVICE_WIDTH) * DEVICE_HEIGHT * 2);
    uint32_t state = seed;
    for (uint8_t& byte : frame) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return frame;
}

// A window's pixels with a row gap, so a wrong pitch shows.
struct Window {
    int32_t width;
    int32_t height;
    int32_t pitch;
    std::vector<uint8_t> bytes;
    WindowPixels View() { return WindowPixels{bytes.data(), pitch, width, height}; }
    uint32_t At(int32_t x, int32_t y) const {
        uint32_t value = 0;
        std::memcpy(&value, &bytes[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4], 4);
        return value;
    }
};

Window MakeWindow(int32_t width, int32_t height) {
    Window window{width, height, width * 4 + 12, {}};
    window.bytes.resize(static_cast<size_t>(window.pitch) * height);
    for (size_t i = 0; i + 4 <= window.bytes.size(); i += 4) {
        std::memcpy(&window.bytes[i], &UNTOUCHED, 4);
    }
    return window;
}

// The device pixel a window pixel shows, or false on the bars: the plain rule, pixel by pixel.
bool DeviceUnder(PictureRect picture, int32_t x, int32_t y, int32_t* deviceX, int32_t* deviceY) {
    return DrawableToDevice(picture, x, y, deviceX, deviceY);
}

uint32_t Expected(const std::vector<uint8_t>& frame, int32_t deviceX, int32_t deviceY) {
    size_t at = (static_cast<size_t>(deviceY) * DEVICE_WIDTH + deviceX) * 2;
    return Widen565(static_cast<uint16_t>(frame[at] | frame[at + 1] << 8), 16, 8, 0);
}

bool InBand(DeviceRect band, int32_t x, int32_t y) {
    return x >= band.left && x < band.right && y >= band.top && y < band.bottom;
}

const DeviceRect BANDS[] = {
    WHOLE_DEVICE,         {0, 0, 1, 1}, // first pixel
    {239, 319, 240, 320},               // last pixel
    {0, 319, 240, 320},                 // bottom row
    {239, 0, 240, 320},                 // right column
    {100, 140, 120, 160},               // one cell
    {5, 7, 235, 241},                   // a panel
    {-5, 300, 250, 400},                // reaching past the edges: clamped
    {50, 50, 50, 60},                   // empty
};

} // namespace

TEST(PictureScaleTest, TablesWidenEveryPixelLikeTheChannelRule) {
    struct Layout {
        int32_t red, green, blue;
    };
    for (const Layout& layout : {Layout{16, 8, 0}, Layout{0, 8, 16}}) {
        ColourTables tables{};
        BuildColourTables(&tables, layout.red, layout.green, layout.blue);
        for (uint32_t pixel = 0; pixel < 65536; ++pixel) {
            uint32_t got = tables.low[pixel & 0xFF] | tables.high[pixel >> 8];
            ASSERT_EQ(got,
                      Widen565(static_cast<uint16_t>(pixel), layout.red, layout.green, layout.blue))
                << std::hex << pixel << " red at " << layout.red;
        }
    }
    struct Case {
        uint16_t pixel;
        uint32_t xrgb;
    };
    for (const Case& c : {Case{0xFFFF, 0xFFFFFF}, Case{0xF800, 0xFF0000}, Case{0x07E0, 0x00FF00},
                          Case{0x001F, 0x0000FF}, Case{0x0000, 0}, Case{0x8410, 0x848284},
                          Case{0x0841, 0x080808}}) {
        EXPECT_EQ(Widen565(c.pixel, 16, 8, 0), c.xrgb) << std::hex << c.pixel;
    }
}

// Every window size and band at a whole scale: what the scaler writes is exactly the window pixels
// whose device pixel lies in the band, each that pixel's colour; nothing else is touched. The
// bars are black and leave the picture alone.
TEST(PictureScaleTest, WholeScaleBandMatchesThePlainScalerAndTouchesNothingElse) {
    struct Size {
        int32_t width, height;
    };
    const Size sizes[] = {
        {240, 320},   // scale 1
        {720, 960},   // 3, no bars
        {1000, 700},  // 2 with bars on every side
        {241, 1001},  // odd: 1 with bars
        {1443, 1927}, // 6, odd bars
    };
    ColourTables tables{};
    BuildColourTables(&tables, 16, 8, 0);
    std::vector<uint8_t> frame = NoiseFrame(7);
    for (const Size& size : sizes) {
        PictureRect picture = LetterboxRect(size.width, size.height);
        for (const DeviceRect& band : BANDS) {
            Window window = MakeWindow(size.width, size.height);
            PictureRect area = ScaleBand(tables, frame.data(), band, picture, window.View());
            EXPECT_EQ(area.x, BandInWindow(band, picture).x);
            int64_t wrong = 0;
            int64_t written = 0;
            for (int32_t y = 0; y < size.height; ++y) {
                for (int32_t x = 0; x < size.width; ++x) {
                    int32_t deviceX = 0;
                    int32_t deviceY = 0;
                    bool shown = DeviceUnder(picture, x, y, &deviceX, &deviceY) &&
                                 InBand(band, deviceX, deviceY);
                    bool inArea = x >= area.x && x < area.x + area.width && y >= area.y &&
                                  y < area.y + area.height;
                    uint32_t want = shown ? Expected(frame, deviceX, deviceY) : UNTOUCHED;
                    wrong += window.At(x, y) != want || inArea != shown ? 1 : 0;
                    written += shown ? 1 : 0;
                }
            }
            EXPECT_EQ(wrong, 0) << size.width << " x " << size.height << ", band " << band.left
                                << "," << band.top << " - " << band.right << "," << band.bottom;
            EXPECT_EQ(written, int64_t{area.width} * area.height);
        }
        Window window = MakeWindow(size.width, size.height);
        PaintBars(picture, window.View());
        int64_t wrong = 0;
        for (int32_t y = 0; y < size.height; ++y) {
            for (int32_t x = 0; x < size.width; ++x) {
                int32_t deviceX = 0;
                int32_t deviceY = 0;
                bool onPicture = DeviceUnder(picture, x, y, &deviceX, &deviceY);
                wrong += window.At(x, y) != (onPicture ? UNTOUCHED : 0u) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << "bars of " << size.width << " x " << size.height;
    }
}

namespace {

// The picture the sharp scaler must give, made the long way: every device pixel repeated as a
// k x k square for the smallest whole k that reaches the picture's size, and that picture
// filtered down by area, in floating point. Channels in the order of Widen565(..., 16, 8, 0).
struct Reference {
    std::vector<double> channels; // 3 a window pixel, rows of the picture from its top
    std::vector<bool> crisp;      // the window pixel lies inside one device pixel
};

Reference AreaReference(const std::vector<uint8_t>& frame, PictureRect picture) {
    int32_t k = 1;
    while (DEVICE_WIDTH * k < picture.width || DEVICE_HEIGHT * k < picture.height) {
        ++k;
    }
    Reference reference;
    size_t count = static_cast<size_t>(picture.width) * picture.height;
    reference.channels.assign(count * 3, 0.0);
    reference.crisp.assign(count, false);
    double stepX = double(DEVICE_WIDTH) * k / picture.width; // big pixels per window pixel
    double stepY = double(DEVICE_HEIGHT) * k / picture.height;
    for (int32_t v = 0; v < picture.height; ++v) {
        double top = v * stepY;
        double bottom = (v + 1) * stepY;
        for (int32_t u = 0; u < picture.width; ++u) {
            double left = u * stepX;
            double right = (u + 1) * stepX;
            double sum[3] = {0, 0, 0};
            double area = 0;
            int32_t firstX = -1;
            int32_t firstY = -1;
            bool one = true;
            for (int32_t j = static_cast<int32_t>(top); j < bottom; ++j) {
                double tall = std::fmin(bottom, j + 1.0) - std::fmax(top, double(j));
                for (int32_t i = static_cast<int32_t>(left); i < right; ++i) {
                    double wide = std::fmin(right, i + 1.0) - std::fmax(left, double(i));
                    if (wide * tall <= 1e-12) {
                        continue;
                    }
                    uint32_t pixel = Expected(frame, i / k, j / k);
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += wide * tall * (pixel >> (16 - 8 * c) & 0xFF);
                    }
                    area += wide * tall;
                    if (firstX < 0) {
                        firstX = i / k;
                        firstY = j / k;
                    }
                    one = one && i / k == firstX && j / k == firstY;
                }
            }
            size_t at = static_cast<size_t>(v) * picture.width + u;
            for (int c = 0; c < 3; ++c) {
                reference.channels[at * 3 + c] = sum[c] / area;
            }
            reference.crisp[at] = one;
        }
    }
    return reference;
}

// Whether window pixel t of a picture `size` long shows any of device pixels [low, high), its
// span being [t, t + 1) * deviceSize / size.
bool Covers(int32_t t, int32_t size, int32_t deviceSize, int32_t low, int32_t high) {
    return int64_t{t + 1} * deviceSize > int64_t{low} * size &&
           int64_t{t} * deviceSize < int64_t{high} * size;
}

} // namespace

// Sizes that are no whole scale, larger and smaller than the device: every window pixel the
// scaler writes is one that shows part of the band, none other is touched; a window pixel inside
// one device pixel is exactly its colour, and one across edges the area average of a whole-scale
// picture to within the rounding of 8-bit weights.
TEST(PictureScaleTest, SharpScaleIsTheAreaFilterOfAWholeUpscale) {
    const PictureRect pictures[] = {
        FillRect(333, 777),                              // 1.39, bars above and below
        FillRect(1279, 400),                             // 1.25, bars left and right
        FillRect(1000, 700),                             // 2.19
        FillRect(1280, 1024),                            // 3.2, a full screen
        FillRect(241, 321),                              // barely above the device
        PictureRect{3, 5, 731, 977}, FillRect(120, 320), // shrunk to half
        FillRect(239, 319),                              // shrunk by an odd amount
        FillRect(131, 175),
    };
    ColourTables tables{};
    BuildColourTables(&tables, 16, 8, 0);
    std::vector<uint8_t> frame = NoiseFrame(11);
    for (const PictureRect& picture : pictures) {
        SCOPED_TRACE(std::to_string(picture.width) + " x " + std::to_string(picture.height));
        ASSERT_FALSE(IsWholeScale(picture));
        Reference reference = AreaReference(frame, picture);
        int32_t width = picture.x * 2 + picture.width + 1;
        int32_t height = picture.y * 2 + picture.height + 1;
        for (const DeviceRect& band : BANDS) {
            SCOPED_TRACE("band " + std::to_string(band.left) + "," + std::to_string(band.top) +
                         " - " + std::to_string(band.right) + "," + std::to_string(band.bottom));
            Window window = MakeWindow(width, height);
            PictureRect area = ScaleBand(tables, frame.data(), band, picture, window.View());
            int32_t left = std::max(band.left, 0);
            int32_t right = std::min(band.right, DEVICE_WIDTH);
            int32_t top = std::max(band.top, 0);
            int32_t bottom = std::min(band.bottom, DEVICE_HEIGHT);
            int64_t misplaced = 0;
            int64_t blurred = 0;
            int64_t off = 0;
            int64_t shownCount = 0;
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    int32_t u = x - picture.x;
                    int32_t v = y - picture.y;
                    bool onPicture = u >= 0 && v >= 0 && u < picture.width && v < picture.height;
                    bool shown = onPicture && left < right && top < bottom &&
                                 Covers(u, picture.width, DEVICE_WIDTH, left, right) &&
                                 Covers(v, picture.height, DEVICE_HEIGHT, top, bottom);
                    bool inArea = x >= area.x && x < area.x + area.width && y >= area.y &&
                                  y < area.y + area.height;
                    misplaced += inArea != shown ? 1 : 0;
                    uint32_t got = window.At(x, y);
                    if (!shown) {
                        misplaced += got != UNTOUCHED ? 1 : 0;
                        continue;
                    }
                    ++shownCount;
                    size_t at = static_cast<size_t>(v) * picture.width + u;
                    for (int c = 0; c < 3; ++c) {
                        double want = reference.channels[at * 3 + c];
                        double have = got >> (16 - 8 * c) & 0xFF;
                        // A crisp pixel's average is one device pixel's channel, give or take
                        // the reference's floating-point dust.
                        if (reference.crisp[at] ? have != std::round(want)
                                                : std::fabs(have - want) > 2.0) {
                            ++(reference.crisp[at] ? blurred : off);
                            break;
                        }
                    }
                }
            }
            EXPECT_EQ(misplaced, 0);
            EXPECT_EQ(blurred, 0) << "pixels inside one device pixel not exactly its colour";
            EXPECT_EQ(off, 0) << "pixels across edges not the area average";
            EXPECT_EQ(shownCount, int64_t{area.width} * area.height);
        }
    }
}

namespace {

constexpr uint32_t OUTER = 0x00102030;
constexpr uint32_t INNER = 0x00FFFFFF;

// What a ring of two bands of `thickness` inside `area`, clipped to the window, leaves at (x, y):
// the plain rule, pixel by pixel.
uint32_t RingRule(PictureRect area, int32_t thickness, const Window& window, int32_t x, int32_t y) {
    int32_t left = std::max(area.x, 0);
    int32_t top = std::max(area.y, 0);
    int32_t right = std::min(area.x + area.width, window.width);
    int32_t bottom = std::min(area.y + area.height, window.height);
    if (x < left || x >= right || y < top || y >= bottom) {
        return UNTOUCHED;
    }
    int32_t depth = std::min({x - left, right - 1 - x, y - top, bottom - 1 - y});
    if (depth < thickness) {
        return OUTER;
    }
    // The inner band only where there is room for it and some middle inside it.
    bool roomy = right - left - 2 * thickness > 2 * thickness &&
                 bottom - top - 2 * thickness > 2 * thickness;
    return roomy && depth < 2 * thickness ? INNER : UNTOUCHED;
}

} // namespace

TEST(DesktopScaleTest, TheRingLiesInsideItsAreaAndNeverOutsideTheWindow) {
    const struct {
        const char* name;
        PictureRect area;
        int32_t thickness;
    } cases[] = {
        {"a cell at scale 3", {60, 60, 60, 60}, 3},
        {"a button at scale 1", {5, 245, 100, 24}, 1},
        {"too small for the inner band", {10, 10, 8, 8}, 2},
        {"past the window's right and bottom edges", {100, 150, 80, 80}, 2},
        {"before its left and top edges", {-20, -10, 50, 40}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Window window = MakeWindow(160, 200);
        DrawRing(c.area, c.thickness, OUTER, INNER, window.View());
        int32_t wrong = 0;
        for (int32_t y = 0; y < window.height; ++y) {
            for (int32_t x = 0; x < window.width; ++x) {
                wrong += window.At(x, y) != RingRule(c.area, c.thickness, window, x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
        // The row gap past the window's width is never written.
        for (int32_t y = 0; y < window.height; ++y) {
            uint32_t gap = 0;
            std::memcpy(&gap, &window.bytes[static_cast<size_t>(y) * window.pitch + 160 * 4], 4);
            EXPECT_EQ(gap, UNTOUCHED);
        }
    }
}
