// access_words.h: what a screen reader says about the game, built once from the access layer's
// description so that the page, the Linux desktop and Windows say the same words.
//
// The buttons' and answers' names and the panels' texts are the game's own (the description
// carries them); the rest (a cell's place and state, the counters, what a tap changed) is said
// here. Kept free of any host so every reader uses the same sentences.
#pragma once

#include <string>

#include "platform/device.h"

// A target's name: "Row 3, column 5, empty" for a cell (rows and columns counted from 1), a
// button's or an answer's own words ("Start/Stop", "Yes").
std::string TargetWords(const DeviceTarget& target);

// A cell's state alone: "empty", "block", "obstacle" or "removed".
const char* CellStateWords(DeviceTargetWhat what);

// A panel's short name, for the title of the dialog it is: "Rules", "About", "Game over",
// "Level won", "Exit", "Stop"; empty for no panel.
const char* PanelNameWords(DevicePanel panel);

// The board's name, for the table of cells it is: "Board".
const char* BoardNameWords();

// What pressing a button, an answer or a cell does, as a reader offers it: "Press".
const char* PressWords();

// A panel's text as speech: its lines joined by spaces, one sentence of speech per line.
std::string PanelWords(const char* panelText);

// What the counters show, readable at any time: "Level 3. Score 120." while they show a game
// (also after it was lost or stopped), "No game." while they are blank.
std::string StatusWords(const DeviceTargets& targets);

// What the change from one description to the next says to a player who cannot see it, or empty
// when nothing worth saying changed: a panel that opened ("Five in a row: the game is lost."
// before the lost panel's text, "Level 2 won. Score 40." before the won-level panel's), a level
// that begins, a game that stopped, a block placed ("Block placed at row 3, column 5. Score 12.").
// A panel's text is said here once; a reader that shows the panel as a dialog names it with
// PanelNameWords and does not describe it again.
std::string NewsWords(const DeviceTargets& before, const DeviceTargets& after);

// Appends a number's base-10 digits (and its sign) to `text`, for the words above and for a
// reader that writes numbers of its own.
void AppendDecimal(int32_t value, std::string* text);
