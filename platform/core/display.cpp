// display.cpp: the direct display and the display settings.
//
// The core owns display memory. A present hands it to the device only when it differs from the
// frame shown last: the game repaints whenever its queue is empty, and an idle game must not
// cost an upload per repaint.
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
};

DisplayState display{};

constexpr uint32_t DISPLAY_FREQUENCY = 60;
constexpr uint32_t DISPLAY_MODE_FIELDS = DM_DISPLAYORIENTATION;

bool IsOrientation(uint32_t value) {
    return value == DMDO_0 || value == DMDO_90 || value == DMDO_180 || value == DMDO_270;
}

} // namespace

GXDisplayProperties GXGetDisplayProperties() {
    return DeviceDisplayProperties();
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
    if (!display.anythingShown || std::memcmp(display.memory, display.shown, DISPLAY_BYTES) != 0) {
        std::memcpy(display.shown, display.memory, DISPLAY_BYTES);
        display.anythingShown = true;
        DeviceShowFrame(display.shown);
    }
    if (coreObservers.present != nullptr) {
        coreObservers.present(display.shown);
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
            mode->orientation = DeviceOrientation();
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
        DeviceSetOrientation(mode->orientation);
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
    GXDisplayProperties properties = DeviceDisplayProperties();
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

void CoreResetDisplay() {
    display = DisplayState{};
}
