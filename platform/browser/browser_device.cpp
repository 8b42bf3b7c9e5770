// browser_device.cpp: the device in a web page, for the game built with Emscripten: the canvas,
// the pointer, the page's visibility and dialog, and the program's main().
//
// The game keeps its shape: its handlers sleep and its message loop blocks. Both waits unwind to
// the browser through Asyncify (browser_device.js), so the page stays responsive and an idle
// game costs nothing: a wait without a timeout sets no timer and wakes only on an event.
#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/browser/browser_access.h"
#include "platform/device.h"
#include "platform/journal.h"

extern "C" {
// browser_device.js
void BrowserInstall();
int32_t BrowserOpenWindow(const char* title, const uint8_t* iconRgba, int32_t iconWidth,
                          int32_t iconHeight);
void BrowserShowWindow(int32_t visible, int32_t raise);
void BrowserPutFrame(const uint8_t* rgba, int32_t left, int32_t top, int32_t right, int32_t bottom);
int32_t BrowserMessageBox(const char* text, const char* caption);
void BrowserWait(uint32_t timeoutMs);
int32_t BrowserTakeEvent(int32_t* event);
double BrowserTicks();
int32_t BrowserSeed();
void BrowserProgramEnded(int32_t exitCode);
// browser_keep.js
int32_t BrowserJournalPlan(int32_t* size);
int32_t BrowserReplayFast();
void BrowserJournalCopy(uint8_t* out);
void BrowserJournalWrite(const uint8_t* bytes, int32_t size);
void BrowserJournalDrop(const char* line);
void BrowserJournalRefused(const char* line);
void BrowserJournalFailed(const char* line);
void BrowserJournalReplayed(int32_t result, const char* line, double milliseconds);
void BrowserJournalEnded();
}

namespace {

// The page's event records carry these numbers (browser_device.js).
static_assert(INPUT_PEN_DOWN == 0 && INPUT_PEN_UP == 1 && INPUT_KEY_DOWN == 2 &&
              INPUT_KEY_UP == 3 && INPUT_FOCUS_LOST == 4 && INPUT_RESUME == 5 && INPUT_CLOSE == 6 &&
              INPUT_REDRAW == 7);

constexpr int32_t ICON_MOST = 256;

// What the program does with a journal, as the page decides before it starts (browser_keep.js).
enum BrowserPlan : int32_t {
    PLAN_KEEP,    // a new game, its journal kept in the page's storage
    PLAN_RESUME,  // the kept game brought back at once, then kept on
    PLAN_WATCH,   // ?replay=URL: the fetched journal at the game's pace, then the end
    PLAN_ALONE,   // a game not kept: another tab keeps one, or the page cannot keep
    PLAN_NOTHING, // ?replay=URL could not be fetched: the page says why, nothing runs
};

struct BrowserState {
    BrowserPlan plan;
    bool replayReported; // the end of the replay was told to the page
    double replayStart;
    // The canvas's copy of the display: red, green, blue, alpha a pixel, rows from the top. The
    // page's ImageData stands on this memory, so a changed band is converted here once and put.
    alignas(16) uint8_t rgba[DEVICE_WIDTH * DEVICE_HEIGHT * 4];
    uint8_t icon[ICON_MOST * ICON_MOST * 4];
    uint8_t benchCopy[DEVICE_FRAME_BYTES];
    uint32_t colours[65536];
    bool coloursFilled;
};

BrowserState browser{};
volatile uint8_t benchSink = 0;

// 5-6-5 to 8 bits a channel, each channel's bits repeated into its low bits so that full white
// stays full white: the canvas's 32-bit word of every 16-bit value (red in its lowest byte, as
// the canvas's bytes lie on a little-endian machine, which WebAssembly always is). A table of
// all 65536 is made once; a pixel is then one look-up.
void FillColourTable() {
    for (uint32_t value = 0; value < 65536; ++value) {
        const uint32_t red = value >> 11;
        const uint32_t green = (value >> 5) & 0x3F;
        const uint32_t blue = value & 0x1F;
        browser.colours[value] = (red << 3 | red >> 2) | (green << 2 | green >> 4) << 8 |
                                 (blue << 3 | blue >> 2) << 16 | 0xFF000000u;
    }
    browser.coloursFilled = true;
}

void ConvertBand(const uint8_t* frame, DeviceRect band) {
    if (!browser.coloursFilled) {
        FillColourTable();
    }
    const int32_t width = band.right - band.left;
    for (int32_t y = band.top; y < band.bottom; ++y) {
        const uint8_t* in = frame + (y * DEVICE_WIDTH + band.left) * 2;
        uint8_t* out = browser.rgba + (y * DEVICE_WIDTH + band.left) * 4;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t word = browser.colours[in[x * 2] | in[x * 2 + 1] << 8];
            std::memcpy(out + x * 4, &word, sizeof word);
        }
    }
}

void WriteJournal(void* context, const uint8_t* bytes, size_t size) {
    (void)context;
    BrowserJournalWrite(bytes, static_cast<int32_t>(size));
}

// Once a replay has ended: the page hears how, and a kept game that fails a check is not this
// program's (an older build's, or damaged where its frames no longer match).
void NoteReplayEnd() {
    if (browser.replayReported || JournalReplaying() || JournalReplayResult() == JOURNAL_IDLE) {
        return;
    }
    browser.replayReported = true;
    BrowserJournalReplayed(JournalReplayResult(), JournalReplayLine().c_str(),
                           emscripten_get_now() - browser.replayStart);
    if (browser.plan == PLAN_RESUME && JournalReplayResult() == JOURNAL_FAILED) {
        BrowserJournalFailed(JournalReplayLine().c_str());
    }
}

// Starts what the page's plan asks for before the program runs; false when nothing is to run.
bool StartJournal() {
    int32_t size = 0;
    browser.plan = static_cast<BrowserPlan>(BrowserJournalPlan(&size));
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0) {
        BrowserJournalCopy(bytes.data());
    }
    const JournalSink sink{WriteJournal, nullptr};
    std::string line;
    Journal journal;
    if (browser.plan == PLAN_RESUME || browser.plan == PLAN_WATCH) {
        if (!JournalRead(bytes.data(), bytes.size(), &journal, &line)) {
            if (browser.plan == PLAN_WATCH) {
                BrowserJournalRefused(line.c_str());
                return false;
            }
            BrowserJournalDrop(line.c_str());
            browser.plan = PLAN_KEEP;
        } else if (browser.plan == PLAN_RESUME && !journal.records.empty() &&
                   journal.records.back().kind == JOURNAL_END) {
            // Its program ended (and the page went before it could forget the game).
            BrowserJournalDrop("the kept game had ended");
            browser.plan = PLAN_KEEP;
        }
    }
    if (browser.plan == PLAN_NOTHING) {
        return false;
    }
    if (browser.plan == PLAN_KEEP || browser.plan == PLAN_ALONE) {
        // The page's ?seed=N deals the games of that seed. Given as the start's own seed, the
        // journal's header holds it and any device replays the game as it was played here.
        const int32_t seed = BrowserSeed();
        if (seed >= 0) {
            CoreGiveStartSeed(static_cast<uint32_t>(seed));
        }
        JournalStartRecording(sink);
        return true;
    }
    JournalReplayOptions options;
    // ?replay=URL&fast: checked frame by frame all the same, its pauses skipped and only its
    // last frame shown, so that a test or a player sees at once whether it holds.
    options.fast = browser.plan == PLAN_WATCH && BrowserReplayFast() != 0;
    if (browser.plan == PLAN_RESUME) {
        // At once, and then the player's game, kept on from where it was.
        options.fast = true;
        options.thenPlay = true;
        options.linked = true;
        options.thenRecord = sink;
    }
    browser.replayStart = emscripten_get_now();
    return JournalStartReplay(bytes.data(), bytes.size(), options, &line);
}

// Hands every event the page has queued to the core; how many there were.
int32_t HandEvents() {
    int32_t handed = 0;
    int32_t event[3] = {0, 0, 0};
    while (BrowserTakeEvent(event) != 0) {
        if (event[0] >= BROWSER_ACCESS_ACTION) {
            BrowserAccessInput(event[0], event[1], event[2]);
        } else {
            CoreInput(static_cast<DeviceInput>(event[0]), event[1], event[2]);
        }
        ++handed;
    }
    return handed;
}

} // namespace

bool DeviceOpenWindow(const char* title, const char* className, const DeviceIcon* icon) {
    (void)className;
    int32_t width = 0;
    int32_t height = 0;
    if (icon != nullptr && icon->pixels != nullptr && icon->width > 0 && icon->height > 0 &&
        icon->width <= ICON_MOST && icon->height <= ICON_MOST) {
        width = icon->width;
        height = icon->height;
        // Stored 0, blue, green, red from the bottom row; the page wants RGBA from the top.
        for (int32_t row = 0; row < height; ++row) {
            const uint8_t* in = icon->pixels + static_cast<size_t>(height - 1 - row) * width * 4;
            uint8_t* out = browser.icon + static_cast<size_t>(row) * width * 4;
            for (int32_t column = 0; column < width; ++column) {
                out[0] = in[3];
                out[1] = in[2];
                out[2] = in[1];
                out[3] = 0xFF;
                in += 4;
                out += 4;
            }
        }
    }
    return BrowserOpenWindow(title != nullptr ? title : "", width > 0 ? browser.icon : nullptr,
                             width, height) != 0;
}

void DeviceShowWindow(bool visible, bool raise) {
    BrowserShowWindow(visible ? 1 : 0, raise ? 1 : 0);
    if (visible) {
        BrowserAccessShowAgain();
    }
}

void DeviceShowFrame(const uint8_t* frame, DeviceRect changed) {
    if (changed.left < 0) {
        changed.left = 0;
    }
    if (changed.top < 0) {
        changed.top = 0;
    }
    if (changed.right > DEVICE_WIDTH) {
        changed.right = DEVICE_WIDTH;
    }
    if (changed.bottom > DEVICE_HEIGHT) {
        changed.bottom = DEVICE_HEIGHT;
    }
    if (changed.left >= changed.right || changed.top >= changed.bottom) {
        return;
    }
    ConvertBand(frame, changed);
    BrowserPutFrame(browser.rgba, changed.left, changed.top, changed.right, changed.bottom);
}

int32_t DeviceMessageBox(const char* text, const char* caption) {
    return BrowserMessageBox(text != nullptr ? text : "", caption != nullptr ? caption : "");
}

// The start seeds the game's generator with this count, as the handheld seeded it with the time
// since the system started. Counted from the page's own start, it would be the page's loading
// time, nearly the same at every visit; counted from the page's time origin it is the system's
// clock when the page began, and steady from there. Its low 32 bits wrap after 49 days, as the
// handheld's did, and every user of it takes unsigned differences.
uint32_t DeviceTicks() {
    return static_cast<uint32_t>(static_cast<uint64_t>(BrowserTicks()));
}

void DeviceSleep(uint32_t milliseconds) {
    // The program animates: events wait until it is done, but a description it published
    // meanwhile (a panel starting to slide in) reaches the page before the page runs again.
    BrowserAccessSyncChanged();
    emscripten_sleep(milliseconds);
}

bool DeviceWaitForInput(uint32_t timeoutMs) {
    NoteReplayEnd();
    if (HandEvents() > 0) {
        return true;
    }
    // Nothing waits: what the program did is all done, so the page's elements follow it now;
    // a kept game brought back at once shows only where it ends, and so do they.
    if (!(browser.plan == PLAN_RESUME && JournalReplaying())) {
        BrowserAccessSync();
    }
    if (timeoutMs == 0) {
        return true;
    }
    BrowserWait(timeoutMs);
    HandEvents();
    // A page can always give more input: the program ends only by its own quit.
    return true;
}

// For the benchmarks (bench/browser): what a present costs, a whole frame converted and put,
// against a plain copy of the frame; milliseconds for `count` of them.
extern "C" EMSCRIPTEN_KEEPALIVE double BrowserBenchPresent(int32_t count) {
    const uint8_t* frame = CoreShownFrame();
    const double start = emscripten_get_now();
    for (int32_t i = 0; i < count; ++i) {
        DeviceShowFrame(frame, DeviceRect{0, 0, DEVICE_WIDTH, DEVICE_HEIGHT});
    }
    return emscripten_get_now() - start;
}

// The conversion alone, without putting the picture on the canvas.
extern "C" EMSCRIPTEN_KEEPALIVE double BrowserBenchConvert(int32_t count) {
    const uint8_t* frame = CoreShownFrame();
    const double start = emscripten_get_now();
    for (int32_t i = 0; i < count; ++i) {
        ConvertBand(frame, DeviceRect{0, 0, DEVICE_WIDTH, DEVICE_HEIGHT});
        benchSink = browser.rgba[i % sizeof browser.rgba];
    }
    return emscripten_get_now() - start;
}

extern "C" EMSCRIPTEN_KEEPALIVE double BrowserBenchCopy(int32_t count) {
    const uint8_t* frame = CoreShownFrame();
    const double start = emscripten_get_now();
    for (int32_t i = 0; i < count; ++i) {
        std::memcpy(browser.benchCopy, frame, DEVICE_FRAME_BYTES);
        // A byte of every copy is read, so no copy can be left out.
        benchSink = browser.benchCopy[i % DEVICE_FRAME_BYTES];
    }
    return emscripten_get_now() - start;
}

int main() {
    BrowserInstall();
    if (!StartJournal()) {
        return 2;
    }
    const int32_t exitCode = CoreRunProgram("");
    JournalEndReplay();
    NoteReplayEnd();
    BrowserJournalEnded();
    BrowserProgramEnded(exitCode);
    return exitCode;
}
