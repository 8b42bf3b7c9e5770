// window_place_test.cpp: a desktop program's first window's size and place, and its smallest size.
#include <gtest/gtest.h>

#include "platform/window_place/window_place.h"

TEST(WindowPlaceTest, FirstWindowFitsTheUsableDesktopWithItsFrame) {
    const FrameBorders openbox{20, 1, 5, 1}; // openbox's default theme
    const FrameBorders none{0, 0, 0, 0};
    struct Case {
        const char* what;
        PictureRect usable;
        FrameBorders frame;
        PictureRect expected; // the drawable area on the screen
    };
    const Case cases[] = {
        {"scale 3, centred", {0, 0, 1280, 1024}, openbox, {280, 39, 720, 960}},
        {"the frame costs a scale", {0, 0, 1280, 960}, openbox, {400, 167, 480, 640}},
        {"no frame: exactly scale 3", {0, 0, 1280, 960}, none, {280, 0, 720, 960}},
        {"a panel above moves it down", {0, 30, 1280, 994}, openbox, {280, 54, 720, 960}},
        {"device size exactly", {0, 0, 242, 345}, openbox, {1, 20, 240, 320}},
        {"one row short: below scale 1", {0, 0, 242, 344}, openbox, {1, 20, 239, 319}},
        // Too low for the device: the largest size of its shape, every button on screen.
        {"200 x 200 screen", {0, 0, 200, 200}, openbox, {34, 20, 131, 175}},
        {"too narrow", {0, 0, 122, 1000}, openbox, {1, 427, 120, 160}},
        {"offset desktop", {1920, 0, 1280, 1024}, openbox, {2200, 39, 720, 960}},
        // No room at all: the device's size, its corner kept on the desktop.
        {"frame wider than the desktop", {0, 0, 2, 25}, openbox, {1, 20, 240, 320}},
    };
    for (const Case& c : cases) {
        PictureRect got = FirstWindowPlace(c.usable, c.frame);
        EXPECT_EQ(got.x, c.expected.x) << c.what;
        EXPECT_EQ(got.y, c.expected.y) << c.what;
        EXPECT_EQ(got.width, c.expected.width) << c.what;
        EXPECT_EQ(got.height, c.expected.height) << c.what;
        // Wherever there is room, the frame lies wholly on the usable desktop.
        if (c.usable.width >= got.width + c.frame.left + c.frame.right) {
            EXPECT_GE(got.x - c.frame.left, c.usable.x) << c.what;
            EXPECT_LE(got.x + got.width + c.frame.right, c.usable.x + c.usable.width) << c.what;
            EXPECT_GE(got.y - c.frame.top, c.usable.y) << c.what;
            EXPECT_LE(got.y + got.height + c.frame.bottom, c.usable.y + c.usable.height) << c.what;
        }
    }
}

TEST(WindowPlaceTest, MinimumSizeIsTheDeviceUnlessTheFirstWindowWasSmaller) {
    struct Case {
        PictureRect first;
        int32_t width, height;
    };
    const Case cases[] = {
        {{280, 52, 720, 960}, 240, 320},
        {{1, 20, 240, 320}, 240, 320},
        {{34, 20, 131, 175}, 131, 175},
        {{1, 20, 239, 319}, 239, 319},
    };
    for (const Case& c : cases) {
        PictureRect got = MinimumWindowSize(c.first);
        EXPECT_EQ(got.width, c.width) << c.first.width << " x " << c.first.height;
        EXPECT_EQ(got.height, c.height) << c.first.width << " x " << c.first.height;
    }
}
