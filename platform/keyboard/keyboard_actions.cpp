// keyboard_actions.cpp: a keyboard's keys as the game's virtual keys, the access layer's actions
// and the device's own commands.
#include "platform/keyboard/keyboard_actions.h"

namespace {

// The handheld's virtual keys that are not the character they stand for.
constexpr uint32_t VK_BACK = 0x08;
constexpr uint32_t VK_TAB = 0x09;
constexpr uint32_t VK_RETURN = 0x0D;
constexpr uint32_t VK_CONTROL = 0x11;
constexpr uint32_t VK_ESCAPE = 0x1B;
constexpr uint32_t VK_SPACE = 0x20;

} // namespace

// Letters and digits are their own virtual keys, 'A' giving 0x41, but only capitals fall in the
// range. A result of 0 means the key has no virtual key here.
uint32_t KeyboardVirtualKey(uint32_t key) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        return key;
    }
    switch (key) {
    case KEYBOARD_CONTROL:
        return VK_CONTROL;
    case KEYBOARD_BACKSPACE:
        return VK_BACK;
    case KEYBOARD_TAB:
        return VK_TAB;
    case KEYBOARD_ENTER:
        return VK_RETURN;
    case KEYBOARD_ESCAPE:
        return VK_ESCAPE;
    case KEYBOARD_SPACE:
        return VK_SPACE;
    default:
        return 0;
    }
}

KeyboardCommand KeyboardKeyCommand(uint32_t key, uint32_t held) {
    // F11 works whatever is held, while Enter needs Alt. KeyboardAccessAction refuses keys with
    // Alt, so Alt+Enter is not a tap as well.
    if (key == KEYBOARD_F11 || (key == KEYBOARD_ENTER && (held & KEYBOARD_HELD_ALT) != 0)) {
        return KEYBOARD_FULL_SCREEN;
    }
    return key == KEYBOARD_F10 ? KEYBOARD_SCALE_MODE : KEYBOARD_NO_COMMAND;
}

bool KeyboardAccessAction(uint32_t key, uint32_t held, bool repeat, DeviceAccessAction* action) {
    // Shift is left out of this test because Shift+Tab has to get through as ACCESS_PREVIOUS.
    if ((held & (KEYBOARD_HELD_CTRL | KEYBOARD_HELD_ALT | KEYBOARD_HELD_META)) != 0) {
        return false;
    }
    switch (key) {
    case KEYBOARD_UP:
        *action = ACCESS_UP;
        return true;
    case KEYBOARD_DOWN:
        *action = ACCESS_DOWN;
        return true;
    case KEYBOARD_LEFT:
        *action = ACCESS_LEFT;
        return true;
    case KEYBOARD_RIGHT:
        *action = ACCESS_RIGHT;
        return true;
    case KEYBOARD_TAB:
        *action = (held & KEYBOARD_HELD_SHIFT) != 0 ? ACCESS_PREVIOUS : ACCESS_NEXT;
        return true;
    case KEYBOARD_ENTER:
    case KEYBOARD_SPACE:
        *action = ACCESS_TAP;
        // Holding the key taps once, while arrows and Tab go on moving with each repeat. *action
        // is written even when a repeat returns false, so callers must go by the result.
        return !repeat;
    case KEYBOARD_ESCAPE:
        *action = ACCESS_ESCAPE;
        return !repeat;
    default:
        return false;
    }
}
