// bench_journal.cpp: what a journal costs: the bytes of a 1,000-tap game, the time to replay it
// at full speed on the headless device (goal: under 1 s), and one frame check's hash.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/journal.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "tools/journalgen/journal_games.h"

namespace {

constexpr uint32_t TAPS = 1000;
constexpr int REPLAYS = 5;
constexpr int HASHES = 2000;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Storing each hash in a volatile keeps the compiler from dropping the calls.
volatile uint32_t sink;

} // namespace

int main() {
    Clock::time_point start = Clock::now();
    const JournalGame game = PlayLongGame(TAPS);
    const double playSeconds = SecondsSince(start);
    Journal journal;
    std::string line;
    // JournalRead runs only when the game was long enough, so after a short one `line` is still
    // empty. The records it fills in are the divisor of the time per message below.
    if (game.taps < TAPS || !JournalRead(game.bytes.data(), game.bytes.size(), &journal, &line)) {
        std::fprintf(stderr, "bench_journal: the long game was not recorded (%u taps) %s\n",
                     game.taps, line.c_str());
        return 1;
    }

    double best = 1e9;
    for (int round = 0; round < REPLAYS; ++round) {
        // Each round starts from a reset program, and the clock starts only once the replay is set
        // up, so neither step is counted.
        ResetProgram(0);
        JournalReplayOptions options;
        options.fast = true;
        JournalStartReplay(game.bytes.data(), game.bytes.size(), options, &line);
        start = Clock::now();
        WinMain(&PROGRAM_MODULE, nullptr, "", SW_SHOW);
        best = std::min(best, SecondsSince(start));
        JournalEndReplay();
        ReleaseProgram();
        // A replay that did not pass ends the bench before any figure is printed.
        if (JournalReplayResult() != JOURNAL_PASSED) {
            std::fprintf(stderr, "bench_journal: %s\n", JournalReplayLine().c_str());
            return 1;
        }
    }

    std::vector<uint8_t> frame(240 * 320 * 2, 0x5A);
    start = Clock::now();
    for (int i = 0; i < HASHES; ++i) {
        // Flips one bit at a new place each round, so successive calls hash different frames. The
        // 2000 rounds stay within the 153,600 bytes.
        frame[static_cast<size_t>(i) % frame.size()] ^= 1;
        sink = JournalFrameHash(frame.data());
    }
    const double hashSeconds = SecondsSince(start) / HASHES;

    std::printf("journal of %u taps: %zu bytes, %.1f bytes a tap, %zu records (played and "
                "recorded in %.2f s)\n",
                game.taps, game.bytes.size(), static_cast<double>(game.bytes.size()) / game.taps,
                journal.records.size(), playSeconds);
    // The time per message divides by all records of the journal: 0.5 s over 5000 records would be
    // 100 us.
    std::printf("replay at full speed: %.3f s, best of %d (goal under 1 s), %.1f us a message\n",
                best, REPLAYS, best * 1e6 / static_cast<double>(journal.records.size()));
    std::printf("frame hash: %.1f us\n", hashSeconds * 1e6);
    return 0;
}
