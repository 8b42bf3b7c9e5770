// window_storm.cpp: a long random storm of host events on the real game's window, checking after
// every burst that the game still answers a tap within 100 ms.
//
//     window_storm SEED ACTIONS [BURST]
//
// The game runs on a private Xvfb with openbox. Each burst is BURST (default 25) random actions
// sent as fast as a hurried player would: clicks on the picture and its bars, drags let go
// outside the window, keys, the wheel, resizes, full-screen switches, activations, minimises,
// second starts, another program taking the focus, covering and moving the window. After a burst
// the window is brought back (restored, fitted to the screen) and, once its picture has stood
// still, tapped where a visible answer is known: the safe button of the open panel (the focus
// ring may lie over it), or else the Help button, whose pressed image must show. The answer is
// the first drawing the X server reports (XDamage) after which the picture differs, timed by the
// server's clock, so that the storm's own reads of the picture never hold the server. One that
// takes longer than 100 ms is counted as late and laid beside the game's own trace
// (TOVRIN_TRACE): when the server had the press, when the game woke, took it and presented, so
// that it is put down to the game or to the X server. A tap that changes nothing at all within
// 5 s, a game that ended or a window that cannot be brought back is a fault: the last actions
// and a picture are left behind and the storm ends with code 1. The closing lines give the
// figures: seed, actions, time, checks, answers by how soon they came, late ones by who held
// them. STORM_SHOW_TRACE=1 prints the trace around each late one.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/picture/picture_geometry.h"
#include "tests/interface/game_driver.h"
#include "tests/platform/desktop/x_test_client.h"
#include "tests/support/frames.h"

namespace {

constexpr const char* TITLE = "Tovrin";
constexpr int32_t SCREEN_W = 1280;
constexpr int32_t SCREEN_H = 1024;
constexpr int32_t ANSWER_MS = 100;   // a tap must change the screen this soon
constexpr int32_t FAULT_MS = 5000;   // a tap that changes nothing this long is a fault
constexpr int32_t STILL_MS = 500;    // the picture stood still this long: the game waits for input
constexpr int32_t SETTLE_MS = 30000; // the longest a turn and its panels may keep it busy
constexpr size_t ACTIONS_KEPT = 60;  // the last actions, told when a fault is found

// SIGINT or SIGTERM: the storm stops after the current action and cleans up.
volatile sig_atomic_t stopAsked = 0;

void AskStop(int) {
    stopAsked = 1;
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SleepMs(int32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

struct Storm {
    XTestDisplay x;
    std::string runtime;
    XTestChild game;
    uint64_t window = 0;
    uint64_t other = 0;              // another program's window, while one is open
    std::vector<XTestChild> seconds; // second starts not yet ended
    std::vector<int64_t> secondStarted;
    std::mt19937 random;
    std::deque<std::string> recent;
    int64_t actions = 0;
    int64_t checks = 0;
    int64_t late = 0;
    int64_t worstMs = 0;
    XTestDrawingWatch watch;  // the game's window, watched for drawing during a check
    std::string trace;        // the game's own trace (TOVRIN_TRACE), cut short at each check
    std::string journal;      // the running game's journal (--record), left behind with a fault
    int32_t serverOffset = 0; // the X server's clock less ours, in milliseconds
    // Late answers by where the trace shows them held, and answers by how soon they came.
    int64_t heldByGame = 0;
    int64_t heldByServer = 0;
    int64_t untraced = 0;
    int64_t moved = 0;       // checks aimed again: the window moved or changed away from the tap
    int64_t ringed = 0;      // panels found with the focus ring over them
    int64_t covered = 0;     // checks that waited for another window to leave ours
    int64_t within[4] = {};  // up to 100 ms, 250 ms, 1 s, and later
    int64_t slowSeconds = 0; // second starts that took over 10 s to end
    int64_t restarts = 0;    // the game ended through its exit question and was started again
    bool fullScreen = false; // what the storm last asked for; the window may think otherwise
};

int32_t Pick(Storm* s, int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(s->random);
}

void Note(Storm* s, const std::string& what) {
    s->recent.push_back(std::to_string(s->actions) + " at " + std::to_string(NowMs() % 1000000) +
                        ": " + what);
    if (s->recent.size() > ACTIONS_KEPT) {
        s->recent.pop_front();
    }
}

std::string Text(int32_t a, int32_t b) {
    return std::to_string(a) + " " + std::to_string(b);
}

PictureRect Picture(const XTestGeometry& g) {
    return PicturePlace(SCALE_FILL, g.width, g.height);
}

// The window point over the middle of device pixel (dx, dy).
void DeviceToWindow(const XTestGeometry& g, int32_t dx, int32_t dy, int32_t* wx, int32_t* wy) {
    PictureRect p = Picture(g);
    *wx = p.x + (2 * dx + 1) * p.width / (2 * DEVICE_WIDTH);
    *wy = p.y + (2 * dy + 1) * p.height / (2 * DEVICE_HEIGHT);
}

// The picture as device pixels, each read at its middle; false when the window is not wholly on
// the screen or X gives no picture.
bool ReadFrame(Storm* s, Frame* frame) {
    XTestGeometry g = XTestWindowGeometry(&s->x, s->window);
    XTestGeometry visible = XTestVisibleArea(&s->x, s->window);
    if (g.width <= 0 || visible.width != g.width || visible.height != g.height) {
        return false;
    }
    PictureRect p = Picture(g);
    XTestImage image;
    if (!XTestScreenshotCells(&s->x, s->window, XTestGeometry{p.x, p.y, p.width, p.height},
                              DEVICE_WIDTH, DEVICE_HEIGHT, &image)) {
        return false;
    }
    frame->assign(static_cast<size_t>(DEVICE_WIDTH) * DEVICE_HEIGHT * 2, 0);
    for (size_t i = 0; i < static_cast<size_t>(DEVICE_WIDTH) * DEVICE_HEIGHT; ++i) {
        const uint8_t* rgb = &image.rgb[i * 3];
        uint16_t value =
            static_cast<uint16_t>((rgb[0] >> 3) << 11 | (rgb[1] >> 2) << 5 | rgb[2] >> 3);
        (*frame)[2 * i] = static_cast<uint8_t>(value);
        (*frame)[2 * i + 1] = static_cast<uint8_t>(value >> 8);
    }
    return true;
}

// --- The actions -------------------------------------------------------------------------------

// A device point anywhere but the close button: its question's "Yes" would end the game.
void RandomDevicePoint(Storm* s, int32_t* dx, int32_t* dy) {
    do {
        *dx = Pick(s, 0, DEVICE_WIDTH - 1);
        *dy = Pick(s, 0, DEVICE_HEIGHT - 1);
    } while (*dx >= CLOSE_BUTTON.left - 3 && *dy >= CLOSE_BUTTON.top - 3);
}

void RandomWindowPoint(Storm* s, const XTestGeometry& g, int32_t* wx, int32_t* wy) {
    if (Pick(s, 0, 4) == 0) {
        // Anywhere in the window: on the bars too. The close button stays out of reach.
        *wx = Pick(s, 0, std::max(0, g.width - 1));
        *wy = Pick(s, 0, std::max(0, g.height - 1));
        PictureRect p = Picture(g);
        int32_t cx = p.x + CLOSE_BUTTON.left * p.width / DEVICE_WIDTH;
        int32_t cy = p.y + CLOSE_BUTTON.top * p.height / DEVICE_HEIGHT;
        if (*wx >= cx - 12 && *wy >= cy - 12 && *wx < p.x + p.width && *wy < p.y + p.height) {
            *wx = p.x;
        }
        return;
    }
    int32_t dx = 0;
    int32_t dy = 0;
    RandomDevicePoint(s, &dx, &dy);
    DeviceToWindow(g, dx, dy, wx, wy);
}

void Click(Storm* s) {
    XTestGeometry g = XTestWindowGeometry(&s->x, s->window);
    int32_t wx = 0;
    int32_t wy = 0;
    RandomWindowPoint(s, g, &wx, &wy);
    Note(s, "click " + Text(wx, wy));
    XTestButton(&s->x, s->window, wx, wy, true);
    SleepMs(Pick(s, 0, 40));
    XTestButton(&s->x, s->window, wx, wy, false);
}

void DragOutside(Storm* s) {
    XTestGeometry g = XTestWindowGeometry(&s->x, s->window);
    int32_t wx = 0;
    int32_t wy = 0;
    RandomWindowPoint(s, g, &wx, &wy);
    // Let go beyond one of the window's edges (on the screen's edge when full screen).
    int32_t ox = Pick(s, 0, 1) == 0 ? -Pick(s, 1, 200) : g.width + Pick(s, 0, 200);
    int32_t oy = Pick(s, -100, g.height + 100);
    if (Pick(s, 0, 1) == 0) {
        std::swap(ox, oy);
        ox = Pick(s, -100, g.width + 100);
        oy = Pick(s, 0, 1) == 0 ? -Pick(s, 1, 200) : g.height + Pick(s, 0, 200);
    }
    Note(s, "drag " + Text(wx, wy) + " to " + Text(ox, oy));
    XTestButton(&s->x, s->window, wx, wy, true);
    for (int step = 1; step <= 3; ++step) {
        XTestMovePointer(&s->x, s->window, wx + (ox - wx) * step / 4, wy + (oy - wy) * step / 4);
        SleepMs(Pick(s, 0, 10));
    }
    XTestButton(&s->x, s->window, ox, oy, false);
}

void Key(Storm* s) {
    static const char* const KEYS[] = {"a",     "q",   "h",         "7",  "Return", "Escape",
                                       "space", "Tab", "BackSpace", "Up", "F1",     "KP_Enter"};
    const char* key = KEYS[Pick(s, 0, static_cast<int32_t>(std::size(KEYS)) - 1)];
    bool control = Pick(s, 0, 3) == 0;
    Note(s, std::string("key ") + (control ? "Control+" : "") + key);
    if (control) {
        XTestKey(&s->x, "Control_L", true);
    }
    XTestKey(&s->x, key, true);
    XTestKey(&s->x, key, false);
    if (control) {
        XTestKey(&s->x, "Control_L", false);
    }
}

void Wheel(Storm* s) {
    XTestGeometry g = XTestWindowGeometry(&s->x, s->window);
    int32_t wx = 0;
    int32_t wy = 0;
    RandomWindowPoint(s, g, &wx, &wy);
    bool up = Pick(s, 0, 1) == 0;
    Note(s, std::string("wheel ") + (up ? "up " : "down ") + Text(wx, wy));
    XTestWheel(&s->x, s->window, wx, wy, up);
}

void Resize(Storm* s) {
    int32_t w = Pick(s, 100, 1400);
    int32_t h = Pick(s, 100, 1150);
    Note(s, "resize " + Text(w, h));
    XTestResizeWindow(&s->x, s->window, w, h);
}

void FullScreenKey(Storm* s) {
    bool altEnter = Pick(s, 0, 1) == 0;
    Note(s, altEnter ? "Alt+Return" : "F11");
    if (altEnter) {
        XTestKey(&s->x, "Alt_L", true);
        XTestKey(&s->x, "Return", true);
        XTestKey(&s->x, "Return", false);
        XTestKey(&s->x, "Alt_L", false);
    } else {
        XTestKey(&s->x, "F11", true);
        XTestKey(&s->x, "F11", false);
    }
    s->fullScreen = !s->fullScreen;
}

void SecondStart(Storm* s) {
    if (s->seconds.size() >= 3) {
        return;
    }
    Note(s, "second start");
    const char* program = std::getenv("STORM_PROGRAM");
    s->seconds.push_back(XTestSpawn(s->x, {program != nullptr ? program : TOVRIN_PROGRAM},
                                    {"XDG_RUNTIME_DIR=" + s->runtime, "SDL_AUDIODRIVER=dummy"}));
    s->secondStarted.push_back(NowMs());
}

void OtherProgram(Storm* s) {
    if (s->other != 0) {
        Note(s, "other program closes");
        XTestDestroyWindow(&s->x, s->other);
        s->other = 0;
    } else {
        Note(s, "other program opens");
        s->other = XTestOpenOtherWindow(&s->x, "Another program");
    }
}

void Act(Storm* s) {
    ++s->actions;
    int32_t roll = Pick(s, 0, 99);
    if (roll < 34) {
        Click(s);
    } else if (roll < 44) {
        DragOutside(s);
    } else if (roll < 56) {
        Key(s);
    } else if (roll < 62) {
        Wheel(s);
    } else if (roll < 68) {
        Resize(s);
    } else if (roll < 72) {
        FullScreenKey(s);
    } else if (roll < 78) {
        Note(s, "activate");
        XTestActivate(&s->x, s->window);
    } else if (roll < 83) {
        Note(s, "minimise");
        XTestIconify(&s->x, s->window);
    } else if (roll < 86) {
        SecondStart(s);
    } else if (roll < 90) {
        OtherProgram(s);
    } else if (roll < 93) {
        Note(s, "cover");
        XTestObscure(&s->x, s->window, Pick(s, 5, 60));
    } else if (roll < 96) {
        int32_t mx = Pick(s, -200, SCREEN_W - 100);
        int32_t my = Pick(s, -100, SCREEN_H - 100);
        Note(s, "move " + Text(mx, my));
        XTestMoveWindow(&s->x, s->window, mx, my);
    } else {
        int32_t ms = Pick(s, 0, 300);
        Note(s, "pause " + std::to_string(ms));
        SleepMs(ms);
    }
    SleepMs(Pick(s, 0, 15));
}

// --- Between bursts ----------------------------------------------------------------------------

void Fail(Storm* s, const std::string& why) {
    std::fprintf(stderr, "storm: FAULT after %lld actions: %s\nthe last actions:\n",
                 static_cast<long long>(s->actions), why.c_str());
    for (const std::string& line : s->recent) {
        std::fprintf(stderr, "  %s\n", line.c_str());
    }
    if (std::getenv("STORM_HOLD") != nullptr) {
        // For a person to look: the display and the game stay as they are.
        std::fprintf(stderr, "holding: DISPLAY=%s, game %d, runtime %s\n", s->x.name.c_str(),
                     static_cast<int>(s->game.pid), s->runtime.c_str());
        while (stopAsked == 0) {
            SleepMs(200);
        }
    }
    XTestImage shot;
    if (XTestScreenshotArea(&s->x, s->window, XTestVisibleArea(&s->x, s->window), &shot)) {
        std::string path = s->runtime + "-fault.png";
        WriteRgbPng(path, shot.rgb.data(), shot.width, shot.height);
        std::fprintf(stderr, "the window: %s\n", path.c_str());
    }
    std::fprintf(stderr, "the game's journal: %s\n", s->journal.c_str());
}

// Second starts that ended are reaped; one still running after 10 s is counted.
bool ReapSeconds(Storm* s, bool all) {
    for (size_t i = 0; i < s->seconds.size();) {
        int32_t wait =
            all ? static_cast<int32_t>(std::max<int64_t>(0, s->secondStarted[i] + 30000 - NowMs()))
                : 0;
        if (XTestWaitExit(&s->seconds[i], wait)) {
            if (NowMs() - s->secondStarted[i] > 10000) {
                ++s->slowSeconds;
            }
            int status = s->seconds[i].exitStatus;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                Fail(s, "a second start ended with status " + std::to_string(status) + ": " +
                            XTestReadErrors(&s->seconds[i]));
                return false;
            }
            XTestReadErrors(&s->seconds[i]);
            s->seconds.erase(s->seconds.begin() + static_cast<ptrdiff_t>(i));
            s->secondStarted.erase(s->secondStarted.begin() + static_cast<ptrdiff_t>(i));
        } else if (all) {
            XTestKill(&s->seconds[i]);
            Fail(s, "a second start did not end within 30 s; it said: " +
                        XTestReadErrors(&s->seconds[i]));
            return false;
        } else {
            ++i;
        }
    }
    return true;
}

bool StartGame(Storm* s) {
    // STORM_PROGRAM: another build of the game, to compare.
    const char* program = std::getenv("STORM_PROGRAM");
    program = program != nullptr ? program : TOVRIN_PROGRAM;
    std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + s->runtime,
                                            "SDL_AUDIODRIVER=dummy", "TOVRIN_TRACE=" + s->trace};
    // Each start of the game writes its own journal: a fault's game, replayed, shows what the
    // game took up to the fault (tools/replay, or tovrin --replay).
    s->journal = s->runtime + "-game-" + std::to_string(s->restarts + 1) + ".journal";
    std::vector<std::string> command = {program, "--record", s->journal};
    if (const char* log = std::getenv("STORM_GAME_LOG")) {
        // SDL's account of every event, for a person tracing a fault.
        environment.push_back("SDL_EVENT_LOGGING=1");
        command = {"/bin/sh", "-c", "exec \"$0\" --record \"$2\" 2>>\"$1\"",
                   program,   log,  s->journal};
    }
    s->game = XTestSpawn(s->x, command, environment);
    s->window = XTestWaitForWindow(&s->x, TITLE, 15000);
    if (s->window == 0) {
        std::fprintf(stderr, "storm: no window: %s\n", XTestReadErrors(&s->game).c_str());
    }
    s->fullScreen = false;
    return s->window != 0;
}

// The game still runs. Random taps may answer the exit question with "Yes" (a size change
// between the aim and the tap can take one onto the close button): an end with code 0 starts
// the game again; any other end is a fault.
bool GameRuns(Storm* s) {
    if (!XTestWaitExit(&s->game, 0)) {
        return true;
    }
    int status = s->game.exitStatus;
    std::string errors = XTestReadErrors(&s->game);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !errors.empty()) {
        Fail(s, "the game ended, status " + std::to_string(status) + ": " + errors);
        return false;
    }
    ++s->restarts;
    Note(s, "the game ended with code 0; started again");
    return StartGame(s);
}

bool SamePlace(const XTestGeometry& a, const XTestGeometry& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Wholly on the screen, and at least twice the device, so that the middle of each device pixel
// is one window pixel of its own colour, never a blend of two.
bool Fits(Storm* s, const XTestGeometry& g) {
    return g.width > 0 && g.x >= 0 && g.y >= 0 && g.x + g.width <= s->x.width &&
           g.y + g.height <= s->x.height && Picture(g).width >= 2 * DEVICE_WIDTH;
}

// The window shown, on the screen as a whole, with its picture standing still.
bool BringBack(Storm* s, Frame* still, XTestGeometry* place) {
    if (!ReapSeconds(s, true)) {
        return false;
    }
    if (!GameRuns(s)) {
        return false;
    }
    if (s->other != 0) {
        XTestDestroyWindow(&s->x, s->other);
        s->other = 0;
    }
    int64_t deadline = NowMs() + SETTLE_MS;
    bool covered = false; // counted once
    for (;;) {
        XTestWindowState state = XTestReadWindowState(&s->x, s->window);
        XTestGeometry g = XTestWindowGeometry(&s->x, s->window);
        if (!state.viewable) {
            XTestActivate(&s->x, s->window);
        } else if (!Fits(s, g) && !state.fullScreen) {
            XTestResizeWindow(&s->x, s->window, 600, 800);
            XTestMoveWindow(&s->x, s->window, 100, 60);
        }
        // Still: the same picture in the same place (a full-screen switch the game takes late
        // moves the picture without changing it).
        Frame frame;
        int64_t since = NowMs();
        Frame last;
        XTestGeometry lastPlace{};
        bool readable = true;
        while (readable && NowMs() - since < STILL_MS) {
            readable = ReadFrame(s, &frame);
            XTestGeometry place = XTestWindowGeometry(&s->x, s->window);
            if (frame != last || !SamePlace(place, lastPlace)) {
                last = frame;
                lastPlace = place;
                since = NowMs();
            }
            SleepMs(25);
        }
        // Judged on the place that stood still, not the one before the wait: a full-screen
        // switch or a restore the game takes late can shrink the window meanwhile, and a
        // picture under twice the device's size blends its pixels.
        // Nothing over it either: a read of the window shows what covers it (openbox's popup
        // of the desktop's name stays 875 ms after a wheel over the desktop), and the game draws
        // its own picture again only once uncovered.
        bool ready = readable && Fits(s, lastPlace) &&
                     SamePlace(XTestWindowGeometry(&s->x, s->window), lastPlace) &&
                     XTestIsShown(XTestReadWindowState(&s->x, s->window));
        std::vector<std::string> above = XTestWindowsAbove(&s->x, s->window);
        if (ready && above.empty()) {
            *still = last;
            *place = lastPlace;
            return true;
        }
        if (ready && !covered) {
            covered = true;
            ++s->covered;
            if (std::getenv("STORM_SHOW_ABOVE") != nullptr) {
                std::fprintf(stderr, "storm: covered before check %lld by %s after %s\n",
                             static_cast<long long>(s->checks + 1), above[0].c_str(),
                             s->recent.empty() ? "nothing" : s->recent.back().c_str());
            }
        }
        if (!GameRuns(s)) {
            return false;
        }
        if (NowMs() > deadline) {
            state = XTestReadWindowState(&s->x, s->window);
            g = XTestWindowGeometry(&s->x, s->window);
            Fail(s,
                 "the window could not be brought back on the screen: " + Text(g.width, g.height) +
                     " at " + Text(g.x, g.y) + ", WM_STATE " + std::to_string(state.wmState) +
                     (state.viewable ? " viewable" : "") + (state.hidden ? " hidden" : "") +
                     (state.fullScreen ? " full" : "") + (readable ? " readable" : ""));
            return false;
        }
        SleepMs(100);
    }
}

// The focus ring's two colours as ReadFrame reads them: the device draws the ring in window
// pixels over the picture, dark outside and white inside.
constexpr uint16_t RING_OUTER = (20 >> 3) << 11 | (30 >> 2) << 5 | 110 >> 3;
constexpr uint16_t RING_INNER = 0xFFFF;
// The ring's bands are as thick as a device pixel is wide; read at device pixels' middles they
// cover at most this many of them inside the edge of the target they surround.
constexpr int32_t RING_DEPTH = 4;

// The frame read is the expected one, but for the focus ring: the pixels that differ all have
// the ring's colours and lie along the edge of one rectangle (a panel's mark or button, with
// the ring over it, is still the panel).
bool SameBesideRing(const Frame& read, const Frame& expected) {
    int32_t left = DEVICE_WIDTH;
    int32_t top = DEVICE_HEIGHT;
    int32_t right = -1;
    int32_t bottom = -1;
    auto pixel = [](const Frame& frame, int32_t x, int32_t y) {
        size_t at = 2 * (static_cast<size_t>(y) * DEVICE_WIDTH + x);
        return static_cast<uint16_t>(frame[at] | frame[at + 1] << 8);
    };
    for (int32_t y = 0; y < DEVICE_HEIGHT; ++y) {
        for (int32_t x = 0; x < DEVICE_WIDTH; ++x) {
            uint16_t value = pixel(read, x, y);
            if (value == pixel(expected, x, y)) {
                continue;
            }
            if (value != RING_OUTER && value != RING_INNER) {
                return false;
            }
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            bool edge = x < left + RING_DEPTH || x > right - RING_DEPTH || y < top + RING_DEPTH ||
                        y > bottom - RING_DEPTH;
            if (!edge && pixel(read, x, y) != pixel(expected, x, y)) {
                return false;
            }
        }
    }
    return true;
}

struct Answer {
    uint16_t panel; // 0: no panel open
    Rect rect;      // where the tap goes
};

Answer SafeAnswer(Storm* s, const Frame& still) {
    struct Known {
        uint16_t panel;
        Rect rect;
    };
    // "No" on the two questions, the only button or mark on the others.
    static const Known PANELS[] = {{RULES_PANEL, CLOSE_MARK}, {ABOUT_PANEL, CLOSE_MARK},
                                   {LOST_PANEL, LOST_OK},     {NEW_LEVEL_PANEL, NEW_LEVEL_OK},
                                   {EXIT_PANEL, NO_BUTTON},   {STOP_PANEL, NO_BUTTON}};
    for (const Known& known : PANELS) {
        Frame shown = still;
        DrawPanel(shown, known.panel);
        if (SameBesideRing(still, shown)) {
            s->ringed += shown != still ? 1 : 0;
            return Answer{known.panel, known.rect};
        }
    }
    return Answer{0, HELP_BUTTON};
}

// What the game's trace tells of a tap, in milliseconds after it was sent; -1 where it does not.
struct Held {
    bool idle = false;     // the game was asleep, waiting for input, when the tap was sent
    double woke = -1;      // the game woke (for the press, when it was asleep)
    double taken = -1;     // it handed the press to the game
    double presented = -1; // its first present after that
    double answering = -1; // its last present up to the answer on the screen
    double serverHad = -1; // the X server's time of the press event
};

Held ReadTrace(Storm* s, int64_t tapUs, double answerMs) {
    Held held;
    FILE* file = std::fopen(s->trace.c_str(), "r");
    if (file == nullptr) {
        return held;
    }
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        long long us = 0;
        char what[32] = {};
        if (std::sscanf(line, "%lld %31s", &us, what) != 2) {
            continue;
        }
        double at = static_cast<double>(us - tapUs) / 1000.0;
        std::string kind = what;
        if (std::getenv("STORM_SHOW_TRACE") != nullptr && at > -1000) {
            std::fprintf(stderr, "      %+.1f %s", at, std::strchr(line, ' ') + 1);
        }
        if (at < 0) {
            held.idle = std::strstr(line, " sleep -1") != nullptr; // a wait with no end
            continue;
        }
        if (held.taken < 0) {
            if (kind == "wake" && held.woke < 0) {
                held.woke = at;
            }
            unsigned long xtime = 0;
            if (kind == "pen" && std::strstr(line, " pen down ") != nullptr) {
                held.taken = at;
                if (const char* x = std::strstr(line, "xtime ")) {
                    xtime = std::strtoul(x + 6, nullptr, 10);
                }
                if (xtime != 0) {
                    uint32_t tapServer = static_cast<uint32_t>(tapUs / 1000 + s->serverOffset);
                    held.serverHad = static_cast<int32_t>(static_cast<uint32_t>(xtime) - tapServer);
                }
            }
        } else if (kind == "present") {
            if (held.presented < 0) {
                held.presented = at;
            }
            // The server's clock counts whole milliseconds, and the game writes its line only
            // once the server has the present (after a round trip, on the shared memory path).
            if (at <= answerMs + 5) {
                held.answering = at;
            }
        }
    }
    std::fclose(file);
    if (!held.idle) {
        held.woke = -1;
    }
    return held;
}

// Taps the known place and measures how soon the window is drawn into with a changed picture.
bool Check(Storm* s, int32_t retries = 0) {
    // Only what the game writes from here on: the file would grow all storm long.
    truncate(s->trace.c_str(), 0);
    Frame still;
    XTestGeometry g;
    if (!BringBack(s, &still, &g)) {
        return false;
    }
    Answer answer = SafeAnswer(s, still);
    int32_t wx = 0;
    int32_t wy = 0;
    DeviceToWindow(g, (answer.rect.left + answer.rect.right) / 2,
                   (answer.rect.top + answer.rect.bottom) / 2, &wx, &wy);
    ++s->checks;
    Note(s, "check: tap " + Text(wx, wy) + (answer.panel != 0 ? " on panel " : " on Help") +
                (answer.panel != 0 ? std::to_string(answer.panel) : ""));
    XTestMovePointer(&s->x, s->window, wx, wy);
    if (!XTestWatchDrawing(&s->x, s->window, &s->watch)) {
        Fail(s, "the X server reports no drawing (no damage extension)");
        return false;
    }
    // What lies over the window when it is tapped, told with a late answer.
    std::vector<std::string> above = XTestWindowsAbove(&s->x, s->window);
    if (std::getenv("STORM_SHOW_ABOVE") != nullptr) {
        for (const std::string& window : above) {
            std::fprintf(stderr, "storm: check %lld: over the window at the tap: %s\n",
                         static_cast<long long>(s->checks), window.c_str());
        }
    }
    int64_t startUs = NowUs();
    uint32_t tapServer = static_cast<uint32_t>(startUs / 1000 + s->serverOffset);
    XTestButton(&s->x, s->window, wx, wy, true);
    // The first drawing after the tap that leaves a picture other than the still one. The
    // picture is read only once the server reports drawing, so that the storm's own reads never
    // hold the server while the game's answer waits.
    Frame now;
    int64_t tookUs = -1;
    bool changedElsewhere = false;
    XTestDrawing drawing;
    for (;;) {
        int64_t left = FAULT_MS - (NowUs() - startUs) / 1000;
        if (left <= 0 ||
            !XTestWaitDrawing(&s->x, &s->watch, static_cast<int32_t>(left), &drawing)) {
            break;
        }
        // Each drawing in turn, timed by the server's own clock of it: neither the read nor the
        // storm's own delay in hearing of it counts. The read, a few milliseconds, may see the
        // next step of an animation as well, which makes the answer at most that step early.
        if (!SamePlace(XTestWindowGeometry(&s->x, s->window), g)) {
            break; // a new place is a new picture, but no answer
        }
        if (ReadFrame(s, &now) && now != still) {
            // The answer shows where the tap went (a pressed button, a panel on its way); a
            // change only elsewhere is the host's (a window that covered ours going away) or a
            // ring the tap took away.
            if (Region(now, answer.rect) != Region(still, answer.rect)) {
                int32_t drawnMs = static_cast<int32_t>(drawing.serverTime - tapServer);
                tookUs = std::max<int64_t>(0, drawnMs) * 1000;
                break;
            }
            changedElsewhere = true;
        }
    }
    XTestStopWatching(&s->x, &s->watch);
    XTestButton(&s->x, s->window, wx, wy, false);
    if (tookUs < 0) {
        XTestGeometry after = XTestWindowGeometry(&s->x, s->window);
        if ((!SamePlace(after, g) || changedElsewhere) && retries < 3) {
            // The window moved under the tap (a switch the game took late), or what it showed
            // before the tap was not the game's picture: aim again.
            Note(s, changedElsewhere ? "the picture changed away from the check; again"
                                     : "the window moved under the check; again");
            --s->checks;
            ++s->moved;
            return Check(s, retries + 1);
        }
        Fail(s, "a tap at " + Text(wx, wy) + " changed nothing in 5 s");
        return false;
    }
    int64_t took = tookUs / 1000;
    s->worstMs = std::max(s->worstMs, took);
    s->within[took <= ANSWER_MS ? 0 : took <= 250 ? 1 : took <= 1000 ? 2 : 3] += 1;
    if (took > ANSWER_MS) {
        ++s->late;
        Held held = ReadTrace(s, startUs, static_cast<double>(took));
        // Where the time went: before the game had the press (the server's handling and
        // delivery of it, when the game was asleep), in the game from then to its present, and
        // after the present until the server reported the drawing.
        const char* blame = "untraced";
        if (held.taken >= 0 && held.answering >= 0) {
            double from = held.idle && held.woke >= 0 ? held.woke : 0;
            double inGame = held.answering - from;
            double outside = from + std::max(0.0, static_cast<double>(took) - held.answering);
            blame = inGame >= outside ? "the game" : "the X server";
            ++(inGame >= outside ? s->heldByGame : s->heldByServer);
        } else {
            ++s->untraced;
        }
        std::fprintf(stderr,
                     "storm: check %lld drawn after %lld ms, held by %s: the game %s at the "
                     "tap; the server stamped the press at %.1f ms, the game woke at %.1f, took "
                     "the press at %.1f, presented at %.1f and last before the answer at %.1f; "
                     "before it:\n",
                     static_cast<long long>(s->checks), static_cast<long long>(took), blame,
                     held.idle ? "slept" : "was busy", held.serverHad, held.woke, held.taken,
                     held.presented, held.answering);
        size_t from = s->recent.size() > 8 ? s->recent.size() - 8 : 0;
        for (size_t i = from; i < s->recent.size(); ++i) {
            std::fprintf(stderr, "    %s\n", s->recent[i].c_str());
        }
        for (const std::string& window : above) {
            std::fprintf(stderr, "    over the window at the tap: %s\n", window.c_str());
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_storm SEED ACTIONS [BURST]\n");
        return 2;
    }
    signal(SIGINT, AskStop);
    signal(SIGTERM, AskStop);
    Storm s;
    uint32_t seed = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    int64_t total = std::strtoll(argv[2], nullptr, 10);
    int32_t burst = argc > 3 ? std::atoi(argv[3]) : 25;
    s.random.seed(seed);
    if (!XTestStart(&s.x, SCREEN_W, SCREEN_H) || !XTestStartWindowManager(&s.x)) {
        std::fprintf(stderr, "storm: %s\n", s.x.error.c_str());
        return 2;
    }
    char pattern[] = "/tmp/tovrin-storm-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return 2;
    }
    s.runtime = pattern;
    chmod(pattern, 0700);
    s.trace = s.runtime + "/trace";
    {
        // The server's clock against ours, read between two looks at ours.
        int64_t before = NowMs();
        uint32_t server = XTestServerTime(&s.x);
        int64_t after = NowMs();
        s.serverOffset = static_cast<int32_t>(server - static_cast<uint32_t>((before + after) / 2));
    }
    bool clean = StartGame(&s);
    int64_t began = NowMs();
    int64_t reported = began;
    while (clean && s.actions < total && stopAsked == 0) {
        for (int32_t i = 0; i < burst && s.actions < total && stopAsked == 0; ++i) {
            Act(&s);
            clean = ReapSeconds(&s, false);
        }
        clean = clean && Check(&s);
        if (NowMs() - reported > 60000) {
            reported = NowMs();
            std::printf("storm: %lld actions, %lld checks, %lld s\n",
                        static_cast<long long>(s.actions), static_cast<long long>(s.checks),
                        static_cast<long long>((reported - began) / 1000));
            std::fflush(stdout);
        }
    }
    int64_t seconds = (NowMs() - began) / 1000;
    std::printf("storm: seed %u, %lld actions in %lld s, %lld checks, %lld answered late (over "
                "%d ms), slowest %lld ms, %lld second starts over 10 s, %lld restarts after "
                "the exit question: %s\n",
                seed, static_cast<long long>(s.actions), static_cast<long long>(seconds),
                static_cast<long long>(s.checks), static_cast<long long>(s.late), ANSWER_MS,
                static_cast<long long>(s.worstMs), static_cast<long long>(s.slowSeconds),
                static_cast<long long>(s.restarts),
                !clean ? "FAULT" : (stopAsked != 0 ? "clean, stopped early" : "clean"));
    std::printf("storm: answers drawn within 100 ms %lld, 250 ms %lld, 1 s %lld, later %lld; "
                "late ones held by the game %lld, by the X server %lld, untraced %lld; %lld "
                "aimed again; %lld panels under the focus ring; %lld waits for a window over "
                "ours; the server's clock is ours %+d ms\n",
                static_cast<long long>(s.within[0]), static_cast<long long>(s.within[1]),
                static_cast<long long>(s.within[2]), static_cast<long long>(s.within[3]),
                static_cast<long long>(s.heldByGame), static_cast<long long>(s.heldByServer),
                static_cast<long long>(s.untraced), static_cast<long long>(s.moved),
                static_cast<long long>(s.ringed), static_cast<long long>(s.covered),
                s.serverOffset);
    XTestKill(&s.game);
    for (XTestChild& child : s.seconds) {
        XTestKill(&child);
    }
    XTestStop(&s.x);
    std::filesystem::remove_all(s.runtime);
    if (clean) {
        // No fault: the games' journals show nothing worth keeping.
        for (int64_t start = 1; start <= s.restarts + 1; ++start) {
            std::filesystem::remove(s.runtime + "-game-" + std::to_string(start) + ".journal");
        }
    }
    return clean ? 0 : 1;
}
