// surface.cpp: the screen surface's start-up checks, its pixel writers and the whole-frame present.
#include <cstring>

#include "display/display.h"

namespace {

constexpr uint16_t DISPLAY_MODE_BYTES = 192;

// The surface's buffers and whole-frame copy assume display memory packed row after row, 2 bytes
// a pixel; any other layout would be drawn scrambled or past the end of the buffers.
constexpr int32_t SERVED_X_PITCH = 2;
// At 240 pixels a row this comes to 480 bytes, so rows follow each other without padding and run
// downwards; a negative pitch is refused too.
constexpr int32_t SERVED_Y_PITCH = SCREEN_WIDTH * SERVED_X_PITCH;

const char DEPTH_MESSAGE[] = "The display not less than 65536 colours is required.";
const char CODING_MESSAGE[] = "The given coding of colour is not supported by the program.";
const char DIMENSION_MESSAGE[] = "The given screen dimension is not supported by the program.";
const char LAYOUT_MESSAGE[] =
    "The given layout of the display memory is not supported by the program.";
const char ERROR_CAPTION[] = "Error";

// Marks the surface unusable and tells the player why; a message box that cannot even be shown
// leaves the out-of-memory status behind.
void Refuse(ScreenSurface* surface, const char* text) {
    // E_FAIL is stored before the box opens, so the surface already counts as unusable while the
    // message is on screen.
    surface->status = E_FAIL;
    int32_t result = MessageBox(nullptr, text, ERROR_CAPTION, MB_OK);
    if (result == 0) {
        surface->status = E_OUTOFMEMORY;
    }
    surface->messageResult = result;
}

// Writes byte by byte, so the order doesn't depend on the processor and the destination needs no
// alignment: 0x061F is stored as 1F 06.
void StoreLowByteFirst(uint8_t* destination, uint32_t value) {
    destination[0] = static_cast<uint8_t>(value & 0xFF);
    destination[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

} // namespace

// Byte 0 of the source is skipped; blue, green and red each keep their top five bits. Blue 0xFF,
// green 0x80 and red 0x08 give 31 + (16 << 5) + (1 << 10) = 0x061F.
int32_t WritePixel555(ScreenSurface* surface, uint8_t* destination, const uint8_t* source) {
    surface->pixel555 = static_cast<uint32_t>(source[1] >> 3) |
                        static_cast<uint32_t>(source[2] >> 3) << 5 |
                        static_cast<uint32_t>(source[3] >> 3) << 10;
    StoreLowByteFirst(destination, surface->pixel555);
    return 1;
}

// Green keeps six bits here, which pushes red up to bit 11: blue 0xFF, green 0x80 and red 0x08
// give 31 + (32 << 5) + (1 << 11) = 0x0C1F.
int32_t WritePixel565(ScreenSurface* surface, uint8_t* destination, const uint8_t* source) {
    surface->pixel565 = static_cast<uint32_t>(source[1] >> 3) |
                        static_cast<uint32_t>(source[2] >> 2) << 5 |
                        static_cast<uint32_t>(source[3] >> 3) << 11;
    StoreLowByteFirst(destination, surface->pixel565);
    return 1;
}

int32_t WriteNothing(ScreenSurface* surface, uint8_t* destination, const uint8_t* source) {
    (void)surface;
    (void)destination;
    (void)source;
    return 1;
}

ScreenSurface* InitSurface(ScreenSurface* surface, WindowHandle window) {
    std::memset(&surface->displaySettings, 0, sizeof(surface->displaySettings));
    surface->displaySettings.size = DISPLAY_MODE_BYTES;
    surface->displaySettings.fields = DM_DISPLAYORIENTATION;
    ChangeDisplaySettingsEx(nullptr, &surface->displaySettings, window, CDS_TEST, nullptr);
    if (surface->displaySettings.orientation != DMDO_0) {
        EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &surface->displaySettings);
        surface->displaySettings.fields = DM_DISPLAYORIENTATION;
        ChangeDisplaySettingsEx(nullptr, &surface->displaySettings, nullptr, 0, nullptr);
    }

    // Read after the orientation calls, so that size and pitches describe the mode those calls
    // leave behind.
    surface->display = GXGetDisplayProperties();
    surface->is240x320 = surface->display.width == static_cast<uint32_t>(SCREEN_WIDTH) &&
                         surface->display.height == static_cast<uint32_t>(SCREEN_HEIGHT);
    surface->status = 0;
    // -1 means no writer is chosen yet. Drawing code uses this value directly as an index into
    // writers, so CheckSurface has to return 0 before anything is drawn.
    surface->writerIndex = -1;
    if (surface->display.bitsPerPixel < 16) {
        Refuse(surface, DEPTH_MESSAGE);
    }
    surface->writers[0] = WritePixel555;
    surface->writers[1] = WritePixel565;
    surface->writers[2] = WriteNothing;
    return surface;
}

// Runs after InitSurface and returns 0 only for a display the program can draw on. A refusal made
// there is returned at once, without a second message.
int32_t CheckSurface(ScreenSurface* surface) {
    if (surface->status != 0) {
        return surface->status;
    }
    // The tests run in order and the last match wins: with both the 555 and 565 bits set, index 1
    // is used, and the 888 bit cancels either choice.
    uint32_t format = surface->display.format;
    if ((format & kfDirect555) != 0) {
        surface->writerIndex = 0;
    }
    if ((format & kfDirect565) != 0) {
        surface->writerIndex = 1;
    }
    if ((format & kfDirect888) != 0) {
        surface->writerIndex = -1;
    }
    if (surface->writerIndex < 0) {
        Refuse(surface, CODING_MESSAGE);
    }
    // Judged apart from the coding, so a display failing both checks shows two messages and keeps
    // the status of the second.
    if (!surface->is240x320) {
        Refuse(surface, DIMENSION_MESSAGE);
    } else if (surface->display.xPitch != SERVED_X_PITCH ||
               surface->display.yPitch != SERVED_Y_PITCH) {
        // Only asked of a 240 x 320 display: of any other size the dimension message says it all.
        Refuse(surface, LAYOUT_MESSAGE);
    }
    return surface->status;
}

int32_t OpenDisplay(ScreenSurface* surface, WindowHandle window) {
    (void)surface;
    GXOpenDisplay(window, GX_FULLSCREEN);
    return 1;
}

void CloseDisplay(ScreenSurface* surface) {
    (void)surface;
    GXCloseDisplay();
}

// Copies the back buffer as one block, which is correct only for the packed layout CheckSurface
// accepts.
int32_t Present(ScreenSurface* surface) {
    surface->frameBuffer = nullptr;
    surface->frameBuffer = static_cast<uint8_t*>(GXBeginDraw());
    // Without display memory this frame is skipped, and GXEndDraw is not called because no drawing
    // began. The back buffer keeps its picture for the next call, and the caller gets 1 either
    // way.
    if (surface->frameBuffer == nullptr) {
        return 1;
    }
    std::memcpy(surface->frameBuffer, surface->backBuffer, FRAME_BYTES);
    GXEndDraw();
    return 1;
}
