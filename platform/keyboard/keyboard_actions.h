// keyboard_actions.h: what a keyboard's keys mean, the same on every device that has one: the
// game's virtual key of each key it knew, the access layer's action of the arrows, Tab, Shift+Tab,
// Enter, Space and Escape, and the device's own F11, Alt+Enter and F10. Host-free: a device turns
// its host's keys into these names and its host's modifiers into the held bits.
#pragma once

#include <cstdint>

#include "platform/device.h"

// A key by what it is, whatever the host calls it. The letter and digit keys are named by their
// upper-case character ('A' to 'Z', '0' to '9'); any key that means nothing here is
// KEYBOARD_OTHER.
enum KeyboardKey : uint32_t {
    KEYBOARD_OTHER = 0,
    KEYBOARD_UP = 0x100,
    KEYBOARD_DOWN,
    KEYBOARD_LEFT,
    KEYBOARD_RIGHT,
    KEYBOARD_TAB,
    KEYBOARD_ENTER, // the main Enter and the keypad's alike
    KEYBOARD_SPACE,
    KEYBOARD_ESCAPE,
    KEYBOARD_BACKSPACE,
    KEYBOARD_CONTROL, // either Ctrl
    KEYBOARD_F10,
    KEYBOARD_F11,
};
constexpr uint32_t KEYBOARD_FIRST_NAMED = KEYBOARD_UP;
constexpr uint32_t KEYBOARD_LAST_NAMED = KEYBOARD_F11;

// The modifiers held with a key, either of a pair alike.
enum KeyboardHeld : uint32_t {
    KEYBOARD_HELD_SHIFT = 1u << 0,
    KEYBOARD_HELD_CTRL = 1u << 1,
    KEYBOARD_HELD_ALT = 1u << 2,
    KEYBOARD_HELD_META = 1u << 3, // the system's own key (Windows, Command, Super)
};

// What a key asks of the device itself. The game never sees such a key, nor does the focus,
// its release included; a device without the command treats the key as any other.
enum KeyboardCommand : uint32_t {
    KEYBOARD_NO_COMMAND,
    KEYBOARD_FULL_SCREEN, // F11 or Alt+Enter: full screen on or off
    KEYBOARD_SCALE_MODE,  // F10: between filling the window and whole-number scales
};

// The game's virtual key (device.h's INPUT_KEY_DOWN) for a key, whatever is held with it; 0 for
// a key the handheld's keyboard did not have.
uint32_t KeyboardVirtualKey(uint32_t key);

// The device's command of a key pressed or released with `held`, or KEYBOARD_NO_COMMAND.
KeyboardCommand KeyboardKeyCommand(uint32_t key, uint32_t held);

// The access action of a press of `key` with `held`; `repeat` for the host's repeat of a held
// key. Held arrows and Tab act again on each repeat; Enter, Space and Escape act once per
// press, as a pen held down taps once. False for every other key, and for any key while Ctrl,
// Alt or the system key is held: those combinations belong to the game's accelerators and the
// host.
bool KeyboardAccessAction(uint32_t key, uint32_t held, bool repeat, DeviceAccessAction* action);
