// keyboard_table.cpp: writes the keyboard's table as JSON, every named key with every set of held
// modifiers, pressed and repeated, so that the page's own mapping can be checked against it.
// Usage: keyboard_table FILE
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/keyboard/keyboard_actions.h"

namespace {

// The names of KEYBOARD_FIRST_NAMED to KEYBOARD_LAST_NAMED, in order.
const char* const NAMED[] = {"UP",    "DOWN",   "LEFT",      "RIGHT",   "TAB", "ENTER",
                             "SPACE", "ESCAPE", "BACKSPACE", "CONTROL", "F10", "F11"};
// The array takes its length from its initialisers, and the range includes both ends, hence the +
// 1. Without this check a key added to the range would make main read past the array. It compares
// counts only, so the order of the names still has to be kept by hand.
static_assert(sizeof(NAMED) / sizeof(NAMED[0]) == KEYBOARD_LAST_NAMED - KEYBOARD_FIRST_NAMED + 1,
              "every named key has its name");

// A command without a case of its own is written as "none", so a new one needs a case here to show
// in the table.
const char* CommandName(KeyboardCommand command) {
    switch (command) {
    case KEYBOARD_FULL_SCREEN:
        return "full-screen";
    case KEYBOARD_SCALE_MODE:
        return "scale-mode";
    default:
        return "none";
    }
}

// Appends 32 objects for the key: 16 sets of modifiers, each pressed and repeated. The name goes
// into the JSON unescaped, so it must hold no quotes or backslashes.
void WriteKey(std::string* out, const std::string& name, uint32_t key) {
    // Counting to 15 reaches every set only while the four KEYBOARD_HELD_ masks are the four
    // lowest bits.
    for (uint32_t held = 0; held < 16; ++held) {
        for (bool repeat : {false, true}) {
            DeviceAccessAction action = ACCESS_UP;
            bool acts = KeyboardAccessAction(key, held, repeat, &action);
            char line[256];
            // The text starts as "[", one character long, so only the first object of all goes
            // without a leading comma. A line longer than the buffer would be cut short and break
            // the JSON.
            std::snprintf(line, sizeof line,
                          "%s\n  {\"key\": \"%s\", \"shift\": %s, \"ctrl\": %s, \"alt\": %s, "
                          "\"meta\": %s, \"repeat\": %s, \"virtualKey\": %u, \"command\": \"%s\", "
                          "\"action\": %d}",
                          out->size() > 1 ? "," : "", name.c_str(),
                          (held & KEYBOARD_HELD_SHIFT) != 0 ? "true" : "false",
                          (held & KEYBOARD_HELD_CTRL) != 0 ? "true" : "false",
                          (held & KEYBOARD_HELD_ALT) != 0 ? "true" : "false",
                          (held & KEYBOARD_HELD_META) != 0 ? "true" : "false",
                          repeat ? "true" : "false", KeyboardVirtualKey(key),
                          CommandName(KeyboardKeyCommand(key, held)),
                          acts ? static_cast<int>(action) : -1);
            *out += line;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: keyboard_table FILE\n");
        return 2;
    }
    std::string out = "[";
    WriteKey(&out, "OTHER", KEYBOARD_OTHER);
    // With OTHER, the 12 named keys, 26 letters and 10 digits make 49 keys, or 49 * 32 = 1568
    // objects.
    for (uint32_t key = KEYBOARD_FIRST_NAMED; key <= KEYBOARD_LAST_NAMED; ++key) {
        WriteKey(&out, NAMED[key - KEYBOARD_FIRST_NAMED], key);
    }
    for (char c = 'A'; c <= 'Z'; ++c) {
        WriteKey(&out, std::string(1, c), static_cast<uint32_t>(c));
    }
    for (char c = '0'; c <= '9'; ++c) {
        WriteKey(&out, std::string(1, c), static_cast<uint32_t>(c));
    }
    out += "\n]\n";
    FILE* file = std::fopen(argv[1], "wb");
    // Closing is part of the check because buffered bytes may reach the disk only then, and a full
    // disk can first show there.
    if (file == nullptr || std::fwrite(out.data(), 1, out.size(), file) != out.size() ||
        std::fclose(file) != 0) {
        std::fprintf(stderr, "keyboard_table: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
