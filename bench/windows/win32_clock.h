// win32_clock.h: the clocks and figure lines of the Windows present benchmarks, shared by the
// game's program and the minimal Win32 reference so both are measured the same way. Plain types
// only: the game's side reads it beside the game's platform layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The CPU time this process has used (user and system, every thread), and a steady wall clock.
double BenchCpuMs();
double BenchWallMs();

// One figure over its rounds: "name min median max".
void BenchPrint(const std::string& name, std::vector<double> values);

// Noise frames for the presents: `a` and its inverse differ in every pixel; `cell` differs from
// `a` in one 20 x 20 board cell.
void BenchFrames(std::vector<uint8_t>* a, std::vector<uint8_t>* b, std::vector<uint8_t>* cell);

// Per present, over rounds of presents that alternate two frames: CPU and wall time, printed as
// name_cpu_ms and name_wall_ms.
void BenchPresents(const std::string& name, const std::vector<uint8_t>& a,
                   const std::vector<uint8_t>& b, void (*show)(const std::vector<uint8_t>&));
