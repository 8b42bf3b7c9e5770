// bench_desktop.cpp: what the desktop device costs under a private Xvfb: one present next to a
// plain frame copy, presents per second back to back, and the processor an idle window uses.
//
// The desktop device owns main(); this program is its WinMain, and it starts its X server
// before the first window is asked for.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "tests/platform/desktop/x_test_client.h"

namespace {

constexpr size_t FRAME = 153600;
constexpr int COPY_ROUNDS = 4000;
constexpr int PRESENT_ROUNDS = 600;
constexpr uint32_t IDLE_MS = 5000;

using Clock = std::chrono::steady_clock;

double MicrosecondsPer(Clock::time_point start, int rounds) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds;
}

volatile uint8_t sink; // keeps the copies from being optimised away

std::vector<uint8_t> Frame(uint8_t seed) {
    std::vector<uint8_t> frame(FRAME);
    for (size_t i = 0; i < FRAME; ++i) {
        frame[i] = static_cast<uint8_t>(i * 7 + seed);
    }
    return frame;
}

double PlainCopy(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::vector<uint8_t> target(FRAME);
    Clock::time_point start = Clock::now();
    for (int i = 0; i < COPY_ROUNDS; ++i) {
        std::memcpy(target.data(), (i & 1) != 0 ? a.data() : b.data(), FRAME);
        sink = target[static_cast<size_t>(i) % FRAME];
    }
    return MicrosecondsPer(start, COPY_ROUNDS);
}

// Presents as the game's surface does: begin, one whole copy, end. Alternating two frames makes
// every present reach the window.
double Presents(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int rounds) {
    Clock::time_point start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        void* memory = GXBeginDraw();
        std::memcpy(memory, (i & 1) != 0 ? a.data() : b.data(), FRAME);
        GXEndDraw();
    }
    return MicrosecondsPer(start, rounds);
}

const std::vector<uint8_t>* idleFrame = nullptr;

// The game's paint: present the unchanged back buffer every time.
intptr_t BenchProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == WM_PAINT && idleFrame != nullptr) {
        void* memory = GXBeginDraw();
        std::memcpy(memory, idleFrame->data(), FRAME);
        GXEndDraw();
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

const ModuleRecord EMPTY_MODULE{nullptr, 0};

// The X server outlives WinMain: the device closes its window after WinMain returns.
XTestDisplay x;
void StopServer() {
    XTestStop(&x);
}

} // namespace

const ModuleRecord PROGRAM_MODULE{nullptr, 0};

int32_t WinMain(InstanceHandle, InstanceHandle, const char*, int32_t) {
    if (!XTestStart(&x, 1280, 1024)) {
        std::printf("desktop device: no Xvfb (%s); nothing measured\n", x.error.c_str());
        return 1;
    }
    std::atexit(StopServer);
    setenv("DISPLAY", x.name.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");

    WindowClass windowClass{};
    windowClass.procedure = BenchProcedure;
    windowClass.instance = &EMPTY_MODULE;
    windowClass.className = "TOVRINBENCH";
    RegisterClass(&windowClass);
    WindowHandle window =
        CreateWindowEx(0, "TOVRINBENCH", "Tovrin Bench", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, &EMPTY_MODULE, nullptr);
    if (window == nullptr || GXOpenDisplay(window, GX_FULLSCREEN) == 0) {
        std::printf("desktop device: no window under Xvfb; nothing measured\n");
        return 1;
    }
    XTestWaitForWindow(&x, "Tovrin Bench", 10000);

    std::vector<uint8_t> a = Frame(1);
    std::vector<uint8_t> b = Frame(2);
    Presents(a, b, 30); // warm up: textures and X buffers settle
    double copy = PlainCopy(a, b);
    double present = Presents(a, b, PRESENT_ROUNDS);
    std::printf("desktop present: %.1f us, plain 153600-byte copy %.2f us, ratio %.0f\n", present,
                copy, present / copy);
    std::printf("desktop presents back to back: %.0f per second (window 720 x 960 under Xvfb)\n",
                1e6 / present);

    // A panel slide: one present and a 6 ms sleep per row, 234 rows.
    constexpr int SLIDE_ROWS = 234;
    constexpr uint32_t ROW_SLEEP_MS = 6;
    Clock::time_point slideStart = Clock::now();
    for (int row = 0; row < SLIDE_ROWS; ++row) {
        void* memory = GXBeginDraw();
        std::memcpy(memory, (row & 1) != 0 ? a.data() : b.data(), FRAME);
        GXEndDraw();
        Sleep(ROW_SLEEP_MS);
    }
    double slide = std::chrono::duration<double, std::milli>(Clock::now() - slideStart).count();
    std::printf("slide of %d rows: %.0f ms against %u ms of sleeps\n", SLIDE_ROWS, slide,
                SLIDE_ROWS * ROW_SLEEP_MS);

    // An idle loop waits for input without a bound; a helper process ends the wait with the
    // signal that closes the window (the terminal's Ctrl+C) once the time is up.
    idleFrame = &a;
    Message message{};
    double before = ProcessorSeconds();
    Clock::time_point start = Clock::now();
    uint32_t startTick = GetTickCount();
    pid_t self = getpid();
    pid_t waker = fork();
    if (waker == 0) {
        usleep(IDLE_MS * 1000);
        kill(self, SIGINT);
        _exit(0);
    }
    while (GetTickCount() - startTick < IDLE_MS && GetMessage(&message, nullptr, 0, 0) != 0) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    if (waker > 0) {
        waitpid(waker, nullptr, 0);
    }
    double wall = std::chrono::duration<double>(Clock::now() - start).count();
    double used = ProcessorSeconds() - before;
    std::printf("idle desktop window: %.2f%% of one core over %.1f s\n", 100.0 * used / wall, wall);
    GXCloseDisplay();
    return 0;
}
