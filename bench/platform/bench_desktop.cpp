// bench_desktop.cpp: the desktop game beside a minimal SDL2 program of our own (reference_sdl),
// both in real windows under private Xvfb servers, and one table of the figures against their
// goals. Everything is measured from outside the programs where it can be: start-up to the
// first frame on screen, the tap to the cell's change on screen and the idle processor time
// come from X and /proc; present costs and panel slides from desktop_presents and the
// reference's own present loop. Each figure is min / median / max over its rounds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/desktop/x_test_client.h"

namespace {

// An odd number of rounds makes the median a value that was really measured, the third of five.
constexpr int STARTUP_ROUNDS = 5;
constexpr int TAP_ROUNDS = 5;
// The row labels in main spell out these 20 s and the windows built from them, so change them
// together.
constexpr int IDLE_SECONDS = 20;
constexpr int32_t WAIT_MS = 15000;

// -1 marks a figure that was not measured. Valid looks at the median alone, and a default Stats is
// printed as "n/a".
struct Stats {
    double min = -1;
    double median = -1;
    double max = -1;
    bool Valid() const { return median >= 0; }
};

// Sorts its own copy, so the caller's rounds keep their order. With an even count the median is
// the upper of the two middle values: the third of four.
Stats Of(std::vector<double> values) {
    if (values.empty()) {
        return Stats{};
    }
    std::sort(values.begin(), values.end());
    return Stats{values.front(), values[values.size() / 2], values.back()};
}

// The steady clock's zero point is arbitrary, so only differences between two calls mean anything.
double NowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void PauseMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Reads in chunks until the end, because files under /proc report no size to allocate by. A file
// that cannot be opened gives "", which the /proc readers below take as no figure or nothing to
// add.
std::string ReadFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return "";
    }
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
    }
    std::fclose(file);
    return text;
}

// The process's processor time in clock ticks (user + system, all threads), from /proc/pid/stat.
double CpuTicks(pid_t pid) {
    std::string text = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The second field is the program's name in parentheses and may itself hold spaces or
    // parentheses, so counting starts after the last ')'.
    size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    unsigned long user = 0;
    unsigned long system = 0;
    // Two characters past the ')' stands the state letter. The eleven skipped conversions cover
    // fields 3 to 13, which leaves 14 and 15: user and system time.
    if (std::sscanf(text.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
                    &user, &system) != 2) {
        return -1;
    }
    return static_cast<double>(user + system);
}

// A field of /proc/pid/status in its own unit (kB for memory).
double StatusField(pid_t pid, const char* name) {
    std::istringstream lines(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(lines, line)) {
        // A prefix test: rfind may match at position 0 only. The name must include its colon, as
        // in "VmHWM:"; the 1 added below steps over the tab, and atof stops at the unit.
        if (line.rfind(name, 0) == 0) {
            return std::atof(line.c_str() + std::strlen(name) + 1);
        }
    }
    return -1;
}

// Voluntary wake-ups of every thread of the process.
double WakeUps(pid_t pid) {
    double total = 0;
    std::error_code error;
    // /proc/pid/task has one directory per thread. With the error code passed in, a process that
    // is already gone gives an empty listing and a total of 0 instead of an exception.
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::istringstream lines(ReadFile((task.path() / "status").string()));
        std::string line;
        while (std::getline(lines, line)) {
            // Matching at the start of the line keeps out "nonvoluntary_ctxt_switches:", which
            // contains the same words. The 24 below is the length of this label.
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                total += std::atof(line.c_str() + 24);
            }
        }
    }
    return total;
}

Display* Connection(XTestDisplay* x) {
    return static_cast<Display*>(x->connection);
}

// The pixels of a part of a window, as X has them; empty when the window cannot be read.
std::vector<uint8_t> Grab(XTestDisplay* x, uint64_t window, int32_t left, int32_t top,
                          int32_t width, int32_t height) {
    XImage* image =
        XGetImage(Connection(x), static_cast<Window>(window), left, top,
                  static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return {};
    }
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < height; ++y) {
        // X may pad each row to bytes_per_line. Only the bytes of the asked width are copied, so
        // two grabs can be compared byte by byte without the padding.
        const uint8_t* row = reinterpret_cast<const uint8_t*>(image->data) +
                             static_cast<size_t>(y) * image->bytes_per_line;
        bytes.insert(bytes.end(), row,
                     row + static_cast<size_t>(width) * (image->bits_per_pixel / 8));
    }
    // Frees the pixel data along with the image, so the bytes must have been copied by now.
    XDestroyImage(image);
    return bytes;
}

struct Program {
    const char* name;
    std::string path;
    std::string title;
};

// One started program. A window of 0 means that none has been found yet, and the geometry is
// meaningful only once there is one.
struct Run {
    XTestChild child;
    uint64_t window = 0;
    XTestGeometry geometry;
};

// Starts the program and waits until its window shows `settled` down its middle column (the
// picture it ends up with); returns the milliseconds from the start, or -1.
double StartAndWaitForPicture(XTestDisplay* x, const Program& program,
                              const std::vector<std::string>& environment,
                              const std::vector<uint8_t>& settled, Run* run) {
    // Taken before the spawn, so creating the process counts as part of the start-up.
    double start = NowMs();
    run->child = XTestSpawn(*x, {program.path}, environment);
    while (NowMs() - start < WAIT_MS) {
        if (run->window == 0) {
            run->window = XTestFindWindow(x, program.title);
            if (run->window != 0) {
                run->geometry = XTestWindowGeometry(x, run->window);
            }
        }
        if (run->window != 0 && run->geometry.height > 0) {
            // A column one pixel wide is cheap enough to fetch on every pass and still runs
            // through the window's full height.
            std::vector<uint8_t> column =
                Grab(x, run->window, run->geometry.width / 2, 0, 1, run->geometry.height);
            // Without a settled picture, any byte above 16 counts as shown, which is enough to see
            // that something was drawn. With one, the column must match exactly, so a first frame
            // that is only partly there does not end the timing.
            bool shown = settled.empty() ? std::any_of(column.begin(), column.end(),
                                                       [](uint8_t v) { return v > 16; })
                                         : column == settled;
            if (column.empty()) {
                // A window of an earlier run that is going away, or one not mapped yet: look
                // again.
                run->window = 0;
            } else if (shown) {
                return NowMs() - start;
            }
        }
        // This pause and the time of one grab set how finely a start-up can be timed.
        PauseMs(1);
    }
    return -1;
}

void Stop(Run* run) {
    XTestKill(&run->child);
    run->window = 0;
}

struct StartFigures {
    Stats startupMs;
    Stats peakRssMb;
};

StartFigures MeasureStart(XTestDisplay* x, const Program& program,
                          const std::vector<std::string>& environment) {
    // A first run warms the caches and shows the settled picture to wait for.
    std::vector<uint8_t> settled;
    // Up to three tries, each on a fresh process. The result of the wait is not needed here: a
    // window that was found is grabbed after two more seconds, when the picture should no longer
    // change.
    for (int attempt = 0; attempt < 3 && settled.empty(); ++attempt) {
        Run warm;
        StartAndWaitForPicture(x, program, environment, {}, &warm);
        PauseMs(2000);
        if (warm.window != 0) {
            // This must be the same column that StartAndWaitForPicture grabs, or the comparison
            // there could never succeed.
            settled = Grab(x, warm.window, warm.geometry.width / 2, 0, 1, warm.geometry.height);
        }
        Stop(&warm);
        // Gives the stopped program's window time to disappear before the next start looks for the
        // same title.
        PauseMs(500);
    }
    if (settled.empty()) {
        std::fprintf(stderr, "desktop bench: %s never showed its picture\n", program.name);
    }
    std::vector<double> startup;
    std::vector<double> rss;
    // Without a settled picture no round runs. Both lists stay empty, and the rows show "n/a"
    // instead of a made-up time.
    for (int round = 0; round < STARTUP_ROUNDS && !settled.empty(); ++round) {
        Run run;
        // A round that times out is reported and left out; the 15 s limit never enters the
        // statistics.
        double ms = StartAndWaitForPicture(x, program, environment, settled, &run);
        if (ms < 0) {
            std::fprintf(stderr, "desktop bench: a start of %s did not reach its picture\n",
                         program.name);
        } else {
            startup.push_back(ms);
            PauseMs(1000);
            // VmHWM is the peak resident size since the process began, so it covers the start-up
            // and the second after it. The kernel gives kB: 25,600 kB would be 25 MB.
            rss.push_back(StatusField(run.child.pid, "VmHWM:") / 1024.0);
        }
        Stop(&run);
        PauseMs(500);
    }
    return StartFigures{Of(startup), Of(rss)};
}

struct IdleFigures {
    double cpuPercent = -1;
    double wakeUps = -1;
};

// Compares the process's counters before and after the sleep. The bench itself sleeps throughout,
// so it sends the program no input and takes no grabs meanwhile.
IdleFigures MeasureIdle(pid_t pid) {
    long ticksPerSecond = sysconf(_SC_CLK_TCK);
    double ticks = CpuTicks(pid);
    double wakes = WakeUps(pid);
    double start = NowMs();
    PauseMs(IDLE_SECONDS * 1000);
    // The real length of the pause is used, since a sleep may last longer than asked.
    double seconds = (NowMs() - start) / 1000.0;
    double used = CpuTicks(pid) - ticks;
    // If the process ended in between, the second reading is -1 and the difference negative. Both
    // figures then stay unmeasured, including the wake-ups, whose own count would not show the
    // failure.
    if (ticks < 0 || used < 0) {
        return IdleFigures{};
    }
    // With 100 ticks a second, 40 ticks are 0.4 s, and over 20 s that makes 2.00 %.
    return IdleFigures{100.0 * used / static_cast<double>(ticksPerSecond) / seconds,
                       WakeUps(pid) - wakes};
}

// A session bus of the bench's own, as a desktop session has one: the game's screen reader
// bridge starts on it (with the accessibility bus it asks for), and no reader listens.
struct SessionBus {
    std::string address;
    pid_t pid = -1;
};

SessionBus StartSessionBus() {
    SessionBus bus;
    // The daemon prints its address and then its process id, one line each, and the reads below
    // rely on that order. If it cannot start, no line comes and the address stays empty, which
    // main checks.
    FILE* out =
        popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
    if (out == nullptr) {
        return bus;
    }
    char line[512];
    if (std::fgets(line, sizeof line, out) != nullptr) {
        bus.address = line;
        while (!bus.address.empty() && (bus.address.back() == '\n' || bus.address.back() == ' ')) {
            // The address goes into an environment variable, so the line's end must not stay on
            // it.
            bus.address.pop_back();
        }
    }
    if (std::fgets(line, sizeof line, out) != nullptr) {
        bus.pid = static_cast<pid_t>(std::atoi(line));
    }
    // Waits for the shell only. The daemon has forked into the background and runs until
    // StopSessionBus ends it.
    pclose(out);
    return bus;
}

void StopSessionBus(SessionBus* bus) {
    // kill treats 0 and negative numbers as groups of processes, and -1 as every process it may
    // signal, so a bus without a known id must not get this far.
    if (bus->pid > 0) {
        kill(bus->pid, SIGTERM);
    }
    bus->pid = -1;
}

// Presses at a window point and returns the milliseconds until the given part of the window
// changed on screen, or -1.
double TapToChange(XTestDisplay* x, uint64_t window, int32_t tapX, int32_t tapY, int32_t left,
                   int32_t top, int32_t size) {
    // The pointer moves before the first grab, so a change caused by hovering is less likely to be
    // taken for the answer to the press.
    XTestMovePointer(x, window, tapX, tapY);
    std::vector<uint8_t> before = Grab(x, window, left, top, size, size);
    double start = NowMs();
    XTestFakeButtonEvent(Connection(x), 1, True, CurrentTime);
    XFlush(Connection(x));
    double changed = -1;
    // Polls without a pause, so the resolution is the time of one grab. After 2 s the tap counts
    // as unanswered and -1 is returned.
    while (NowMs() - start < 2000) {
        if (Grab(x, window, left, top, size, size) != before) {
            changed = NowMs() - start;
            break;
        }
    }
    // The release is sent even after a timeout, or the button would still be down in the next
    // round. XSync then waits until the server has handled it.
    XTestFakeButtonEvent(Connection(x), 1, False, CurrentTime);
    XSync(Connection(x), False);
    return changed;
}

// The board cells that show the empty tile: the cell picture seen most often on the board.
std::vector<int> EmptyCells(XTestDisplay* x, uint64_t window, int32_t scale) {
    // Groups the cells by their raw pixels, so cells belong together only when they look exactly
    // alike. Each list is in ascending cell order.
    std::map<std::string, std::vector<int>> looks;
    for (int cell = 0; cell < 144; ++cell) {
        int32_t cellSize = 20 * scale;
        // Cells are numbered row by row, twelve to a row. At scale 3 cell 30 is column 6 of row 2,
        // a square of 60 pixels at (360, 120).
        std::vector<uint8_t> look =
            Grab(x, window, (cell % 12) * cellSize, (cell / 12) * cellSize, cellSize, cellSize);
        looks[std::string(look.begin(), look.end())].push_back(cell);
    }
    std::vector<int> best;
    for (const auto& [look, cells] : looks) {
        // Only a longer list replaces the best one, so on a tie the look that sorts first wins.
        if (cells.size() > best.size()) {
            best = cells;
        }
    }
    return best;
}

// Figures by the name the program printed. Looking up a name that never came yields a default
// Stats, so its row reads "n/a".
struct PresentFigures {
    std::map<std::string, Stats> values;
};

// Runs a program that prints "name min median max" lines on a fresh X screen of this size.
PresentFigures RunPresents(const std::string& path, int32_t width, int32_t height, int32_t scale,
                           const std::vector<std::string>& extra) {
    PresentFigures figures;
    XTestDisplay x;
    // A server that does not start leaves the figures empty; the other runs go on without them.
    if (!XTestStart(&x, width, height)) {
        return figures;
    }
    std::vector<std::string> environment = extra;
    environment.push_back("BENCH_SERVER_PID=" + std::to_string(x.serverPid));
    environment.push_back("BENCH_PRESENTS=" + std::to_string(x.serverPid));
    environment.push_back("BENCH_SCALE=" + std::to_string(scale));
    XTestChild child = XTestSpawn(x, {path}, environment);
    std::string line;
    while (XTestReadLine(&child, 60000, &line)) {
        char name[64] = {};
        Stats stats;
        // The width 63 leaves room for the terminating zero in `name`. A line without a name and
        // three numbers is skipped, so the program may print other text too.
        if (std::sscanf(line.c_str(), "%63s %lf %lf %lf", name, &stats.min, &stats.median,
                        &stats.max) == 4) {
            figures.values[name] = stats;
        }
    }
    // The program gets time to end by itself before it is killed. Its X server is stopped last,
    // because the program draws on it.
    XTestWaitExit(&child, 10000);
    XTestKill(&child);
    XTestStop(&x);
    return figures;
}

// The format is used three times, so it must take exactly one double: "%.1f" becomes
// "%.1f/%.1f/%.1f" for minimum, median and maximum.
std::string Show(const Stats& stats, const char* format) {
    if (!stats.Valid()) {
        return "n/a";
    }
    char text[96];
    std::string f = std::string(format) + "/" + format + "/" + format;
    std::snprintf(text, sizeof text, f.c_str(), stats.min, stats.median, stats.max);
    return text;
}

// A negative value is the mark of a missing measurement, so it is never printed as a number.
std::string One(double value, const char* format) {
    if (value < 0) {
        return "n/a";
    }
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void Row(const std::string& figure, const std::string& game, const std::string& reference,
         const std::string& goal, const std::string& met) {
    std::printf("%-44s %-24s %-24s %-18s %s\n", figure.c_str(), game.c_str(), reference.c_str(),
                goal.c_str(), met.c_str());
}

// `known` is tested first because an unmeasured -1 would pass most upper limits: -1 <= 25 is true,
// yet the answer must be "unknown".
const char* Met(bool ok, bool known) {
    return !known ? "unknown" : (ok ? "yes" : "NO");
}

} // namespace

int main() {
    // The process id in the name keeps two benches running at once apart. The directory is private
    // to the user, as XDG_RUNTIME_DIR has to be.
    std::string runtime = "/tmp/tovrin-bench-" + std::to_string(getpid());
    mkdir(runtime.c_str(), 0700);
    // The screen reader bridge off, as the game was before it had one; its own rows below.
    const std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + runtime, "SDL_VIDEODRIVER",
                                                  "NO_AT_BRIDGE=1"};
    const Program game{"game", GAME_PROGRAM, "Tovrin"};
    const Program reference{"reference", REFERENCE_PROGRAM, "Reference"};

    // A desktop has a window manager: openbox frames, places and focuses both programs' windows.
    XTestDisplay x;
    if (!XTestStart(&x, 1280, 1024) || !XTestStartWindowManager(&x)) {
        std::printf("desktop bench: no Xvfb with openbox (%s); nothing measured\n",
                    x.error.c_str());
        return 1;
    }
    // Both programs are measured on the same server under the same window manager, one after the
    // other, so their start-ups can be compared.
    StartFigures gameStart = MeasureStart(&x, game, environment);
    StartFigures referenceStart = MeasureStart(&x, reference, environment);

    // Idle: the start-up screen, then a game dealt and left alone; the reference beside it.
    IdleFigures gameIdle;
    IdleFigures gamePlayIdle;
    IdleFigures referenceIdle;
    std::vector<double> gameTaps;
    std::vector<double> referenceTaps;
    {
        Run run;
        // An empty settled picture ends the wait at the first visible content; the pause after it
        // lets the rest of the start-up pass before idling is measured.
        StartAndWaitForPicture(&x, game, environment, {}, &run);
        PauseMs(1500);
        gameIdle = MeasureIdle(run.child.pid);
        // The picture is 240 pixels wide before scaling, so a window of 720 gives scale 3. The tap
        // points and cell squares are scaled by it.
        int32_t scale = run.geometry.width / 240;
        // Start/Stop deals level 1.
        XTestClick(&x, run.window, 55 * scale, 257 * scale);
        // The game needs this time to deal and draw the level. It must be over before idling is
        // measured and before the cells are compared.
        PauseMs(3000);
        gamePlayIdle = MeasureIdle(run.child.pid);
        std::vector<int> empty = EmptyCells(&x, run.window, scale);
        // Takes every seventh empty cell, so the taps are spread over the board. Five rounds use
        // list positions 0, 7, 14, 21 and 28, which needs 29 empty cells; with fewer, there are
        // fewer rounds.
        for (int round = 0; round < TAP_ROUNDS && round * 7 < static_cast<int>(empty.size());
             ++round) {
            int cell = empty[static_cast<size_t>(round) * 7];
            int32_t cellSize = 20 * scale;
            int32_t left = (cell % 12) * cellSize;
            int32_t top = (cell / 12) * cellSize;
            // Taps the middle of the cell and watches its whole square. For cell 30 at scale 3 the
            // tap is at (390, 150).
            gameTaps.push_back(TapToChange(&x, run.window, left + cellSize / 2, top + cellSize / 2,
                                           left, top, cellSize));
            // Drawing started by this tap should be over before the next round grabs its "before"
            // picture.
            PauseMs(1500);
        }
        Stop(&run);
    }
    {
        Run run;
        StartAndWaitForPicture(&x, reference, environment, {}, &run);
        PauseMs(1500);
        referenceIdle = MeasureIdle(run.child.pid);
        int32_t scale = run.geometry.width / 240;
        for (int round = 0; round < TAP_ROUNDS; ++round) {
            // Gives the cells 13, 30, 47, 64 and 81, each in a different row and column, so no
            // round taps a square that an earlier one has changed.
            int cell = 13 + round * 17;
            int32_t cellSize = 20 * scale;
            int32_t left = (cell % 12) * cellSize;
            int32_t top = (cell / 12) * cellSize;
            referenceTaps.push_back(TapToChange(&x, run.window, left + cellSize / 2,
                                                top + cellSize / 2, left, top, cellSize));
            PauseMs(500);
        }
        Stop(&run);
    }
    // The bridge on, on a bus of the bench's own with no reader: the start-up, and the start-up
    // screen left alone in two windows, the second one past the bridge's first 16 s.
    StartFigures bridgeStart;
    IdleFigures bridgeIdle;
    IdleFigures bridgeLaterIdle;
    SessionBus bus = StartSessionBus();
    // Only the bridge's figures depend on this bus. Without it they keep their -1 and print as
    // "n/a" and "unknown", while all other rows are still measured.
    if (bus.address.empty()) {
        std::fprintf(stderr, "desktop bench: no session bus of its own (dbus-daemon); the "
                             "bridge's rows are missing\n");
    } else {
        // Same runtime directory as before, but with the bench's own bus and without the setting
        // that kept the bridge off.
        const std::vector<std::string> bridged = {"XDG_RUNTIME_DIR=" + runtime, "SDL_VIDEODRIVER",
                                                  "NO_AT_BRIDGE",
                                                  "DBUS_SESSION_BUS_ADDRESS=" + bus.address};
        bridgeStart = MeasureStart(&x, game, bridged);
        Run run;
        StartAndWaitForPicture(&x, game, bridged, {}, &run);
        PauseMs(1500);
        // The two windows follow each other directly on the same process. A pause or another step
        // between them would shift the second one away from the 21.5 to 41.5 s its row names.
        bridgeIdle = MeasureIdle(run.child.pid);
        bridgeLaterIdle = MeasureIdle(run.child.pid);
        // The game goes first, so it does not lose its bus while it is still running.
        Stop(&run);
        StopSessionBus(&bus);
    }
    XTestStop(&x);

    // The screens are chosen to hold the whole scaled picture: 720 x 960 at scale 3 and 1440 x
    // 1920 at scale 6.
    PresentFigures game3 = RunPresents(PRESENTS_PROGRAM, 1280, 1024, 3, environment);
    PresentFigures game6 = RunPresents(PRESENTS_PROGRAM, 1600, 2000, 6, environment);
    PresentFigures reference3 = RunPresents(REFERENCE_PROGRAM, 1280, 1024, 3, environment);
    PresentFigures reference6 = RunPresents(REFERENCE_PROGRAM, 1600, 2000, 6, environment);
    // Removed only after the last program has run, since every environment above points to this
    // directory.
    std::filesystem::remove_all(runtime);

    std::printf("\nDesktop game beside the reference SDL2 program (OpenGL texture, no vsync), "
                "real windows under Xvfb\n(start-up, idle and tap with openbox); min/median/max "
                "over the rounds, goals checked on the median.\n\n");
    Row("figure", "game", "reference", "goal", "met");
    // The limit of 0.005 is where "%.2f" stops printing 0.00. With 100 ticks a second a single
    // tick in 20 s is already 0.05 %, so the goal is met only when no tick was counted.
    Row("idle CPU, start-up screen, 20 s (% core)", One(gameIdle.cpuPercent, "%.2f"),
        One(referenceIdle.cpuPercent, "%.2f"), "0.00",
        Met(gameIdle.cpuPercent < 0.005, gameIdle.cpuPercent >= 0));
    Row("idle CPU, game without input, 20 s (%)", One(gamePlayIdle.cpuPercent, "%.2f"),
        One(referenceIdle.cpuPercent, "%.2f"), "0.00",
        Met(gamePlayIdle.cpuPercent < 0.005, gamePlayIdle.cpuPercent >= 0));
    Row("  wake-ups in those 20 s (screen / game)",
        One(gameIdle.wakeUps, "%.0f") + " / " + One(gamePlayIdle.wakeUps, "%.0f"),
        One(referenceIdle.wakeUps, "%.0f"), "(info)", "");
    Row("peak RSS, start-up screen (MB)", Show(gameStart.peakRssMb, "%.1f"),
        Show(referenceStart.peakRssMb, "%.1f"), "<= 25",
        Met(gameStart.peakRssMb.median <= 25, gameStart.peakRssMb.Valid()));
    // The goal follows the reference's median of this same run: 200 ms there allows 80 ms here. If
    // the reference was not measured this is negative, so the goal prints as "n/a" and the row's
    // answer is "unknown".
    double startGoal = 0.4 * referenceStart.startupMs.median;
    Row("start-up to first frame (ms)", Show(gameStart.startupMs, "%.0f"),
        Show(referenceStart.startupMs, "%.0f"), "<= " + One(startGoal, "%.0f") + " (0.4x)",
        Met(gameStart.startupMs.median <= startGoal,
            gameStart.startupMs.Valid() && referenceStart.startupMs.Valid()));
    Row("start-up to first frame, bridge on (ms)", Show(bridgeStart.startupMs, "%.0f"),
        Show(referenceStart.startupMs, "%.0f"), "<= " + One(startGoal, "%.0f") + " (0.4x)",
        Met(bridgeStart.startupMs.median <= startGoal,
            bridgeStart.startupMs.Valid() && referenceStart.startupMs.Valid()));
    Row("idle CPU, start-up, bridge on, 20 s (%)", One(bridgeIdle.cpuPercent, "%.2f"),
        One(referenceIdle.cpuPercent, "%.2f"), "0.00",
        Met(bridgeIdle.cpuPercent < 0.005, bridgeIdle.cpuPercent >= 0));
    // The first window holds the bridge's one timer, 16 s after it named the game to the
    // registry with no reader listening (FIDELITY says why); the second shows none after it.
    Row("  wake-ups, bridge on, 1.5-21.5/21.5-41.5 s",
        One(bridgeIdle.wakeUps, "%.0f") + " / " + One(bridgeLaterIdle.wakeUps, "%.0f"),
        One(referenceIdle.wakeUps, "%.0f"), "(info) / 0",
        Met(bridgeLaterIdle.wakeUps == 0, bridgeLaterIdle.wakeUps >= 0));
    // Copied out because these are used for the value, the goal and the check alike; the two at
    // scale 3 also set and test the cell row's limit.
    Stats full3 = game3.values["full_cpu_ms"];
    Stats full6 = game6.values["full_cpu_ms"];
    Stats cell3 = game3.values["cell_cpu_ms"];
    Row("full-frame present CPU, scale 3 (ms)", Show(full3, "%.3f"),
        Show(reference3.values["full_cpu_ms"], "%.3f"), "<= 1",
        Met(full3.median <= 1, full3.Valid()));
    Row("full-frame present CPU, scale 6 (ms)", Show(full6, "%.3f"),
        Show(reference6.values["full_cpu_ms"], "%.3f"), "<= 4",
        Met(full6.median <= 4, full6.Valid()));
    Row("  X server CPU per full present, scale 3",
        Show(game3.values["full_server_cpu_ms"], "%.3f"),
        Show(reference3.values["full_server_cpu_ms"], "%.3f"), "(info)", "");
    Row("  wall per full present, scale 3 (ms)", Show(game3.values["full_wall_ms"], "%.3f"),
        Show(reference3.values["full_wall_ms"], "%.3f"), "(info)", "");
    // The limit is a tenth of the game's own full present, not of the reference's, so it shows
    // whether the cost shrinks with the changed area. A full present of 0.8 ms allows 0.08 ms.
    Row("one changed cell, present CPU, scale 3", Show(cell3, "%.3f"),
        Show(reference3.values["cell_cpu_ms"], "%.3f"),
        "<= " + One(full3.median / 10, "%.3f") + " (0.1x)",
        Met(cell3.median <= full3.median / 10, cell3.Valid() && full3.Valid()));
    Row("  one changed cell, scale 6 (ms)", Show(game6.values["cell_cpu_ms"], "%.3f"),
        Show(reference6.values["cell_cpu_ms"], "%.3f"), "(info)", "");
    Row("  scaler alone, two 256-entry tables, s 3",
        Show(game3.values["scale_two_tables_ms"], "%.3f"), "-", "(info)", "");
    Row("  scaler alone, one 64K-entry table, s 3",
        Show(game3.values["scale_whole_table_ms"], "%.3f"), "-", "(info)", "");
    Row("  scaler alone, two 256-entry tables, s 6",
        Show(game6.values["scale_two_tables_ms"], "%.3f"), "-", "(info)", "");
    Row("  scaler alone, one 64K-entry table, s 6",
        Show(game6.values["scale_whole_table_ms"], "%.3f"), "-", "(info)", "");
    Row("  sharp fill alone, 768 x 1024, frame (ms)", Show(game3.values["scale_fill_ms"], "%.3f"),
        "-", "(info)", "");
    Row("  sharp fill alone, 768 x 1024, one cell",
        Show(game3.values["scale_fill_cell_ms"], "%.3f"), "-", "(info)", "");
    // These are ratios of wall time to the sleeps, so 1.03 leaves 3 % for drawing and presenting:
    // about 42 ms of the 1404, and 28 ms of the 936.
    Stats slideIn = game3.values["slide_in_ratio"];
    Stats slideOut = game3.values["slide_out_ratio"];
    Row("slide-in wall / 1404 ms of sleeps", Show(slideIn, "%.3f"), "-", "<= 1.03",
        Met(slideIn.median <= 1.03, slideIn.Valid()));
    Row("slide-out wall / 936 ms of sleeps", Show(slideOut, "%.3f"), "-", "<= 1.03",
        Met(slideOut.median <= 1.03, slideOut.Valid()));
    Stats gameTap = Of(gameTaps);
    Stats referenceTap = Of(referenceTaps);
    // A tap that was never answered is -1 and sorts to the front, so the check on the minimum
    // turns the answer to "unknown" even when the median looks good.
    Row("tap to the cell's change on screen (ms)", Show(gameTap, "%.1f"),
        Show(referenceTap, "%.1f"), "<= reference",
        Met(gameTap.median <= referenceTap.median,
            gameTap.Valid() && referenceTap.Valid() && gameTap.min >= 0));
    return 0;
}
