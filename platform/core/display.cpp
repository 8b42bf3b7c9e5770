// display.cpp: the direct display and the display settings.
//
// The core owns display memory. A present hands it to the device only when it differs from the
// frame shown last, with the band that changed: the game repaints after every message, and a
// repaint that changes nothing must cost no upload.
#include <cstring>

#include "platform/core/core.h"
#include "platform/device.h"

namespace {

struct DisplayState {
    uint8_t memory[DISPLAY_BYTES];
    uint8_t shown[DISPLAY_BYTES];
    bool open;
    bool drawing;
    bool anythingShown;
    uint32_t presents;
    uint32_t shownSerial;
};

DisplayState display{};

constexpr uint32_t DISPLAY_FREQUENCY = 60;
constexpr uint32_t DISPLAY_MODE_FIELDS = DM_DISPLAYORIENTATION;

constexpr int32_t ROW_BYTES = DEVICE_WIDTH * 2;

bool IsOrientation(uint32_t value) {
    return value == DMDO_0 || value == DMDO_90 || value == DMDO_180 || value == DMDO_270;
}

// The first pixel before `limit` in which two rows differ, or `limit`; four pixels are compared
// at a time.
int32_t FirstDifference(const uint8_t* a, const uint8_t* b, int32_t limit) {
    int32_t x = 0;
    for (; x + 4 <= limit; x += 4) {
        uint64_t p = 0;
        uint64_t q = 0;
        std::memcpy(&p, a + x * 2, 8);
        std::memcpy(&q, b + x * 2, 8);
        if (p != q) {
            break;
        }
    }
    for (; x < limit; ++x) {
        if (a[x * 2] != b[x * 2] || a[x * 2 + 1] != b[x * 2 + 1]) {
            return x;
        }
    }
    return limit;
}

// One past the last pixel at or after `limit` in which two rows differ, or `limit`.
int32_t LastDifference(const uint8_t* a, const uint8_t* b, int32_t limit) {
    int32_t x = DEVICE_WIDTH;
    for (; x - 4 >= limit; x -= 4) {
        uint64_t p = 0;
        uint64_t q = 0;
        std::memcpy(&p, a + (x - 4) * 2, 8);
        std::memcpy(&q, b + (x - 4) * 2, 8);
        if (p != q) {
            break;
        }
    }
    for (; x > limit; --x) {
        if (a[(x - 1) * 2] != b[(x - 1) * 2] || a[(x - 1) * 2 + 1] != b[(x - 1) * 2 + 1]) {
            return x;
        }
    }
    return limit;
}

// The smallest band holding every pixel in which the frames differ; false when none does. Rows
// are compared whole first, so an unchanged frame costs one pass of memcmp.
bool ChangedBand(const uint8_t* now, const uint8_t* before, DeviceRect* band) {
    int32_t top = 0;
    while (top < DEVICE_HEIGHT &&
           std::memcmp(now + top * ROW_BYTES, before + top * ROW_BYTES, ROW_BYTES) == 0) {
        ++top;
    }
    if (top == DEVICE_HEIGHT) {
        return false;
    }
    int32_t bottom = DEVICE_HEIGHT;
    while (std::memcmp(now + (bottom - 1) * ROW_BYTES, before + (bottom - 1) * ROW_BYTES,
                       ROW_BYTES) == 0) {
        --bottom;
    }
    int32_t left = DEVICE_WIDTH;
    int32_t right = 0;
    for (int32_t row = top; row < bottom; ++row) {
        const uint8_t* a = now + row * ROW_BYTES;
        const uint8_t* b = before + row * ROW_BYTES;
        left = FirstDifference(a, b, left);
        right = LastDifference(a, b, right);
    }
    *band = DeviceRect{left, top, right, bottom};
    return true;
}

} // namespace

GXDisplayProperties GXGetDisplayProperties() {
    return CoreHandheldState().display;
}

int32_t GXOpenDisplay(WindowHandle window, uint32_t flags) {
    CoreRecordCall(CALL_OPEN_DISPLAY, window, 0, 0, 0, 0, 0, flags, 0);
    if (!CoreIsWindow(window)) {
        return 0;
    }
    display.open = true;
    return 1;
}

void* GXBeginDraw() {
    if (!display.open) {
        return nullptr;
    }
    display.drawing = true;
    return display.memory;
}

int32_t GXEndDraw() {
    if (!display.open || !display.drawing) {
        return 0;
    }
    display.drawing = false;
    display.presents++;
    DeviceRect changed{0, 0, DEVICE_WIDTH, DEVICE_HEIGHT};
    if (!display.anythingShown || ChangedBand(display.memory, display.shown, &changed)) {
        if (display.anythingShown) {
            CoreNoteFrame(display.shown, display.memory, changed);
        }
        // Only the rows of the band differ from what was shown: they are all that is copied.
        size_t first = static_cast<size_t>(changed.top) * ROW_BYTES;
        std::memcpy(display.shown + first, display.memory + first,
                    static_cast<size_t>(changed.bottom - changed.top) * ROW_BYTES);
        display.anythingShown = true;
        display.shownSerial++;
        // A fast replay shows only its last frame, when it ends.
        if (!CoreJournalFast()) {
            DeviceShowFrame(display.shown, changed);
        }
    }
    if (coreHooks.present != nullptr) {
        coreHooks.present(display.shown);
    }
    return 1;
}

int32_t GXCloseDisplay() {
    CoreRecordCall(CALL_CLOSE_DISPLAY, nullptr, 0, 0, 0, 0, 0, 0, 0);
    bool wasOpen = display.open;
    display.open = false;
    display.drawing = false;
    return wasOpen ? 1 : 0;
}

int32_t ChangeDisplaySettingsEx(const char* deviceName, DisplayMode* mode, WindowHandle window,
                                uint32_t flags, void* extra) {
    (void)deviceName;
    (void)extra;
    CoreRecordCall(CALL_CHANGE_DISPLAY_SETTINGS, window, 0, 0, 0, 0, 0, flags, 0);
    if (mode == nullptr) {
        return (flags & CDS_TEST) != 0 ? DISP_CHANGE_BADPARAM : DISP_CHANGE_SUCCESSFUL;
    }
    bool orientation = (mode->fields & DM_DISPLAYORIENTATION) != 0;
    if ((flags & CDS_TEST) != 0) {
        if (orientation) {
            mode->orientation = CoreHandheldState().orientation;
        }
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (flags != 0) {
        return DISP_CHANGE_BADPARAM;
    }
    if (orientation) {
        if (!IsOrientation(mode->orientation)) {
            return DISP_CHANGE_BADMODE;
        }
        // The handheld turns its picture; a host window has no rotation of its own, so the
        // request is only remembered.
        CoreHandheldState().orientation = mode->orientation;
    }
    return DISP_CHANGE_SUCCESSFUL;
}

int32_t EnumDisplaySettings(const char* deviceName, uint32_t modeNumber, DisplayMode* mode) {
    (void)deviceName;
    CoreRecordCall(CALL_ENUM_DISPLAY_SETTINGS, nullptr, 0, 0, 0, 0, 0, modeNumber, 0);
    // One mode only: the display's own, described unrotated, so that applying it undoes a
    // rotation.
    if (mode == nullptr || (modeNumber != ENUM_CURRENT_SETTINGS && modeNumber != 0)) {
        return 0;
    }
    GXDisplayProperties properties = CoreHandheldState().display;
    std::memset(mode, 0, sizeof(*mode));
    static const char NAME[] = "Display";
    std::memcpy(mode->deviceName, NAME, sizeof(NAME));
    mode->size = sizeof(DisplayMode);
    mode->fields = DISPLAY_MODE_FIELDS;
    mode->orientation = DMDO_0;
    mode->bitsPerPixel = static_cast<uint32_t>(properties.bitsPerPixel);
    mode->pixelsWidth = properties.width;
    mode->pixelsHeight = properties.height;
    mode->displayFrequency = DISPLAY_FREQUENCY;
    return 1;
}

const uint8_t* CoreShownFrame() {
    return display.shown;
}
bool CoreDisplayOpen() {
    return display.open;
}
uint32_t CorePresentCount() {
    return display.presents;
}
uint32_t CoreShownSerial() {
    return display.shownSerial;
}
void CoreShowLastFrame() {
    if (display.anythingShown) {
        DeviceShowFrame(display.shown, DeviceRect{0, 0, DEVICE_WIDTH, DEVICE_HEIGHT});
    }
}

void CoreResetDisplay() {
    display = DisplayState{};
}
