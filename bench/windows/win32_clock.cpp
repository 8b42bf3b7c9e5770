// win32_clock.cpp: the Windows benchmarks' clocks, from the system's own process times.
#include "bench/windows/win32_clock.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace {

// An odd count gives BenchPrint a true middle value: index 3 of the seven sorted rounds.
constexpr int ROUNDS = 7;
constexpr int PRESENTS_PER_ROUND = 1000;

double FileTimeMs(const FILETIME& time) {
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    // A FILETIME counts units of 100 ns, so 10,000 of them make one millisecond.
    return static_cast<double>(value.QuadPart) / 1e4;
}

} // namespace

double BenchCpuMs() {
    FILETIME created;
    FILETIME ended;
    FILETIME kernel;
    FILETIME user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    return FileTimeMs(kernel) + FileTimeMs(user);
}

double BenchWallMs() {
    LARGE_INTEGER rate;
    LARGE_INTEGER now;
    QueryPerformanceFrequency(&rate);
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1e3 / static_cast<double>(rate.QuadPart);
}

void BenchPrint(const std::string& name, std::vector<double> values) {
    // Sorts its own copy, leaving the caller's order alone; values must not be empty, since
    // front() and back() are read.
    std::sort(values.begin(), values.end());
    std::printf("%s %.4f %.4f %.4f\n", name.c_str(), values.front(), values[values.size() / 2],
                values.back());
    std::fflush(stdout);
}

void BenchFrames(std::vector<uint8_t>* a, std::vector<uint8_t>* b, std::vector<uint8_t>* cell) {
    a->assign(240 * 320 * 2, 0);
    // The fixed seed gives every process the same noise, so separately run programs present
    // identical bytes.
    uint32_t state = 1;
    for (uint8_t& byte : *a) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    *b = *a;
    for (uint8_t& byte : *b) {
        byte = static_cast<uint8_t>(~byte);
    }
    *cell = *a;
    for (size_t y = 100; y < 120; ++y) {
        // Here i counts bytes, two per pixel in rows of 480: columns 120 to 139, starting at byte
        // 100 * 480 + 240 = 48240.
        for (size_t i = 120 * 2; i < 140 * 2; ++i) {
            (*cell)[y * 480 + i] ^= 0xFF;
        }
    }
}

void BenchPresents(const std::string& name, const std::vector<uint8_t>& a,
                   const std::vector<uint8_t>& b, void (*show)(const std::vector<uint8_t>&)) {
    std::vector<double> cpu;
    std::vector<double> wall;
    for (int round = 0; round < ROUNDS; ++round) {
        double cpuStart = BenchCpuMs();
        double wallStart = BenchWallMs();
        for (int i = 0; i < PRESENTS_PER_ROUND; ++i) {
            // Even i shows b and odd i shows a. With an even count each round ends on a, so the
            // next round's first present changes the picture again.
            show((i & 1) != 0 ? a : b);
        }
        // Process times advance in coarse steps; dividing a whole round by 1000 spreads that
        // error, so 15 ms becomes 0.015 ms per present.
        cpu.push_back((BenchCpuMs() - cpuStart) / PRESENTS_PER_ROUND);
        wall.push_back((BenchWallMs() - wallStart) / PRESENTS_PER_ROUND);
    }
    BenchPrint(name + "_cpu_ms", cpu);
    BenchPrint(name + "_wall_ms", wall);
}
