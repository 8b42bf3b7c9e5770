// gamepad_actions_test.cpp: which presses of a pad's buttons and leans of its stick become the
// access layer's actions, and which do not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gamepad/gamepad_actions.h"

namespace {

constexpr int32_t NONE = -1; // no action expected

} // namespace

TEST(GamepadActionsTest, EachMappedButtonHasItsActionAndNoOtherButtonAny) {
    struct Case {
        uint32_t button;
        int32_t expected;
    };
    const Case cases[] = {
        {GAMEPAD_UP, ACCESS_UP},
        {GAMEPAD_DOWN, ACCESS_DOWN},
        {GAMEPAD_LEFT, ACCESS_LEFT},
        {GAMEPAD_RIGHT, ACCESS_RIGHT},
        {GAMEPAD_A, ACCESS_TAP},
        {GAMEPAD_B, ACCESS_ESCAPE},
        {GAMEPAD_LEFT_SHOULDER, ACCESS_PREVIOUS},
        {GAMEPAD_RIGHT_SHOULDER, ACCESS_NEXT},
        {0, NONE},                     // what a device passes for a button it does not map
        {1u << 8, NONE},               // a bit beyond the mapped ones
        {GAMEPAD_A | GAMEPAD_B, NONE}, // one button at a time, never a guess between two
    };
    for (const Case& c : cases) {
        DeviceAccessAction action = ACCESS_ESCAPE;
        bool mapped = GamepadButtonAction(c.button, &action);
        EXPECT_EQ(mapped, c.expected != NONE) << "button 0x" << std::hex << c.button;
        if (mapped) {
            EXPECT_EQ(static_cast<int32_t>(action), c.expected)
                << "button 0x" << std::hex << c.button;
        }
    }
}

// A stick fed value after value: one action each time it newly leans past the press bound, none
// while it stays out or wavers between the bounds, again after it came back near the middle.
TEST(GamepadActionsTest, TheStickActsOncePerLeanWithRoomBetweenPressAndRelease) {
    struct Case {
        const char* what;
        bool vertical;
        std::vector<int32_t> values;
        std::vector<int32_t> expected; // the action after each value, or NONE
    };
    const Case cases[] = {
        {"a lean right and back", false, {0, 25000, 32767, 0}, {NONE, ACCESS_RIGHT, NONE, NONE}},
        {"a lean left", false, {-32768}, {ACCESS_LEFT}},
        {"up is negative", true, {-25000, 0, 25000}, {ACCESS_UP, NONE, ACCESS_DOWN}},
        {"exactly at the press bound",
         false,
         {20000, 0, -20000},
         {ACCESS_RIGHT, NONE, ACCESS_LEFT}},
        {"just short of it", true, {19999, -19999}, {NONE, NONE}},
        {"wavering between the bounds stays one press",
         false,
         {25000, 12000, 25000, 8000, 25000},
         {ACCESS_RIGHT, NONE, NONE, NONE, NONE}},
        {"back within the release bound counts again",
         false,
         {25000, 7999, 25000},
         {ACCESS_RIGHT, NONE, ACCESS_RIGHT}},
        {"a lean that starts between the bounds is none", true, {15000, -15000}, {NONE, NONE}},
        {"straight across to the other side", false, {30000, -30000}, {ACCESS_RIGHT, ACCESS_LEFT}},
        {"a flipped axis's far end, one past the stick's own range", true, {32768}, {ACCESS_DOWN}},
    };
    for (const Case& c : cases) {
        int8_t held = 0;
        for (size_t i = 0; i < c.values.size(); ++i) {
            DeviceAccessAction action = ACCESS_ESCAPE;
            bool pressed = GamepadStickAction(&held, c.values[i], c.vertical, &action);
            int32_t got = pressed ? static_cast<int32_t>(action) : NONE;
            EXPECT_EQ(got, c.expected[i])
                << c.what << ", value " << i << " (" << c.values[i] << ")";
        }
    }
}
