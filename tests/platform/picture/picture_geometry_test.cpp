// picture_geometry_test.cpp: the picture's place in a window of any size in both modes, and the
// pen's way back to the device pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/picture/picture_geometry.h"

TEST(PictureGeometryTest, WindowScaleIsTheLargestWholeFactorThatFits) {
    struct Case {
        int32_t width, height, scale;
    };
    const Case cases[] = {
        {1920, 1080, 3},                                  // height decides: 1080 / 320
        {1280, 1024, 3}, {3840, 2160, 6}, {960, 2000, 4}, // width decides
        {719, 960, 2},                                    // one pixel short of 3
        {720, 960, 3},                                    // exactly 3
        {200, 300, 1}, // smaller than the device: still its own size
        {0, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitScale(c.width, c.height), c.scale) << c.width << " x " << c.height;
    }
}

TEST(PictureGeometryTest, PictureIsCentredWithBarsAndKeepsItsAspect) {
    struct Case {
        int32_t width, height;
        PictureRect expected;
    };
    const Case cases[] = {
        {720, 960, {0, 0, 720, 960}},     // fills the window exactly
        {1000, 700, {260, 30, 480, 640}}, // bars left, right, above and below
        {241, 1000, {0, 340, 240, 320}},
        {120, 320, {0, 80, 120, 160}}, // too narrow: shrunk to half
        {240, 160, {60, 0, 120, 160}}, // too low: shrunk to half
        {131, 175, {0, 0, 131, 175}},  // the device's shape, rounded down: filled, no bar
        {133, 175, {1, 0, 131, 175}},
        {0, 320, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        PictureRect got = LetterboxRect(c.width, c.height);
        EXPECT_EQ(got.x, c.expected.x) << c.width << " x " << c.height;
        EXPECT_EQ(got.y, c.expected.y) << c.width << " x " << c.height;
        EXPECT_EQ(got.width, c.expected.width) << c.width << " x " << c.height;
        EXPECT_EQ(got.height, c.expected.height) << c.width << " x " << c.height;
    }
}

TEST(PictureGeometryTest, PointsMapToTheDevicePixelUnderThemAndBarsToNothing) {
    const PictureRect picture{260, 30, 480, 640}; // scale 2 in a 1000 x 700 window
    struct Case {
        int32_t px, py;
        bool inside;
        int32_t x, y;
    };
    const Case cases[] = {
        {260, 30, true, 0, 0},   {261, 31, true, 0, 0},      // same device pixel
        {262, 30, true, 1, 0},   {739, 669, true, 239, 319}, // last drawable pixel of the picture
        {740, 300, false, 0, 0},                             // first pixel of the right bar
        {259, 300, false, 0, 0}, {500, 29, false, 0, 0},     {500, 670, false, 0, 0},
        {-5, -5, false, 0, 0},   {500, 270, true, 120, 120},
    };
    for (const Case& c : cases) {
        int32_t x = -1;
        int32_t y = -1;
        EXPECT_EQ(DrawableToDevice(picture, c.px, c.py, &x, &y), c.inside) << c.px << "," << c.py;
        if (c.inside) {
            EXPECT_EQ(x, c.x) << c.px << "," << c.py;
            EXPECT_EQ(y, c.y) << c.px << "," << c.py;
        }
    }
    // A shrunk picture maps every drawable pixel inside it into the device, its last one to the
    // last device pixel, whose pixel its centre lies on.
    const PictureRect small = LetterboxRect(120, 160);
    int32_t x = -1;
    int32_t y = -1;
    ASSERT_TRUE(DrawableToDevice(small, small.width - 1, small.height - 1, &x, &y));
    EXPECT_EQ(x, 239);
    EXPECT_EQ(y, 319);
}

TEST(PictureGeometryTest, AReleaseOffThePictureLandsOnTheNearestDevicePixel) {
    const PictureRect picture{260, 30, 480, 640};
    struct Case {
        int32_t px, py;
        int32_t x, y;
    };
    const Case cases[] = {
        {500, 270, 120, 120},  // on the picture: the pixel under it
        {740, 300, 239, 135},  // right bar
        {100, 669, 0, 319},    // left bar, bottom row
        {500, -40, 120, 0},    // above the window
        {5000, 5000, 239, 319} // far beyond the corner
    };
    for (const Case& c : cases) {
        int32_t x = -1;
        int32_t y = -1;
        ASSERT_TRUE(DrawableToNearestDevice(picture, c.px, c.py, &x, &y)) << c.px << "," << c.py;
        EXPECT_EQ(x, c.x) << c.px << "," << c.py;
        EXPECT_EQ(y, c.y) << c.px << "," << c.py;
    }
    int32_t x = -1;
    int32_t y = -1;
    EXPECT_FALSE(DrawableToNearestDevice(PictureRect{0, 0, 0, 0}, 10, 10, &x, &y));
}

TEST(PictureGeometryTest, WindowPointsBecomeDrawablePixelsOnDenseScreens) {
    EXPECT_EQ(WindowToDrawable(100, 500, 1000), 200); // two drawable pixels a point
    EXPECT_EQ(WindowToDrawable(100, 500, 500), 100);
    EXPECT_EQ(WindowToDrawable(100, 0, 500), 100); // no size known yet: unchanged
}

TEST(PictureGeometryTest, FullScreenShowsTheLargestWholeScaleWithBars) {
    struct Case {
        int32_t width, height;
        PictureRect expected;
    };
    const Case cases[] = {
        {1920, 1080, {600, 60, 720, 960}}, {1280, 1024, {280, 32, 720, 960}},
        {1366, 768, {443, 64, 480, 640}},  {3840, 2160, {1200, 120, 1440, 1920}},
        {800, 600, {280, 140, 240, 320}},
    };
    for (const Case& c : cases) {
        PictureRect got = LetterboxRect(c.width, c.height);
        EXPECT_EQ(got.x, c.expected.x) << c.width << " x " << c.height;
        EXPECT_EQ(got.y, c.expected.y) << c.width << " x " << c.height;
        EXPECT_EQ(got.width, c.expected.width) << c.width << " x " << c.height;
        EXPECT_EQ(got.height, c.expected.height) << c.width << " x " << c.height;
    }
}

TEST(PictureGeometryTest, FillTakesTheLargestRectangleOfTheDevicesShapeCentred) {
    struct Case {
        int32_t width, height;
        PictureRect expected;
    };
    const Case cases[] = {
        {333, 777, {0, 166, 333, 444}},    // narrow and tall: the whole width
        {1279, 400, {489, 0, 300, 400}},   // wide and low: the whole height
        {1000, 700, {237, 0, 525, 700}},   // scale 2.19, no longer 2 with bars
        {1280, 1024, {256, 0, 768, 1024}}, // a full screen of 1280 x 1024
        {720, 960, {0, 0, 720, 960}},      // exactly 3: as the whole-number mode
        {722, 961, {1, 0, 720, 961}},      // a row more than 3: a sliver of a pixel taller
        {131, 175, {0, 0, 131, 175}},      // below the device: the same rule
        {1, 1, {0, 0, 0, 1}},
        {0, 500, {0, 0, 0, 0}},
        {500, -3, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        PictureRect got = FillRect(c.width, c.height);
        EXPECT_EQ(got.x, c.expected.x) << c.width << " x " << c.height;
        EXPECT_EQ(got.y, c.expected.y) << c.width << " x " << c.height;
        EXPECT_EQ(got.width, c.expected.width) << c.width << " x " << c.height;
        EXPECT_EQ(got.height, c.expected.height) << c.width << " x " << c.height;
    }
    // Over a sweep of sizes: inside the area, against two opposite sides, centred to the pixel,
    // and of the device's shape to within a pixel's rounding.
    for (int32_t width = 200; width <= 1600; width += 37) {
        for (int32_t height = 250; height <= 1700; height += 41) {
            PictureRect got = FillRect(width, height);
            ASSERT_TRUE(got.x >= 0 && got.y >= 0 && got.x + got.width <= width &&
                        got.y + got.height <= height)
                << width << " x " << height;
            EXPECT_TRUE(got.width == width || got.height == height) << width << " x " << height;
            EXPECT_LE(std::abs(width - got.width - 2 * got.x), 1) << width << " x " << height;
            EXPECT_LE(std::abs(height - got.height - 2 * got.y), 1) << width << " x " << height;
            EXPECT_LT(std::abs(got.width * DEVICE_HEIGHT - got.height * DEVICE_WIDTH),
                      DEVICE_HEIGHT)
                << width << " x " << height;
        }
    }
}

TEST(PictureGeometryTest, BothModesAgreeOnExactMultiplesAndOnlyThere) {
    for (int32_t scale = 1; scale <= 6; ++scale) {
        for (ScaleMode mode : {SCALE_FILL, SCALE_INTEGER}) {
            PictureRect got = PicturePlace(mode, DEVICE_WIDTH * scale, DEVICE_HEIGHT * scale);
            EXPECT_EQ(got.x, 0) << scale;
            EXPECT_EQ(got.y, 0) << scale;
            EXPECT_EQ(got.width, DEVICE_WIDTH * scale) << scale;
            EXPECT_EQ(got.height, DEVICE_HEIGHT * scale) << scale;
            EXPECT_TRUE(IsWholeScale(got)) << scale;
        }
    }
    // Elsewhere the whole-number mode keeps its bars and the fill is no whole scale.
    PictureRect whole = PicturePlace(SCALE_INTEGER, 1000, 700);
    PictureRect fill = PicturePlace(SCALE_FILL, 1000, 700);
    EXPECT_EQ(whole.width, 480);
    EXPECT_TRUE(IsWholeScale(whole));
    EXPECT_EQ(fill.width, 525);
    EXPECT_FALSE(IsWholeScale(fill));
}

// The centre of every device pixel, shown at an odd size, lies in a drawable pixel that the pen
// maps back to that device pixel; and every drawable pixel of the picture maps to a device pixel
// whose span covers its centre.
TEST(PictureGeometryTest, EveryDevicePixelsCentreComesBackAtOddSizes) {
    const PictureRect pictures[] = {
        FillRect(333, 777),       FillRect(1279, 400),  FillRect(1000, 700),
        FillRect(241, 321),       FillRect(1443, 1927), PictureRect{17, 9, 479, 641},
        LetterboxRect(1000, 700),
    };
    for (const PictureRect& picture : pictures) {
        SCOPED_TRACE(std::to_string(picture.width) + " x " + std::to_string(picture.height));
        int64_t wrong = 0;
        for (int32_t d = 0; d < DEVICE_WIDTH; ++d) {
            // Drawable pixel under x = (d + 1/2) * width / 240.
            int32_t px = picture.x + static_cast<int32_t>((2 * d + 1) * int64_t{picture.width} /
                                                          (2 * DEVICE_WIDTH));
            int32_t x = -1;
            int32_t y = -1;
            wrong += DrawableToDevice(picture, px, picture.y, &x, &y) && x == d ? 0 : 1;
        }
        for (int32_t d = 0; d < DEVICE_HEIGHT; ++d) {
            int32_t py = picture.y + static_cast<int32_t>((2 * d + 1) * int64_t{picture.height} /
                                                          (2 * DEVICE_HEIGHT));
            int32_t x = -1;
            int32_t y = -1;
            wrong += DrawableToDevice(picture, picture.x, py, &x, &y) && y == d ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0);
        for (int32_t t = 0; t < picture.width; ++t) {
            int32_t x = -1;
            int32_t y = -1;
            ASSERT_TRUE(DrawableToDevice(picture, picture.x + t, picture.y, &x, &y));
            // Device pixel x spans [x, x + 1) * width / 240; the centre t + 1/2 lies in it.
            EXPECT_LE(2 * int64_t{x} * picture.width, (2 * int64_t{t} + 1) * DEVICE_WIDTH) << t;
            EXPECT_GT(2 * (int64_t{x} + 1) * picture.width, (2 * int64_t{t} + 1) * DEVICE_WIDTH)
                << t;
        }
    }
}
