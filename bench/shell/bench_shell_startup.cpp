// bench_shell_startup.cpp: how long the game takes from its process start until its first
// screen is on a private X display, and how much memory it holds at its peak on that screen.
//
// The first screen counts as shown when a screenshot of the window equals the headless start-up
// frame; the screenshots are taken back to back, so each time is late by at most one of them.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "shell/app_state.h"
#include "shell/shell.h"
#include "tests/platform/desktop/x_test_client.h"

namespace {

constexpr int RUNS = 10;
constexpr int32_t WAIT_MS = 10000;
constexpr int32_t FRAME_WIDTH = 240;
constexpr int32_t FRAME_HEIGHT = 320;

using Clock = std::chrono::steady_clock;

std::vector<uint8_t> HeadlessStartupFrame() {
    HeadlessReset();
    appState = AppState{};
    if (!StartInstance(&PROGRAM_MODULE, SW_SHOW)) {
        return {};
    }
    const uint8_t* memory = HeadlessDisplayMemory();
    std::vector<uint8_t> frame(memory, memory + FRAME_WIDTH * FRAME_HEIGHT * 2);
    FreeMemory(appState.surface);
    appState = AppState{};
    return frame;
}

// Compared at the display's 5-6-5 precision.
bool ShowsFrame(const XTestImage& shot, const std::vector<uint8_t>& frame) {
    if (shot.width == 0 || shot.width % FRAME_WIDTH != 0 ||
        shot.width / FRAME_WIDTH * FRAME_HEIGHT != shot.height) {
        return false;
    }
    int32_t factor = shot.width / FRAME_WIDTH;
    for (int32_t y = 0; y < shot.height; ++y) {
        for (int32_t x = 0; x < shot.width; ++x) {
            const uint8_t* rgb = &shot.rgb[3 * (static_cast<size_t>(y) * shot.width + x)];
            uint32_t shown = (rgb[0] >> 3) << 11 | (rgb[1] >> 2) << 5 | rgb[2] >> 3;
            size_t device = 2 * (static_cast<size_t>(y / factor) * FRAME_WIDTH + x / factor);
            if (shown != (frame[device] | static_cast<uint32_t>(frame[device + 1]) << 8)) {
                return false;
            }
        }
    }
    return true;
}

// The process's peak resident set in KiB, from /proc; -1 when it cannot be read.
long PeakResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

struct Run {
    double millisecondsToScreen;
    long peakKiB;
};

bool MeasureOnce(XTestDisplay* x, const std::string& program, const std::string& runtime,
                 const std::vector<uint8_t>& frame, Run* run) {
    Clock::time_point start = Clock::now();
    XTestChild game = XTestSpawn(*x, {program}, {"XDG_RUNTIME_DIR=" + runtime});
    bool shown = false;
    uint64_t window = 0;
    XTestImage shot;
    while (!shown && Clock::now() - start < std::chrono::milliseconds(WAIT_MS)) {
        if (window == 0) {
            window = XTestFindWindow(x, "Tovrin");
        }
        shown = window != 0 && XTestScreenshot(x, window, &shot) && ShowsFrame(shot, frame);
    }
    run->millisecondsToScreen =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The screen stays as it is until the pen is used; a moment later is its steady state.
    usleep(300 * 1000);
    run->peakKiB = PeakResidentKiB(game.pid);
    if (window != 0) {
        XTestCloseWindow(x, window);
    }
    if (!XTestWaitExit(&game, WAIT_MS)) {
        XTestKill(&game);
    }
    if (!shown) {
        std::fprintf(stderr, "the start-up screen never appeared: %s\n",
                     XTestReadErrors(&game).c_str());
    }
    return shown;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main() {
    std::vector<uint8_t> frame = HeadlessStartupFrame();
    if (frame.empty()) {
        std::fprintf(stderr, "the headless start failed\n");
        return 1;
    }
    XTestDisplay x;
    if (!XTestStart(&x, 1280, 1024)) {
        std::fprintf(stderr, "no X server: %s\n", x.error.c_str());
        return 1;
    }
    char pattern[] = "/tmp/tovrin-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        XTestStop(&x);
        return 1;
    }
    std::string runtime = pattern;
    chmod(runtime.c_str(), 0700);

    std::vector<double> times;
    std::vector<double> peaks;
    for (int i = 0; i < RUNS; ++i) {
        Run run{};
        if (MeasureOnce(&x, TOVRIN_PROGRAM, runtime, frame, &run)) {
            times.push_back(run.millisecondsToScreen);
            peaks.push_back(static_cast<double>(run.peakKiB));
        }
    }
    XTestStop(&x);
    std::string command = "rm -rf '" + runtime + "'";
    int removed = std::system(command.c_str());
    (void)removed;

    if (times.empty()) {
        return 1;
    }
    std::printf("process start to first screen shown: median %.1f ms, best %.1f ms, worst %.1f ms "
                "(%zu runs)\n",
                Median(times), *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()), times.size());
    std::printf("peak resident memory on the start-up screen: median %.0f KiB, most %.0f KiB\n",
                Median(peaks), *std::max_element(peaks.begin(), peaks.end()));
    return times.size() == RUNS ? 0 : 1;
}
