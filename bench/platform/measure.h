// measure.h: the clocks and the figure line shared by the desktop bench programs (the game's and
// the reference's), so both are measured the same way.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

inline double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

inline double WallMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// CPU time the X server has used, from /proc (nanoseconds on a processor, every thread): its
// share of a present is work done for the program that presents.
inline double ServerCpuMs(pid_t server) {
    if (server <= 0) {
        return 0;
    }
    double total = 0;
    std::error_code error;
    std::string tasks = "/proc/" + std::to_string(server) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        FILE* file = std::fopen((task.path() / "schedstat").c_str(), "r");
        if (file == nullptr) {
            continue;
        }
        unsigned long long ns = 0;
        if (std::fscanf(file, "%llu", &ns) == 1) {
            total += static_cast<double>(ns) / 1e6;
        }
        std::fclose(file);
    }
    return total;
}

// One figure over its rounds, as bench_desktop reads it: "name min median max".
inline void Print(const std::string& name, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::printf("%s %.4f %.4f %.4f\n", name.c_str(), values.front(), values[values.size() / 2],
                values.back());
    std::fflush(stdout);
}

// Per present, over rounds of presents that alternate two frames: the CPU this process used, the
// X server's, and the wall time, printed as three figures named after `name`.
template <typename Frame, typename ShowFrame>
void MeasurePresents(const std::string& name, const Frame& a, const Frame& b, pid_t server,
                     int rounds, int presentsPerRound, ShowFrame show) {
    std::vector<double> cpu;
    std::vector<double> serverCpu;
    std::vector<double> wall;
    for (int round = 0; round < rounds; ++round) {
        double cpuStart = ProcessCpuMs();
        double serverStart = ServerCpuMs(server);
        double wallStart = WallMs();
        for (int i = 0; i < presentsPerRound; ++i) {
            show((i & 1) != 0 ? a : b);
        }
        cpu.push_back((ProcessCpuMs() - cpuStart) / presentsPerRound);
        serverCpu.push_back((ServerCpuMs(server) - serverStart) / presentsPerRound);
        wall.push_back((WallMs() - wallStart) / presentsPerRound);
    }
    Print(name + "_cpu_ms", cpu);
    Print(name + "_server_cpu_ms", serverCpu);
    Print(name + "_wall_ms", wall);
}
