// bench_rules.cpp: ns per call of the group searches on their slowest boards, of a placement that
// removes four crossing lines, and of level generation with drawings that draw nothing.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include <benchmark/benchmark.h>

#include "platform/headless.h"
#include "platform/platform.h"
#include "rules/cell_drawing.h"
#include "rules/rules.h"

void DrawBlock(int32_t, int32_t) {
    benchmark::ClobberMemory();
}
void DrawCell(int32_t, int32_t) {
    benchmark::ClobberMemory();
}
void AnimateRemoval(int32_t, int32_t) {
    benchmark::ClobberMemory();
}

namespace {

using Picture = std::array<std::string_view, BOARD_SIZE>;
using Snapshot = std::array<int32_t, BOARD_SIZE * BOARD_SIZE>;

Snapshot FromPicture(const Picture& picture) {
    Snapshot cells{};
    for (int32_t row = 0; row < BOARD_SIZE; ++row) {
        for (int32_t col = 0; col < BOARD_SIZE; ++col) {
            const char mark = picture[row][col];
            cells[col * BOARD_SIZE + row] = mark == '#' ? CELL_BLOCK : CELL_EMPTY;
        }
    }
    return cells;
}

void Load(const Snapshot& cells) {
    std::copy(cells.begin(), cells.end(), std::begin(board));
}

// Columns joined alternately at the foot and the head: every second column is entered from
// below, so the flood climbs it one cell per pass. Its runs of twelve make it no board that
// play can reach; it bounds the cost from above.
const Snapshot SERPENTINE_COLUMNS = FromPicture({
    "#.###.###.#.",
    "#.#.#.#.#.#.",
    "#.#.#.#.#.#.",
    "#.#.#.#.#.#.",
    "#.#.#.#.#.#.",
    "#.#.#.#.#.#.",
    "#.#.#.#.#.#.",
    "#.#.#.#.#.#.",
    "#.#.#.#.#.#.",
    "#.#.#.#.#.#.",
    "#.#.#.#.#.#.",
    "###.###.###.",
});

// The same winding laid along the rows: every second row is walked leftwards, again one cell
// per pass.
const Snapshot SERPENTINE_ROWS = FromPicture({
    "############",
    "...........#",
    "############",
    "#...........",
    "############",
    "...........#",
    "############",
    "#...........",
    "############",
    "...........#",
    "############",
    "............",
});

// Single blocks on one colour of a checkerboard, leaving out columns 0, 5 and 10 so that no
// diagonal holds five: 54 groups of one on a board that play can reach.
Snapshot Fragmented() {
    Snapshot cells{};
    for (int32_t col = 0; col < BOARD_SIZE; ++col) {
        for (int32_t row = 0; row < BOARD_SIZE; ++row) {
            const bool block = (col + row) % 2 == 0 && col % 5 != 0;
            cells[col * BOARD_SIZE + row] = block ? CELL_BLOCK : CELL_EMPTY;
        }
    }
    return cells;
}
const Snapshot FRAGMENTED = Fragmented();

// A block at (5, 5) completes a line in every direction.
const Snapshot CROSSING = FromPicture({
    "............",
    "............",
    "............",
    "...#.#.#....",
    "....###.....",
    "...##.##....",
    "....###.....",
    "...#.#.#....",
    "............",
    "............",
    "............",
    "............",
});

// Play never sees a run of five; a board said to be reachable must not hold one.
bool HoldsNoLine(const Snapshot& cells) {
    Load(cells);
    for (int32_t col = 0; col < BOARD_SIZE; ++col) {
        for (int32_t row = 0; row < BOARD_SIZE; ++row) {
            if (CellIs(col, row, CELL_BLOCK) && FindLine(col, row) > LINE_LENGTH) {
                return false;
            }
        }
    }
    return true;
}

void BM_LargestGroup(benchmark::State& state, const Snapshot* cells) {
    Load(*cells);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LargestGroup());
        benchmark::ClobberMemory();
    }
}

void BM_AllConnected(benchmark::State& state, const Snapshot* cells) {
    Load(*cells);
    for (auto _ : state) {
        benchmark::DoNotOptimize(AllConnected());
        benchmark::ClobberMemory();
    }
}

// The board has to be laid again before every placement; that copy of 576 bytes is measured
// on its own below so that it can be taken off.
void BM_PlaceAndResolveFourLines(benchmark::State& state) {
    animateRemoval = 1;
    for (auto _ : state) {
        Load(CROSSING);
        benchmark::DoNotOptimize(PlaceAndResolve(CELL_BLOCK, 5, 5));
        benchmark::ClobberMemory();
    }
}

void BM_BoardCopyAlone(benchmark::State& state) {
    for (auto _ : state) {
        Load(CROSSING);
        benchmark::ClobberMemory();
    }
}

void BM_GenerateLevel(benchmark::State& state) {
    const auto level = static_cast<int32_t>(state.range(0));
    SeedRandom(1);
    for (auto _ : state) {
        GenerateLevel(level);
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(BM_LargestGroup, serpentine_columns, &SERPENTINE_COLUMNS);
BENCHMARK_CAPTURE(BM_LargestGroup, serpentine_rows, &SERPENTINE_ROWS);
BENCHMARK_CAPTURE(BM_LargestGroup, fragmented_legal, &FRAGMENTED);
BENCHMARK_CAPTURE(BM_AllConnected, serpentine_columns, &SERPENTINE_COLUMNS);
BENCHMARK_CAPTURE(BM_AllConnected, serpentine_rows, &SERPENTINE_ROWS);
BENCHMARK_CAPTURE(BM_AllConnected, fragmented_legal, &FRAGMENTED);
BENCHMARK(BM_PlaceAndResolveFourLines);
BENCHMARK(BM_BoardCopyAlone);
BENCHMARK(BM_GenerateLevel)->Arg(1)->Arg(10)->Arg(50);

} // namespace

int main(int argc, char** argv) {
    HeadlessReset();
    if (!HoldsNoLine(FRAGMENTED)) {
        std::fprintf(stderr, "bench_rules: the fragmented board holds a line\n");
        return EXIT_FAILURE;
    }
    for (const Snapshot* serpentine : {&SERPENTINE_COLUMNS, &SERPENTINE_ROWS}) {
        Load(*serpentine);
        if (AllConnected() != 1 || LargestGroup() != 77) {
            std::fprintf(stderr, "bench_rules: a serpentine is not one group of 77\n");
            return EXIT_FAILURE;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return EXIT_FAILURE;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
