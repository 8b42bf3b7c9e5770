// bench_interface.cpp: how long the game's paced drawings take in a real window under a private
// Xvfb, against the sleeps that pace them: a 234-row panel sliding in and out, a level built up
// cell by cell, and one appear animation.
//
// The desktop device owns main(); this program is its WinMain. It sets up the window, the surface
// and the first screen itself, the way the start does, and then calls the drawings directly.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "display/display.h"
#include "images/images.h"
#include "interface/board_view.h"
#include "interface/compose.h"
#include "rules/rules.h"
#include "shell/app_state.h"
#include "tests/platform/desktop/x_test_client.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ROUNDS = 5;
constexpr uint16_t RULES_PANEL = 156; // 230 x 234
constexpr double SLIDE_IN_BUDGET_MS = 234 * 6.0;
constexpr double SLIDE_OUT_BUDGET_MS = 234 * 4.0;
constexpr double APPEAR_BUDGET_MS = 15 * 20.0;
constexpr double REFRESH_MS = 1000.0 / 60.0;

double Milliseconds(const std::function<void()>& work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Report(const char* what, const std::vector<double>& ms, double budget, const char* against) {
    const auto [low, high] = std::minmax_element(ms.begin(), ms.end());
    std::printf("%-28s %8.1f ms (%.1f..%.1f) against %.0f ms %s: ratio %.3f\n", what, Median(ms),
                *low, *high, budget, against, Median(ms) / budget);
}

intptr_t BenchProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == WM_PAINT && appState.surface != nullptr) {
        Present(appState.surface);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// The X server outlives WinMain: the device closes its window after WinMain returns.
XTestDisplay x;
void StopServer() {
    XTestStop(&x);
}

bool StartServer() {
    if (!XTestStart(&x, 1280, 1024)) {
        return false;
    }
    std::atexit(StopServer);
    setenv("DISPLAY", x.name.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    return true;
}

// Before main(): the device's main() opens the video on $DISPLAY before it calls WinMain.
const bool serverStarted = StartServer();

bool SetUpGame(InstanceHandle instance) {
    appState.instance = instance;
    WindowClass windowClass{};
    windowClass.procedure = BenchProcedure;
    windowClass.instance = instance;
    windowClass.className = "TOVRINBENCH";
    RegisterClass(&windowClass);
    WindowHandle window =
        CreateWindowEx(0, "TOVRINBENCH", "Tovrin", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return false;
    }
    SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    MoveWindow(window, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 1);
    appState.mainWindow = window;
    auto* surface = static_cast<ScreenSurface*>(AllocateMemory(sizeof(ScreenSurface)));
    if (surface == nullptr) {
        return false;
    }
    InitSurface(surface, window);
    if (CheckSurface(surface) != 0) {
        return false;
    }
    appState.surface = surface;
    OpenDisplay(surface, window);
    ComposeScreen();
    Present(surface);
    return XTestWaitForWindow(&x, "Tovrin", 10000) != 0;
}

} // namespace

int32_t WinMain(InstanceHandle instance, InstanceHandle, const char*, int32_t) {
    if (!serverStarted) {
        std::printf("interface: no Xvfb (%s); nothing measured\n", x.error.c_str());
        return 1;
    }
    if (!SetUpGame(instance)) {
        std::printf("interface: no game window under Xvfb; nothing measured\n");
        return 1;
    }
    ScreenSurface* surface = appState.surface;

    std::vector<double> slideIn;
    std::vector<double> slideOut;
    for (int round = 0; round < ROUNDS; ++round) {
        Sprite panel{};
        LoadPackedSprite(instance, RULES_PANEL, &panel);
        slideIn.push_back(Milliseconds(
            [&] { ShowPanel(surface, 5, 240, panel.pixels, panel.width, panel.height); }));
        slideOut.push_back(Milliseconds([&] { HidePanel(surface); }));
    }
    Report("panel slide-in (234 rows)", slideIn, SLIDE_IN_BUDGET_MS, "of sleeps");
    Report("panel slide-out (234 rows)", slideOut, SLIDE_OUT_BUDGET_MS, "of sleeps");

    // Level generation draws every cell and every block with a present each; it sleeps never.
    std::vector<double> buildUp;
    double drawnCells = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        SeedRandom(static_cast<uint32_t>(round + 1));
        buildUp.push_back(Milliseconds([] { GenerateLevel(1); }));
        drawnCells +=
            144 + static_cast<double>(std::count(std::begin(board), std::end(board), CELL_BLOCK));
    }
    drawnCells /= ROUNDS;
    Report("level build-up (level 1)", buildUp, drawnCells * REFRESH_MS,
           "= one 60 Hz refresh per drawn cell");
    std::printf("%-28s %8.3f ms per drawn cell (%.0f cells and blocks a level)\n", "",
                Median(buildUp) / drawnCells, drawnCells);

    std::vector<double> appear;
    for (int round = 0; round < ROUNDS; ++round) {
        const int32_t col = round;
        const int32_t row = 11;
        board[col * BOARD_SIZE + row] = CELL_BLOCK;
        appear.push_back(Milliseconds([&] { AnimateAppear(col, row); }));
    }
    Report("appear animation (15 frames)", appear, APPEAR_BUDGET_MS, "of sleeps");

    CloseDisplay(surface);
    FreeMemory(surface);
    appState.surface = nullptr;
    return 0;
}
