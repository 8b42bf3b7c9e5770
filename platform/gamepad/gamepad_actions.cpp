// gamepad_actions.cpp: a gamepad's buttons and left stick as the access layer's actions.
#include "platform/gamepad/gamepad_actions.h"

// Translates a pad's state into access actions, one button bit or one axis value at a time. The
// button lookup keeps no state, and a value with two bits set matches no case, leaving *action
// unwritten. The stick relies on the caller's `held`, one per axis, to report a lean only once.
bool GamepadButtonAction(uint32_t button, DeviceAccessAction* action) {
    switch (button) {
    case GAMEPAD_UP:
        *action = ACCESS_UP;
        return true;
    case GAMEPAD_DOWN:
        *action = ACCESS_DOWN;
        return true;
    case GAMEPAD_LEFT:
        *action = ACCESS_LEFT;
        return true;
    case GAMEPAD_RIGHT:
        *action = ACCESS_RIGHT;
        return true;
    case GAMEPAD_A:
        *action = ACCESS_TAP;
        return true;
    case GAMEPAD_B:
        *action = ACCESS_ESCAPE;
        return true;
    case GAMEPAD_LEFT_SHOULDER:
        *action = ACCESS_PREVIOUS;
        return true;
    case GAMEPAD_RIGHT_SHOULDER:
        *action = ACCESS_NEXT;
        return true;
    default:
        return false;
    }
}

bool GamepadStickAction(int8_t* held, int32_t value, bool vertical, DeviceAccessAction* action) {
    // Between the bounds the old state stands: from 0, a value of 21000 presses, 12000 stays held,
    // and 7000 releases.
    int8_t now = value <= -GAMEPAD_STICK_PRESS ? -1 : value >= GAMEPAD_STICK_PRESS ? 1 : *held;
    if (value > -GAMEPAD_STICK_RELEASE && value < GAMEPAD_STICK_RELEASE) {
        now = 0;
    }
    // Returning to 0 reports nothing, but a jump from 1 straight to -1 is a new press.
    bool pressed = now != 0 && now != *held;
    *held = now;
    if (pressed) {
        if (vertical) {
            *action = now < 0 ? ACCESS_UP : ACCESS_DOWN;
        } else {
            *action = now < 0 ? ACCESS_LEFT : ACCESS_RIGHT;
        }
    }
    return pressed;
}
