// journal_games.h: seeded games played on the headless device by injected input, recorded as
// journals: the fixtures of tests/journals, and the long game of the benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct JournalGame {
    std::string name; // the fixture's file name without ".journal"
    std::vector<uint8_t> bytes;
    uint32_t taps; // pen taps the player made (a down and its up)
};

// Each fixture game, played and recorded afresh; the same bytes on every run. Empty, after one
// line on stderr, when a game could not be played as planned.
std::vector<JournalGame> PlayJournalGames();

// One recording of game after game (won, lost, dealt again) until the player has tapped `taps`
// times, then the exit; or, when the player does not exit, the journal as it stands after the
// last tap, without its end, as a page keeps a game that runs.
JournalGame PlayLongGame(uint32_t taps, bool exits = true);

// The headless device and every record of the game as at a start, the clock (whose reading the
// program seeds its generator with) at `clockStart`. A recording or replay is started after it,
// as the reset ends any; then WinMain runs the program.
void ResetProgram(uint32_t clockStart);
// Frees the screen surface of a program that ended without its close (the player left it, or a
// replay stopped), as the end of its process would.
void ReleaseProgram();
