// windows_presents.cpp: what a present of the Windows device costs in its real window under
// Wine: whole new frames, and frames that differ in one board cell. Run by bench_windows beside
// reference_win32; one line per figure, "name min median max" over its rounds. The device owns
// main(); this program is its WinMain.
#include <cstring>
#include <memory>
#include <vector>

#include "bench/windows/win32_clock.h"
#include "display/display.h"
#include "platform/platform.h"

namespace {

const ModuleRecord EMPTY_MODULE{nullptr, 0};

void Show(const std::vector<uint8_t>& frame) {
    void* memory = GXBeginDraw();
    std::memcpy(memory, frame.data(), frame.size());
    GXEndDraw();
}

} // namespace

const ModuleRecord PROGRAM_MODULE{nullptr, 0};

int32_t WinMain(InstanceHandle, InstanceHandle, const char*, int32_t) {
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
        return 1;
    }
    OpenDisplay(surface.get(), window);
    std::vector<uint8_t> a;
    std::vector<uint8_t> b;
    std::vector<uint8_t> cell;
    BenchFrames(&a, &b, &cell);
    for (int i = 0; i < 30; ++i) { // warm up: the window's pixels and X's buffers settle
        Show((i & 1) != 0 ? a : b);
    }
    BenchPresents("full", a, b, Show);
    BenchPresents("cell", a, cell, Show);
    CloseDisplay(surface.get());
    return 0;
}
