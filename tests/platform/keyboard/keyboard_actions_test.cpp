// keyboard_actions_test.cpp: which keys, with which modifiers held, become the game's virtual
// keys, the access layer's actions and the device's own commands, and which do not.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/keyboard/keyboard_actions.h"

namespace {

// Widening the actions to int32_t lets "no action" share one column with the DeviceAccessAction
// values.
constexpr int32_t NONE = -1; // no action expected
constexpr uint32_t SHIFT = KEYBOARD_HELD_SHIFT;
constexpr uint32_t CTRL = KEYBOARD_HELD_CTRL;
constexpr uint32_t ALT = KEYBOARD_HELD_ALT;
constexpr uint32_t META = KEYBOARD_HELD_META;

} // namespace

// Each row is one key press put to three separate functions, and their answers are independent.
// Tab gives both virtual key 0x09 and ACCESS_NEXT, while Alt+Enter keeps virtual key 0x0D, asks
// for full screen and yields no action. In the table a press that is a device command never acts
// on the focus as well, so a new command row should expect NONE.
TEST(KeyboardActionsTest, EachKeyMeansWhatItMeansOnEveryDevice) {
    struct Case {
        const char* what;
        uint32_t key;
        // A set of KEYBOARD_HELD_ bits joined with |, so Ctrl+Shift+Tab is one value. Shift alone
        // leaves arrows, Tab and Enter acting, whereas Ctrl, Alt or the system key beside a focus
        // key takes its action away.
        uint32_t held;
        // Only the access action depends on this. Arrows and Tab go on moving while held, but
        // Enter, Space and Escape act on the first press alone, so a key kept down cannot tap
        // twice.
        bool repeat;
        // 0 means that the key has no virtual key, as for the arrows, F10 and F11. Modifiers play
        // no part: Enter is 0x0D with or without Ctrl.
        uint32_t virtualKey;
        KeyboardCommand command;
        int32_t action;
    };
    // The rows include the edges of the accepted ranges: 'A' and 'Z', '0' and '9', then '@'
    // (0x40), which lies just below 'A' (0x41), and the value just after KEYBOARD_LAST_NAMED.
    const Case cases[] = {
        {"up", KEYBOARD_UP, 0, false, 0, KEYBOARD_NO_COMMAND, ACCESS_UP},
        {"down", KEYBOARD_DOWN, 0, false, 0, KEYBOARD_NO_COMMAND, ACCESS_DOWN},
        {"left", KEYBOARD_LEFT, 0, false, 0, KEYBOARD_NO_COMMAND, ACCESS_LEFT},
        {"right, held", KEYBOARD_RIGHT, 0, true, 0, KEYBOARD_NO_COMMAND, ACCESS_RIGHT},
        {"shift and an arrow", KEYBOARD_UP, SHIFT, false, 0, KEYBOARD_NO_COMMAND, ACCESS_UP},
        {"Tab", KEYBOARD_TAB, 0, false, 0x09, KEYBOARD_NO_COMMAND, ACCESS_NEXT},
        {"Shift+Tab", KEYBOARD_TAB, SHIFT, false, 0x09, KEYBOARD_NO_COMMAND, ACCESS_PREVIOUS},
        {"Shift+Tab, held", KEYBOARD_TAB, SHIFT, true, 0x09, KEYBOARD_NO_COMMAND, ACCESS_PREVIOUS},
        {"Enter", KEYBOARD_ENTER, 0, false, 0x0D, KEYBOARD_NO_COMMAND, ACCESS_TAP},
        {"Enter, held: one tap", KEYBOARD_ENTER, 0, true, 0x0D, KEYBOARD_NO_COMMAND, NONE},
        {"Shift+Enter", KEYBOARD_ENTER, SHIFT, false, 0x0D, KEYBOARD_NO_COMMAND, ACCESS_TAP},
        {"Space", KEYBOARD_SPACE, 0, false, 0x20, KEYBOARD_NO_COMMAND, ACCESS_TAP},
        {"Space, held", KEYBOARD_SPACE, 0, true, 0x20, KEYBOARD_NO_COMMAND, NONE},
        {"Escape", KEYBOARD_ESCAPE, 0, false, 0x1B, KEYBOARD_NO_COMMAND, ACCESS_ESCAPE},
        {"Escape, held", KEYBOARD_ESCAPE, 0, true, 0x1B, KEYBOARD_NO_COMMAND, NONE},
        // The accelerators and the host's own combinations move no focus.
        {"Ctrl+Tab", KEYBOARD_TAB, CTRL, false, 0x09, KEYBOARD_NO_COMMAND, NONE},
        {"Ctrl+Enter", KEYBOARD_ENTER, CTRL, false, 0x0D, KEYBOARD_NO_COMMAND, NONE},
        {"Alt+left", KEYBOARD_LEFT, ALT, false, 0, KEYBOARD_NO_COMMAND, NONE},
        {"system key and an arrow", KEYBOARD_DOWN, META, false, 0, KEYBOARD_NO_COMMAND, NONE},
        {"Ctrl+Shift+Tab", KEYBOARD_TAB, CTRL | SHIFT, false, 0x09, KEYBOARD_NO_COMMAND, NONE},
        // The device's own keys, whatever else is held.
        {"Alt+Enter", KEYBOARD_ENTER, ALT, false, 0x0D, KEYBOARD_FULL_SCREEN, NONE},
        {"Ctrl+Alt+Enter", KEYBOARD_ENTER, CTRL | ALT, false, 0x0D, KEYBOARD_FULL_SCREEN, NONE},
        {"F11", KEYBOARD_F11, 0, false, 0, KEYBOARD_FULL_SCREEN, NONE},
        {"Shift+F11", KEYBOARD_F11, SHIFT, false, 0, KEYBOARD_FULL_SCREEN, NONE},
        {"F10", KEYBOARD_F10, 0, false, 0, KEYBOARD_SCALE_MODE, NONE},
        {"Alt+F10", KEYBOARD_F10, ALT, false, 0, KEYBOARD_SCALE_MODE, NONE},
        {"Alt+Space", KEYBOARD_SPACE, ALT, false, 0x20, KEYBOARD_NO_COMMAND, NONE},
        // The game's own keys, modifiers or not: Ctrl+A and Ctrl+Q reach its accelerators.
        {"A", 'A', 0, false, 'A', KEYBOARD_NO_COMMAND, NONE},
        {"Ctrl+Q", 'Q', CTRL, false, 'Q', KEYBOARD_NO_COMMAND, NONE},
        {"Z", 'Z', 0, false, 'Z', KEYBOARD_NO_COMMAND, NONE},
        {"0", '0', 0, false, '0', KEYBOARD_NO_COMMAND, NONE},
        {"9", '9', SHIFT, false, '9', KEYBOARD_NO_COMMAND, NONE},
        {"Ctrl", KEYBOARD_CONTROL, CTRL, false, 0x11, KEYBOARD_NO_COMMAND, NONE},
        {"Backspace", KEYBOARD_BACKSPACE, 0, false, 0x08, KEYBOARD_NO_COMMAND, NONE},
        // Names are upper-case letters, never what a host's lower-case keys may be.
        {"a lower-case name", 'a', 0, false, 0, KEYBOARD_NO_COMMAND, NONE},
        {"a character beside the letters", '@', 0, false, 0, KEYBOARD_NO_COMMAND, NONE},
        {"any other key", KEYBOARD_OTHER, 0, false, 0, KEYBOARD_NO_COMMAND, NONE},
        {"a name past the table's", KEYBOARD_LAST_NAMED + 1, 0, false, 0, KEYBOARD_NO_COMMAND,
         NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyboardVirtualKey(c.key), c.virtualKey) << c.what;
        EXPECT_EQ(KeyboardKeyCommand(c.key, c.held), c.command) << c.what;
        // Seeded with a real action so that a call which returns true without storing one shows
        // up: its row would compare as ACCESS_ESCAPE and fail, except where Escape is the expected
        // action.
        DeviceAccessAction action = ACCESS_ESCAPE;
        bool acts = KeyboardAccessAction(c.key, c.held, c.repeat, &action);
        // The stored action counts only when the call returned true; otherwise the row compares as
        // NONE, whatever the variable holds.
        EXPECT_EQ(acts ? static_cast<int32_t>(action) : NONE, c.action) << c.what;
    }
}
