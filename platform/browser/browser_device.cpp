// browser_device.cpp: the device in a web page, for the game built with Emscripten: the canvas,
// the pointer, the page's visibility and dialog, and the program's main().
//
// The game keeps its shape: its handlers sleep and its message loop blocks. Both waits unwind to
// the browser through Asyncify (browser_device.js), so the page stays responsive and an idle
// game costs nothing: a wait without a timeout sets no timer and wakes only on an event.
#include <emscripten.h>

#include <cstdint>
#include <cstring>

#include "platform/browser/browser_access.h"
#include "platform/device.h"
#include "platform/platform.h"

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
}

namespace {

// The page's event records carry these numbers (browser_device.js).
static_assert(INPUT_PEN_DOWN == 0 && INPUT_PEN_UP == 1 && INPUT_KEY_DOWN == 2 &&
              INPUT_KEY_UP == 3 && INPUT_FOCUS_LOST == 4 && INPUT_RESUME == 5 && INPUT_CLOSE == 6 &&
              INPUT_REDRAW == 7);

constexpr int32_t ICON_MOST = 256;

struct BrowserState {
    bool seedChecked; // the page's test seed was looked for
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
    if (!browser.seedChecked) {
        browser.seedChecked = true;
        // The page's ?seed=N: the start has seeded the generator from the clock and drawn
        // nothing from it yet, so seeding it again here deals the games of that seed, exactly
        // as the headless device's tests do right after the start.
        const int32_t seed = BrowserSeed();
        if (seed >= 0) {
            SeedRandom(static_cast<uint32_t>(seed));
        }
    }
    if (HandEvents() > 0) {
        return true;
    }
    // Nothing waits: what the program did is all done, so the page's elements follow it now.
    BrowserAccessSync();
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
    const int32_t exitCode = CoreRunProgram("");
    BrowserProgramEnded(exitCode);
    return exitCode;
}
