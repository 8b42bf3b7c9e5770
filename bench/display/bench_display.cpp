// bench_display.cpp: what drawing and presenting cost, measured against the sleeps of the slides.
//
// The headless device's Sleep only advances a virtual clock, so the panel slides measured here
// cost their drawing and presenting alone; the goal is that this stays a small fraction of the
// 1404 + 936 ms their sleeps take on a real display.
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "display/display.h"
#include "platform/headless.h"

namespace {

constexpr int32_t SPRITE_SIDE = 220;
constexpr int32_t PANEL_WIDTH = 230;
constexpr int32_t PANEL_HEIGHT = 234;
constexpr double SLIDE_SLEEP_MS =
    PANEL_HEIGHT * static_cast<double>(SLIDE_IN_STEP_MS + SLIDE_OUT_STEP_MS);

intptr_t BenchWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                              intptr_t lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// A checked 5-6-5 surface with the display open on a fresh headless device.
std::unique_ptr<ScreenSurface> OpenSurface() {
    HeadlessReset();
    WindowClass windowClass{};
    windowClass.procedure = BenchWindowProcedure;
    windowClass.className = "DISPLAYBENCH";
    RegisterClass(&windowClass);
    WindowHandle window =
        CreateWindowEx(0, "DISPLAYBENCH", "Display bench", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    auto surface = std::make_unique<ScreenSurface>();
    InitSurface(surface.get(), window);
    CheckSurface(surface.get());
    OpenDisplay(surface.get(), window);
    return surface;
}

// An image with about one pixel in eight transparent, as the game's buttons and pictures have.
std::vector<uint8_t> TestPixels(int32_t width, int32_t height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t p = 0; p < pixels.size() / 4; p++) {
        bool key = p % 8 == 3;
        pixels[p * 4] = 0;
        pixels[p * 4 + 1] = key ? 0xFF : static_cast<uint8_t>(p * 7);
        pixels[p * 4 + 2] = key ? 0xFF : static_cast<uint8_t>(p * 13);
        pixels[p * 4 + 3] = key ? 0xFF : static_cast<uint8_t>(p * 29);
    }
    return pixels;
}

// Time per pixel of the sprite, shown as ns_per_pixel.
void CountTimePerPixel(benchmark::State& state) {
    state.counters["ns_per_pixel"] = benchmark::Counter(
        static_cast<double>(SPRITE_SIDE) * SPRITE_SIDE,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DrawSprite(benchmark::State& state) {
    auto surface = OpenSurface();
    std::vector<uint8_t> pixels = TestPixels(SPRITE_SIDE, SPRITE_SIDE);
    for (auto _ : state) {
        DrawSprite(surface.get(), 10, 50, pixels.data(), SPRITE_SIDE, SPRITE_SIDE);
        benchmark::DoNotOptimize(surface->backBuffer);
        benchmark::ClobberMemory();
    }
    CountTimePerPixel(state);
}
BENCHMARK(BM_DrawSprite);

// The same picture converted by a loop that knows its format: what the call through the writer
// table costs is the difference.
void BM_PlainConversionLoop(benchmark::State& state) {
    auto surface = OpenSurface();
    std::vector<uint8_t> pixels = TestPixels(SPRITE_SIDE, SPRITE_SIDE);
    for (auto _ : state) {
        const uint8_t* source = pixels.data();
        for (int32_t r = 0; r < SPRITE_SIDE; r++) {
            uint8_t* destination = surface->backBuffer + (50 + SPRITE_SIDE - 1 - r) * 480 + 10 * 2;
            for (int32_t j = 0; j < SPRITE_SIDE; j++, source += 4, destination += 2) {
                if (source[1] == 0xFF && source[2] == 0xFF && source[3] == 0xFF) {
                    continue;
                }
                uint32_t value = static_cast<uint32_t>(source[1] >> 3) |
                                 static_cast<uint32_t>(source[2] >> 2) << 5 |
                                 static_cast<uint32_t>(source[3] >> 3) << 11;
                destination[0] = static_cast<uint8_t>(value);
                destination[1] = static_cast<uint8_t>(value >> 8);
            }
        }
        benchmark::DoNotOptimize(surface->backBuffer);
        benchmark::ClobberMemory();
    }
    CountTimePerPixel(state);
}
BENCHMARK(BM_PlainConversionLoop);

void BM_ShowAndHidePanel(benchmark::State& state) {
    auto surface = OpenSurface();
    std::vector<uint8_t> pixels = TestPixels(PANEL_WIDTH, PANEL_HEIGHT);
    std::chrono::duration<double, std::milli> spent{0};
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        ShowPanel(surface.get(), 5, 240, pixels.data(), PANEL_WIDTH, PANEL_HEIGHT);
        HidePanel(surface.get());
        spent += std::chrono::steady_clock::now() - start;
    }
    double iterations = static_cast<double>(state.iterations());
    state.counters["slept_ms_per_slide"] = SLIDE_SLEEP_MS;
    state.counters["share_of_sleep_pct"] = 100.0 * spent.count() / (iterations * SLIDE_SLEEP_MS);
}
BENCHMARK(BM_ShowAndHidePanel)->Unit(benchmark::kMillisecond);

void BM_Present(benchmark::State& state) {
    auto surface = OpenSurface();
    uint8_t fill = 0;
    for (auto _ : state) {
        // A changed frame each time, so the device really takes it.
        surface->backBuffer[0] = fill++;
        Present(surface.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FRAME_BYTES);
}
BENCHMARK(BM_Present)->Unit(benchmark::kMicrosecond);

void BM_FrameMemcpy(benchmark::State& state) {
    std::vector<uint8_t> from(FRAME_BYTES, 0x11);
    std::vector<uint8_t> to(FRAME_BYTES);
    for (auto _ : state) {
        from[0]++;
        std::memcpy(to.data(), from.data(), FRAME_BYTES);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FRAME_BYTES);
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
