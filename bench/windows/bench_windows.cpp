// bench_windows.cpp: the Windows program under Wine beside a minimal Win32 program of our own
// (reference_win32), both in real windows on a private Xvfb with openbox, and one table of the
// figures against their goals: start-up to the first frame on screen (measured from outside, by
// X), the CPU of a whole-frame and a one-cell present (measured inside each program), the CPU
// of the whole process while it idles (measured from outside), and the program's size. Wine's own
// start-up stays out: the prefix is made, and Wine started once, before anything is timed.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/desktop/x_test_client.h"

namespace {

constexpr int STARTUP_ROUNDS = 5;
constexpr int32_t WAIT_MS = 20000;
constexpr int IDLE_SECONDS = 10;

struct Stats {
    double min = -1;
    double median = -1;
    double max = -1;
};

Stats Of(std::vector<double> values) {
    if (values.empty()) {
        return Stats{};
    }
    std::sort(values.begin(), values.end());
    return Stats{values.front(), values[values.size() / 2], values.back()};
}

double NowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

XTestChild Run(XTestDisplay* x, const std::vector<std::string>& arguments) {
    std::vector<std::string> command{WINE_RUN, WINE_PREFIX};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return XTestSpawn(*x, command, {});
}

// The pixels of the window each program shows, as X sees it: the presents compare only when
// both send the same number.
std::map<std::string, double> shownPixels;

// From the start to the first screenshot of the window with a pixel that is not black.
double StartupMs(XTestDisplay* x, const std::string& program, const std::string& title) {
    double start = NowMs();
    XTestChild child = Run(x, {program});
    double shown = -1;
    while (NowMs() - start < WAIT_MS && shown < 0) {
        uint64_t window = XTestFindWindow(x, title);
        XTestImage shot;
        if (window != 0 && XTestScreenshot(x, window, &shot) &&
            std::any_of(shot.rgb.begin(), shot.rgb.end(), [](uint8_t v) { return v != 0; })) {
            shown = NowMs() - start;
            shownPixels[title] = static_cast<double>(shot.width) * shot.height;
            XTestCloseWindow(x, window);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    if (!XTestWaitExit(&child, WAIT_MS)) {
        XTestKill(&child);
    }
    XTestWaitForWindowGone(x, title, WAIT_MS);
    return shown;
}

// CPU time the whole process has used, in milliseconds (user and system): Wine's own threads
// count in it beside the program's.
double CpuMs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t after = line.rfind(')');
    if (after == std::string::npos) {
        return -1;
    }
    // Fields after the command's closing parenthesis: state is the 3rd field, utime the 14th.
    std::istringstream fields(line.substr(after + 2));
    std::string field;
    long ticks = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14 || index == 15) {
            ticks += std::stol(field);
        }
    }
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The CPU the program's process uses in IDLE_SECONDS once its window shows and has settled.
double IdleCpuMs(XTestDisplay* x, const std::string& program, const std::string& title) {
    XTestChild child = Run(x, {program});
    uint64_t window = XTestWaitForWindow(x, title, WAIT_MS);
    double used = -1;
    if (window != 0) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        double before = CpuMs(child.pid);
        std::this_thread::sleep_for(std::chrono::seconds(IDLE_SECONDS));
        used = CpuMs(child.pid) - before;
        XTestCloseWindow(x, window);
    }
    if (!XTestWaitExit(&child, WAIT_MS)) {
        XTestKill(&child);
    }
    XTestWaitForWindowGone(x, title, WAIT_MS);
    return used;
}

// The figures a program prints, "name min median max" a line: the medians by name.
std::map<std::string, double> Figures(XTestDisplay* x, const std::vector<std::string>& arguments) {
    std::map<std::string, double> figures;
    XTestChild child = Run(x, arguments);
    std::string line;
    while (XTestReadLine(&child, 60000, &line)) {
        std::istringstream fields(line);
        std::string name;
        double low = 0;
        double median = 0;
        if (fields >> name >> low >> median) {
            figures[name] = median;
        }
    }
    if (!XTestWaitExit(&child, WAIT_MS)) {
        XTestKill(&child);
    }
    return figures;
}

void Row(const char* figure, double game, double reference, const char* goal) {
    std::printf("%-34s %12.3f %12.3f   %s\n", figure, game, reference, goal);
}

} // namespace

int main() {
    std::string prefix = std::string(PREFIX_SCRIPT) + " " + WINE_PREFIX;
    if (std::system(prefix.c_str()) != 0) {
        std::printf("error cannot make the Wine prefix\n");
        return 1;
    }
    XTestDisplay x;
    if (!XTestStart(&x, 1280, 1024) || !XTestStartWindowManager(&x)) {
        std::printf("error %s\n", x.error.c_str());
        return 1;
    }
    // Wine's own start (its server and desktop process) before anything is timed.
    StartupMs(&x, REFERENCE_PROGRAM, "Reference");

    std::vector<double> game;
    std::vector<double> reference;
    for (int round = 0; round < STARTUP_ROUNDS; ++round) {
        game.push_back(StartupMs(&x, GAME_PROGRAM, "Tovrin"));
        reference.push_back(StartupMs(&x, REFERENCE_PROGRAM, "Reference"));
    }
    double gameIdle = IdleCpuMs(&x, GAME_PROGRAM, "Tovrin");
    double referenceIdle = IdleCpuMs(&x, REFERENCE_PROGRAM, "Reference");
    std::map<std::string, double> gamePresents = Figures(&x, {PRESENTS_PROGRAM});
    std::map<std::string, double> referencePresents =
        Figures(&x, {REFERENCE_PROGRAM, "--presents"});
    XTestStop(&x);
    std::string command =
        std::string("WINEPREFIX='") + WINE_PREFIX + "' /usr/lib/wine/wineserver -k 2>/dev/null";
    (void)std::system(command.c_str());

    struct stat program {};
    stat(GAME_PROGRAM, &program);
    Stats gameStart = Of(game);
    Stats referenceStart = Of(reference);
    std::printf("%-34s %12s %12s   %s\n", "figure (median)", "game", "reference", "goal");
    Row("startup_to_first_frame_ms", gameStart.median, referenceStart.median,
        "no slower than the reference");
    Row("full_present_cpu_ms", gamePresents["full_cpu_ms"], referencePresents["full_cpu_ms"],
        "no slower than the reference");
    Row("full_present_wall_ms", gamePresents["full_wall_ms"], referencePresents["full_wall_ms"],
        "");
    Row("window_pixels", shownPixels["Tovrin"], shownPixels["Reference"],
        "the same, so that the presents compare");
    Row("cell_present_cpu_ms", gamePresents["cell_cpu_ms"], referencePresents["cell_cpu_ms"],
        "at most 0.1 of the game's full present");
    Row("cell_present_wall_ms", gamePresents["cell_wall_ms"], referencePresents["cell_wall_ms"],
        "");
    double full = gamePresents["full_cpu_ms"];
    Row("cell_to_full_present_cpu", full > 0 ? gamePresents["cell_cpu_ms"] / full : -1, 1.0,
        "at most 0.1");
    Row("idle_cpu_ms_in_10_s", gameIdle, referenceIdle,
        "no more than the reference (Wine's own threads wake in both)");
    Row("exe_bytes", static_cast<double>(program.st_size), 0, "under 1048576, static");
    std::printf("startup_ms game min %.1f max %.1f, reference min %.1f max %.1f\n", gameStart.min,
                gameStart.max, referenceStart.min, referenceStart.max);
    return 0;
}
