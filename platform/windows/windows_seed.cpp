// windows_seed.cpp: the --seed start option: the games of a known seed, for tests that compare
// the window with the headless device, as the browser's ?seed= does. Kept apart from the device,
// which may not see the game's platform layer.
#include "platform/platform.h"
#include "platform/windows/windows_device.h"

namespace {

bool seedGiven = false;
uint32_t seedValue = 0;

} // namespace

void WindowsSetSeed(uint32_t seed) {
    seedGiven = true;
    seedValue = seed;
}

void WindowsApplySeed() {
    // Called at the first wait for input: the start has seeded the generator from the clock and
    // drawn nothing from it yet, so seeding it again deals the games of the given seed.
    if (seedGiven) {
        seedGiven = false;
        SeedRandom(seedValue);
    }
}
