// start_stress.cpp: `make stress`: many rounds of simultaneous starts of the single-copy probe,
// counting the rounds that ended with exactly one window. Not part of the tests: it runs for a
// minute or two.
//
// start_stress [ROUNDS [STARTS]] (1000 rounds of 4 starts unless told).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/platform/link/start_rounds.h"

int main(int argc, char** argv) {
    int32_t rounds = argc > 1 ? std::atoi(argv[1]) : 1000;
    int32_t starts = argc > 2 ? std::atoi(argv[2]) : 4;
    char pattern[] = "/tmp/tovrin-stress-XXXXXX";
    if (rounds <= 0 || starts <= 0 || mkdtemp(pattern) == nullptr) {
        std::fprintf(stderr, "usage: %s [ROUNDS [STARTS]]\n", argv[0]);
        return 2;
    }
    // Every start on the same display, each taking as long to open its window as a real one.
    StartRound round{START_PROBE, pattern, std::vector<std::string>(starts, ":0"), 30, 0};
    int32_t good = 0;
    auto begin = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < rounds; ++i) {
        std::string why;
        if (OneWindowPerDisplay(round, RunStartRound(round), &why)) {
            good++;
        } else {
            std::printf("round %d: %s\n", i + 1, why.c_str());
        }
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("%d of %d rounds ended with exactly one window (%d starts each, %.1f s)\n", good,
                rounds, starts, seconds);
    std::filesystem::remove_all(pattern);
    return good == rounds ? 0 : 1;
}
