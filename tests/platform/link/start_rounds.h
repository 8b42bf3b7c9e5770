// start_rounds.h: rounds of starts of the single-copy probe, run as real processes at once, for
// the start tests and the stress program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How one start of a round ended.
struct StartOutcome {
    bool running;     // it found no copy and opened its window
    bool handedOver;  // it found the running copy and asked it to come forward
    int32_t exitCode; // -1 when it did not end by itself in time
    int32_t resumes;  // as the running copy: the requests to come forward it received
};

struct StartRound {
    std::string probe;                 // the probe program
    std::string directory;             // the link's private directory
    std::vector<std::string> displays; // one start on each, all released at the same moment
    int32_t openDelayMs;               // how long each takes to open its window
    int32_t staggerMs;                 // the i-th start waits i times this long first
};

// Runs one round: releases every start at once, waits until each has either handed over and
// ended or opened its window, and then stops the running ones.
std::vector<StartOutcome> RunStartRound(const StartRound& round);

// True when, on each display, exactly one start opened a window and was asked to come forward
// by every other start on that display, and every start ended with code 0. `why` says what
// went wrong otherwise.
bool OneWindowPerDisplay(const StartRound& round, const std::vector<StartOutcome>& outcomes,
                         std::string* why);
