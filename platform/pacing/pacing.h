// pacing.h: when a pause of the game ends on the real clock, and what is left of a wait, for
// both desktops (SDL and Windows).
//
// The game animates with a present and a pause per step (6 ms a row of a rising panel, 20 ms a
// frame of a block). On a desktop a present takes real time, and pausing the full length after
// it would stretch every slide by the presents' cost. Pauses therefore end on a running cadence:
// a pause that follows the last one within a step ends one step after the last one ended, so the
// present's time is taken out of it. After a gap of more than a step (the first pause of an
// animation, or presents slower than the step) the cadence starts again from now and the pause
// is whole. Kept free of any host and of the clock so it can be checked on its own.
#pragma once

#include <cstdint>

// The moment, in microseconds of a steady clock, at which a pause of stepUs asked for at nowUs
// ends, given the moment the previous pause ended.
constexpr int64_t PauseEnd(int64_t previousEndUs, int64_t nowUs, int64_t stepUs) {
    bool onCadence = nowUs >= previousEndUs && nowUs - previousEndUs <= stepUs;
    return (onCadence ? previousEndUs : nowUs) + stepUs;
}

// What is left of a wait for input of timeoutMs that began at startTicks, at nowTicks, both on
// the device's tick count. The count is the system's since it started and wraps after 49 days,
// in the middle of a wait as anywhere: the unsigned difference is the time gone all the same.
constexpr uint32_t WaitLeftMs(uint32_t startTicks, uint32_t nowTicks, uint32_t timeoutMs) {
    uint32_t elapsed = nowTicks - startTicks;
    return elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
}
