// played_game.h: the short seeded game the real-device journal tests play by real input, as the
// headless device plays it (what to click or press, and the frame each step leaves), and the
// headless device's replay of a journal such a test recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/journal.h"
#include "tests/interface/game_driver.h"

struct PlayedStep {
    bool click;      // a click in the middle of `rect`; else the key `key`
    Rect rect;       // device pixels
    const char* key; // as X names it ("Tab")
    bool settles;    // `frame` is what the window shows once the step is taken
    Frame frame;
};

// Level 1 of the seed dealt by Start/Stop; five blocks placed where they make no line and win
// nothing; the rules opened and closed; Start/Stop's question answered No (with `keys` by Tab
// and Escape, the keyboard's focus and its "No", else by a click); three more blocks. Fails the
// running test when the seed's level has no room for it.
std::vector<PlayedStep> PlanGame(uint32_t seed, bool keys);

// The journal played on the headless device, fast; the last frame it showed in *last.
JournalResult ReplayHeadless(const std::vector<uint8_t>& bytes, Frame* last, std::string* line);

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// How many of the journal's messages are `message` (with wParam `wParam` unless it is -1).
int32_t CountMessages(const Journal& journal, uint32_t message, int64_t wParam = -1);
