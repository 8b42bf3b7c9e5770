// bench_access.cpp: what describing the pen's targets costs after each message (as the window
// procedure does it), unchanged and changed, next to one present of the game's surface and a
// plain copy of a frame.
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "display/display.h"
#include "interface/game_flow.h"
#include "interface/targets.h"
#include "platform/access.h"
#include "platform/headless.h"
#include "shell/app_state.h"
#include "shell/shell.h"

namespace {

constexpr int ROUNDS = 20000;

using Clock = std::chrono::steady_clock;

double NanosecondsPer(Clock::time_point start, int rounds) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / rounds;
}

volatile int32_t sink;

} // namespace

int main() {
    HeadlessReset();
    appState = AppState{};
    if (!StartInstance(&PROGRAM_MODULE, SW_SHOW)) {
        std::fprintf(stderr, "bench_access: the program did not start\n");
        return 1;
    }
    // A game in play: 144 cells and 5 buttons to describe.
    HeadlessTap(55, 257);
    HeadlessPump();

    Clock::time_point start = Clock::now();
    for (int i = 0; i < ROUNDS; ++i) {
        PublishGameTargets();
    }
    const double unchanged = NanosecondsPer(start, ROUNDS);

    // A message after which the score differs every time: described anew and copied.
    const int32_t score = gameState.shownScore;
    start = Clock::now();
    for (int i = 0; i < ROUNDS; ++i) {
        gameState.shownScore = score + (i & 1);
        PublishGameTargets();
    }
    const double changed = NanosecondsPer(start, ROUNDS);
    gameState.shownScore = score;
    static DeviceTargets first{};

    start = Clock::now();
    for (int i = 0; i < ROUNDS; ++i) {
        DescribeTargets(&first);
        sink = first.count;
    }
    const double describe = NanosecondsPer(start, ROUNDS);

    start = Clock::now();
    for (int i = 0; i < ROUNDS / 10; ++i) {
        Present(appState.surface);
    }
    const double present = NanosecondsPer(start, ROUNDS / 10);

    std::printf("describe the targets            %8.0f ns\n", describe);
    std::printf("describe and publish, unchanged %8.0f ns  %5.2f %% of a present\n", unchanged,
                100.0 * unchanged / present);
    std::printf("describe and publish, changed   %8.0f ns  %5.2f %% of a present\n", changed,
                100.0 * changed / present);
    std::printf("one present (headless)          %8.0f ns\n", present);
    return 0;
}
