// gamepad_actions.h: what a gamepad's buttons and left stick mean to the access layer, the same
// on every device that reads a pad: the d-pad and the stick move the focus, A taps, B is Escape,
// the shoulder buttons are Shift+Tab and Tab. Host-free: a device turns its host's buttons into
// these and its host's stick into values of -32768 to 32767, right and down positive.
#pragma once

#include <cstdint>

#include "platform/device.h"

enum GamepadButton : uint32_t {
    GAMEPAD_UP = 1u << 0,
    GAMEPAD_DOWN = 1u << 1,
    GAMEPAD_LEFT = 1u << 2,
    GAMEPAD_RIGHT = 1u << 3,
    GAMEPAD_A = 1u << 4,
    GAMEPAD_B = 1u << 5,
    GAMEPAD_LEFT_SHOULDER = 1u << 6,
    GAMEPAD_RIGHT_SHOULDER = 1u << 7,
};

// A stick must lean this far to count as a press, and come back within the second bound before
// it counts again, so that a stick resting near the edge does not chatter.
constexpr int16_t GAMEPAD_STICK_PRESS = 20000;
constexpr int16_t GAMEPAD_STICK_RELEASE = 8000;

// The action of a button's press; false for a button that means nothing.
bool GamepadButtonAction(uint32_t button, DeviceAccessAction* action);

// A new value of one stick axis: `held` (-1, 0 or 1) is where the axis counts as pressed, kept
// by the caller between values. True with the action when the axis newly leans past the press
// bound: left or up for a negative lean, right or down for a positive one.
bool GamepadStickAction(int8_t* held, int32_t value, bool vertical, DeviceAccessAction* action);
