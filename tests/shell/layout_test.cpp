// layout_test.cpp: the hit rectangles of the screen layout against the button images and the gaps
// between them.
#include <gtest/gtest.h>

#include <cstdint>

#include "images/images.h"
#include "interface/layout.h"

namespace {

struct Button {
    const char* name;
    Rect hit;
    ScreenPlace place;
    uint16_t upImage;
    uint16_t downImage;
};

const Button BUTTONS[] = {
    {"Start/Stop", START_STOP_HIT, START_STOP_PLACE, 141, 143},
    {"Help", HELP_HIT, HELP_PLACE, 144, 145},
    {"About", ABOUT_HIT, ABOUT_PLACE, 146, 148},
    {"Minimise", MINIMIZE_HIT, MINIMIZE_PLACE, 152, 153},
    {"Close", CLOSE_HIT, CLOSE_PLACE, 154, 155},
};

// A tap lands on a button exactly where either of its images lies: the right column and the
// bottom row of the rectangle are outside, as in PointInRect.
TEST(LayoutTest, EachButtonIsHitExactlyOverItsImages) {
    for (const Button& button : BUTTONS) {
        SCOPED_TRACE(button.name);
        for (uint16_t id : {button.upImage, button.downImage}) {
            SCOPED_TRACE(id);
            Sprite image{};
            ASSERT_EQ(LoadSprite(&PROGRAM_MODULE, id, &image), 1);
            EXPECT_EQ(button.hit.left, button.place.x);
            EXPECT_EQ(button.hit.top, button.place.y);
            EXPECT_EQ(button.hit.right, button.place.x + image.width);
            EXPECT_EQ(button.hit.bottom, button.place.y + image.height);
        }
    }
}

TEST(LayoutTest, TheGapsBetweenButtonsAndTheBoardHitNothing) {
    struct Point {
        int32_t x;
        int32_t y;
    };
    const Point gaps[] = {
        {105, 250}, {105, 280}, {105, 300}, // right of the wide buttons
        {50, 269},  {50, 294},              // between Start/Stop and Help, Help and About
        {50, 240},  {0, 240},   {239, 240}, // the control panel's first row
        {50, 244},  {190, 244}, {220, 244}, // rows 240 to 244 above the buttons
        {50, 319},  {190, 319}, {220, 319}, // the screen's last row
        {206, 300}, {235, 300}, {4, 260},   // beside the small buttons and left of the wide ones
    };
    const Rect everyRect[] = {BOARD_HIT, START_STOP_HIT, HELP_HIT,
                              ABOUT_HIT, MINIMIZE_HIT,   CLOSE_HIT};
    for (const Point& gap : gaps) {
        for (const Rect& rect : everyRect) {
            EXPECT_EQ(PointInRect(&rect, gap.x, gap.y), 0)
                << "(" << gap.x << ", " << gap.y << ") in (" << rect.left << ", " << rect.top
                << ", " << rect.right << ", " << rect.bottom << ")";
        }
    }
    EXPECT_EQ(PointInRect(&BOARD_HIT, 239, 239), 1);
}

} // namespace
