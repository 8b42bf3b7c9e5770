// desktop_presents.cpp: what a present of the desktop device costs in a real window under a
// private Xvfb, and how long the game's own panel slides take against their sleeps. Run by
// bench_desktop, which prints the figures beside the reference program's; it prints one line
// per figure: "name min median max" over its rounds.
//
// The desktop device owns main(); this program is its WinMain. It runs on the X server that
// $DISPLAY names, whose process id $BENCH_SERVER_PID gives; $BENCH_SCALE is the window's scale.
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/platform/measure.h"
#include "display/display.h"
#include "platform/picture/picture_scale.h"
#include "platform/platform.h"

namespace {

constexpr size_t FRAME = 153600;
constexpr int ROUNDS = 7;
constexpr int PRESENTS_PER_ROUND = 60;
constexpr int SLIDE_ROUNDS = 5;

std::vector<uint8_t> Noise(uint32_t seed) {
    std::vector<uint8_t> frame(FRAME);
    uint32_t state = seed;
    for (uint8_t& byte : frame) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return frame;
}

void Show(const std::vector<uint8_t>& frame) {
    void* memory = GXBeginDraw();
    std::memcpy(memory, frame.data(), FRAME);
    GXEndDraw();
}

// The scaler's colour conversion two ways, on a whole frame at the window's scale: the two byte
// tables the device uses (2 KB), and one table of every 5-6-5 value (256 KB).
void MeasureTables(const std::vector<uint8_t>& frame, int32_t scale) {
    ColourTables tables{};
    BuildColourTables(&tables, 16, 8, 0);
    std::vector<uint32_t> whole(65536);
    for (uint32_t pixel = 0; pixel < 65536; ++pixel) {
        whole[pixel] = Widen565(static_cast<uint16_t>(pixel), 16, 8, 0);
    }
    int32_t width = DEVICE_WIDTH * scale;
    std::vector<uint32_t> window(static_cast<size_t>(width) * DEVICE_HEIGHT * scale);
    WindowPixels target{reinterpret_cast<uint8_t*>(window.data()), width * 4, width,
                        DEVICE_HEIGHT * scale};
    PictureRect picture{0, 0, width, DEVICE_HEIGHT * scale};
    std::vector<double> two;
    std::vector<double> one;
    for (int round = 0; round < ROUNDS; ++round) {
        double start = ProcessCpuMs();
        for (int i = 0; i < 20; ++i) {
            ScaleBand(tables, frame.data(), WHOLE_DEVICE, picture, target);
        }
        two.push_back((ProcessCpuMs() - start) / 20);
        start = ProcessCpuMs();
        for (int i = 0; i < 20; ++i) {
            for (int32_t y = 0; y < DEVICE_HEIGHT; ++y) {
                const uint16_t* source =
                    reinterpret_cast<const uint16_t*>(frame.data()) + y * DEVICE_WIDTH;
                uint32_t* out = window.data() + static_cast<size_t>(y) * scale * width;
                for (int32_t x = 0; x < DEVICE_WIDTH; ++x) {
                    uint32_t pixel = whole[source[x]];
                    for (int32_t k = 0; k < scale; ++k) {
                        out[x * scale + k] = pixel;
                    }
                }
                for (int32_t k = 1; k < scale; ++k) {
                    std::memcpy(out + static_cast<size_t>(k) * width, out,
                                static_cast<size_t>(width) * 4);
                }
            }
        }
        one.push_back((ProcessCpuMs() - start) / 20);
    }
    Print("scale_two_tables_ms", two);
    Print("scale_whole_table_ms", one);
}

// The sharp scaler filling a 1280 x 1024 screen (768 x 1024, scale 3.2): a whole frame and one
// 20 x 20 cell.
void MeasureFill(const std::vector<uint8_t>& frame) {
    ColourTables tables{};
    BuildColourTables(&tables, 16, 8, 0);
    PictureRect picture = FillRect(1280, 1024);
    std::vector<uint32_t> window(static_cast<size_t>(picture.width) * picture.height);
    WindowPixels target{reinterpret_cast<uint8_t*>(window.data()), picture.width * 4, picture.width,
                        picture.height};
    picture.x = 0;
    const DeviceRect cell{120, 100, 140, 120};
    std::vector<double> whole;
    std::vector<double> one;
    for (int round = 0; round < ROUNDS; ++round) {
        double start = ProcessCpuMs();
        for (int i = 0; i < 20; ++i) {
            ScaleBand(tables, frame.data(), WHOLE_DEVICE, picture, target);
        }
        whole.push_back((ProcessCpuMs() - start) / 20);
        start = ProcessCpuMs();
        for (int i = 0; i < 200; ++i) {
            ScaleBand(tables, frame.data(), cell, picture, target);
        }
        one.push_back((ProcessCpuMs() - start) / 200);
    }
    Print("scale_fill_ms", whole);
    Print("scale_fill_cell_ms", one);
}

const ModuleRecord EMPTY_MODULE{nullptr, 0};

} // namespace

const ModuleRecord PROGRAM_MODULE{nullptr, 0};

int32_t WinMain(InstanceHandle, InstanceHandle, const char*, int32_t) {
    const char* serverText = std::getenv("BENCH_SERVER_PID");
    pid_t server = serverText != nullptr ? static_cast<pid_t>(std::atoi(serverText)) : -1;

    WindowClass windowClass{};
    windowClass.procedure = DefWindowProc;
    windowClass.instance = &EMPTY_MODULE;
    windowClass.className = "TOVRINBENCH";
    RegisterClass(&windowClass);
    WindowHandle window =
        CreateWindowEx(0, "TOVRINBENCH", "Tovrin Bench", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, &EMPTY_MODULE, nullptr);
    auto surface = std::make_unique<ScreenSurface>();
    InitSurface(surface.get(), window);
    if (window == nullptr || CheckSurface(surface.get()) != 0) {
        std::printf("error no window under Xvfb\n");
        return 1;
    }
    OpenDisplay(surface.get(), window);

    // Every pixel differs between the two full frames; the cell frames differ in one 20 x 20
    // board cell.
    std::vector<uint8_t> a = Noise(1);
    std::vector<uint8_t> b = a;
    for (uint8_t& byte : b) {
        byte = static_cast<uint8_t>(~byte);
    }
    std::vector<uint8_t> cell = a;
    for (int32_t y = 100; y < 120; ++y) {
        for (int32_t i = 120 * 2; i < 140 * 2; ++i) {
            cell[static_cast<size_t>(y) * 480 + static_cast<size_t>(i)] ^= 0xFF;
        }
    }
    for (int i = 0; i < 30; ++i) { // warm up: the window's pixels and X's buffers settle
        Show((i & 1) != 0 ? a : b);
    }
    const char* scaleText = std::getenv("BENCH_SCALE");
    MeasureTables(a, scaleText != nullptr ? std::atoi(scaleText) : 3);
    MeasureFill(a);
    MeasurePresents("full", a, b, server, ROUNDS, PRESENTS_PER_ROUND, Show);
    MeasurePresents("cell", a, cell, server, ROUNDS, PRESENTS_PER_ROUND, Show);

    // The game's tallest panel, slid in and out by the game's own operations.
    constexpr int32_t PANEL_WIDTH = 230;
    constexpr int32_t PANEL_HEIGHT = 234;
    std::vector<uint8_t> panel(static_cast<size_t>(PANEL_WIDTH) * PANEL_HEIGHT * 4);
    uint32_t state = 5;
    for (uint8_t& byte : panel) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    std::memcpy(surface->backBuffer, a.data(), FRAME);
    Present(surface.get());
    std::vector<double> in;
    std::vector<double> out;
    for (int round = 0; round < SLIDE_ROUNDS; ++round) {
        double start = WallMs();
        ShowPanel(surface.get(), 5, 240, panel.data(), PANEL_WIDTH, PANEL_HEIGHT);
        in.push_back((WallMs() - start) / (PANEL_HEIGHT * SLIDE_IN_STEP_MS));
        start = WallMs();
        HidePanel(surface.get());
        out.push_back((WallMs() - start) / (PANEL_HEIGHT * SLIDE_OUT_STEP_MS));
        Sleep(50);
    }
    Print("slide_in_ratio", in);
    Print("slide_out_ratio", out);
    CloseDisplay(surface.get());
    return 0;
}
