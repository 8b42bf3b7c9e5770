// desktop_present.cpp: the picture in the desktop window, drawn by the device itself.
//
// On X11 the window's own pixels (SDL's window surface, shared memory with the X server) take the
// picture: a changed band of the 5-6-5 frame is converted through two byte tables, scaled sharply
// to fill the window (or by the largest whole factor that fits, in the whole-number mode) and
// handed over as one rectangle, so a one-cell change costs a cell and no OpenGL stack is loaded
// for a 240 x 320 picture. A small rectangle goes to the X server as a plain image request,
// copied into the connection, so that it needs no round trip to learn when the shared pixels may
// be written again. Where the host gives no window pixels of a plain 32-bit layout (Wayland,
// exotic X visuals), a streaming texture drawn by SDL's renderer shows it instead, in the same
// place but by nearest neighbour. Presents never wait for the vertical sync: a panel slide is
// hundreds of presents with a 6 ms sleep between them, and it must take about as long as its
// sleeps.
#include <SDL_syswm.h>

#include <cstdio>

#include "platform/desktop/desktop.h"
#include "platform/desktop/desktop_access.h"
#include "platform/device.h"
#include "platform/picture/picture_scale.h"

namespace {

struct PresentState {
    SDL_Window* window;
    bool ownPixels; // drawing into the window surface, not through a renderer
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    ColourTables tables;
    uint32_t tablesFormat; // the surface format the tables were built for
    // What the window surface holds: the whole picture and bars as of the last present, for the
    // surface that carries our mark, of exactly this place and size. Anything else must be drawn
    // whole again.
    bool surfaceDrawn;
    void* surfacePixels;
    int32_t surfaceWidth;
    int32_t surfaceHeight;
    bool reported; // a failure to draw was reported once; later ones keep quiet
    // The focus ring as it is in the window's pixels: over the target `ring`, or none.
    bool ringDrawn;
    DeviceRect ring;
#if defined(SDL_VIDEO_DRIVER_X11)
    // The window on SDL's own X connection, for small rectangles sent without shared memory.
    Display* display;
    Window xWindow;
    GC gc;
    XImage image; // describes the window surface; data and size are set at each use
#endif
};

// Below this many window pixels a changed rectangle is sent as image data (a 20 x 20 cell at
// scale 6 is 14400); above it the shared memory's single copy is worth the round trip.
constexpr int64_t DIRECT_PIXELS = 16384;

PresentState present{};
// Outlives the drawing state: the command line sets it before the window exists.
ScaleMode scaleMode = SCALE_FILL;

// The ring's two bands: dark outside, light inside, so it shows on the pale board, the gold
// panel and the blue and orange balls alike.
constexpr uint8_t RING_OUTER[3] = {20, 30, 110};
constexpr uint8_t RING_INNER[3] = {255, 255, 255};

// The device pixels the ring lies over, or false when the focus is hidden.
bool FocusRect(DeviceRect* rect) {
    int32_t focus = CoreFocus();
    if (focus < 0) {
        return false;
    }
    *rect = CoreTargets()->targets[focus].rect;
    return true;
}

// Each band as thick as a device pixel is wide in the window, at least one window pixel.
int32_t RingThickness(PictureRect picture) {
    int32_t scale = picture.width / DEVICE_WIDTH;
    return scale < 1 ? 1 : scale;
}

bool Overlaps(const DeviceRect& a, const DeviceRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// SDL_GetWindowSurface's pixels, when they are 4 bytes of 8-bit channels; null otherwise.
SDL_Surface* UsableSurface(SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) {
        return nullptr;
    }
    const SDL_PixelFormat* format = surface->format;
    if (format->BytesPerPixel != 4 || format->Rloss != 0 || format->Gloss != 0 ||
        format->Bloss != 0) {
        return nullptr;
    }
    if (present.tablesFormat != format->format) {
        BuildColourTables(&present.tables, format->Rshift, format->Gshift, format->Bshift);
        // An alpha channel, where the layout has one, is opaque.
        for (uint32_t& entry : present.tables.low) {
            entry |= format->Amask;
        }
        present.tablesFormat = format->format;
    }
    return surface;
}

void ReportOnce(const char* what) {
    if (!present.reported) {
        present.reported = true;
        std::fprintf(stderr, "tovrin: the desktop cannot draw into the window: %s (SDL: %s)\n",
                     what, SDL_GetError());
    }
}

WindowPixels PixelsOf(SDL_Surface* surface) {
    return WindowPixels{static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w,
                        surface->h};
}

// Draws the ring over `rect` into the window's pixels; the area it covers.
PictureRect PaintRing(SDL_Surface* surface, DeviceRect rect) {
    PictureRect picture = PicturePlace(scaleMode, surface->w, surface->h);
    PictureRect area = BandInWindow(rect, picture);
    const SDL_PixelFormat* format = surface->format;
    uint32_t outer = SDL_MapRGB(format, RING_OUTER[0], RING_OUTER[1], RING_OUTER[2]);
    uint32_t inner = SDL_MapRGB(format, RING_INNER[0], RING_INNER[1], RING_INNER[2]);
    DrawRing(area, RingThickness(picture), outer, inner, PixelsOf(surface));
    return area;
}

// A size change, a full-screen switch or a minimise makes SDL take new window pixels, often
// at the same address and of the same size as the old ones (a full screen minimised and
// restored, a window bounced to another height and back), but black. Only a mark in the
// surface itself tells the surface that was drawn from a new one: SDL makes each new surface
// with its user data cleared.
int surfaceMark = 0;

bool SurfaceIsDrawn(SDL_Surface* surface) {
    return present.surfaceDrawn && surface->userdata == &surfaceMark &&
           surface->pixels == present.surfacePixels && surface->w == present.surfaceWidth &&
           surface->h == present.surfaceHeight;
}

// The whole window: bars and the picture.
void DrawSurfaceWhole(SDL_Surface* surface, const uint8_t* frame) {
    WindowPixels pixels = PixelsOf(surface);
    if (frame != nullptr) {
        PictureRect picture = PicturePlace(scaleMode, surface->w, surface->h);
        PaintBars(picture, pixels);
        ScaleBand(present.tables, frame, WHOLE_DEVICE, picture, pixels);
        present.ringDrawn = FocusRect(&present.ring);
        if (present.ringDrawn) {
            PaintRing(surface, present.ring);
        }
    } else {
        present.ringDrawn = false;
        PaintBars(PictureRect{0, 0, 0, 0}, pixels); // all black until there is a frame
    }
    // Bars alone are no picture: the first frame must then be drawn whole.
    present.surfaceDrawn = frame != nullptr;
    surface->userdata = &surfaceMark;
    present.surfacePixels = surface->pixels;
    present.surfaceWidth = surface->w;
    present.surfaceHeight = surface->h;
    if (SDL_UpdateWindowSurface(present.window) != 0) {
        ReportOnce("the window's pixels were refused");
    }
    DesktopTrace("present whole %d %d", surface->w, surface->h);
}

void RenderTexture(bool withPicture) {
    SDL_SetRenderDrawColor(present.renderer, 0, 0, 0, 255);
    SDL_RenderClear(present.renderer);
    if (withPicture) {
        PictureRect picture = DesktopPicturePlace();
        SDL_Rect target{picture.x, picture.y, picture.width, picture.height};
        SDL_RenderCopy(present.renderer, present.texture, nullptr, &target);
        present.ringDrawn = FocusRect(&present.ring);
        if (present.ringDrawn) {
            PictureRect area = BandInWindow(present.ring, picture);
            int32_t thickness = RingThickness(picture);
            SDL_SetRenderDrawColor(present.renderer, RING_OUTER[0], RING_OUTER[1], RING_OUTER[2],
                                   255);
            for (int32_t k = 0; k < 2 * thickness; ++k) {
                if (k == thickness) {
                    SDL_SetRenderDrawColor(present.renderer, RING_INNER[0], RING_INNER[1],
                                           RING_INNER[2], 255);
                }
                SDL_Rect band{area.x + k, area.y + k, area.width - 2 * k, area.height - 2 * k};
                if (band.w > 0 && band.h > 0) {
                    SDL_RenderDrawRect(present.renderer, &band);
                }
            }
        }
    } else {
        present.ringDrawn = false;
    }
    SDL_RenderPresent(present.renderer);
    DesktopTrace("present rendered");
}

bool StartRenderer(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    SDL_Texture* texture = renderer == nullptr ? nullptr
                                               : SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565,
                                                                   SDL_TEXTUREACCESS_STREAMING,
                                                                   DEVICE_WIDTH, DEVICE_HEIGHT);
    if (texture == nullptr) {
        std::fprintf(stderr, "tovrin: the desktop cannot draw into the window (SDL: %s)\n",
                     SDL_GetError());
        if (renderer != nullptr) {
            SDL_DestroyRenderer(renderer);
        }
        return false;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    present.renderer = renderer;
    present.texture = texture;
    return true;
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Describes the window surface to Xlib as an image of the window's own depth and layout.
void StartDirect(SDL_Window* window, SDL_Surface* surface) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) {
        return;
    }
    const SDL_PixelFormat* format = surface->format;
    XImage image{};
    image.width = surface->w;
    image.height = surface->h;
    image.format = ZPixmap;
    uint32_t one = 1;
    image.byte_order = *reinterpret_cast<uint8_t*>(&one) == 1 ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = attributes.depth;
    image.bytes_per_line = surface->pitch;
    image.bits_per_pixel = 32;
    image.red_mask = format->Rmask;
    image.green_mask = format->Gmask;
    image.blue_mask = format->Bmask;
    image.data = static_cast<char*>(surface->pixels);
    if (XInitImage(&image) == 0) {
        return;
    }
    present.display = info.info.x11.display;
    present.xWindow = info.info.x11.window;
    present.gc = XCreateGC(present.display, present.xWindow, 0, nullptr);
    present.image = image;
}

// Sends the rectangle of the window surface as image data; false when it cannot.
bool PutDirect(SDL_Surface* surface, const PictureRect& area) {
    if (present.gc == nullptr || static_cast<int64_t>(area.width) * area.height > DIRECT_PIXELS) {
        return false;
    }
    present.image.width = surface->w;
    present.image.height = surface->h;
    present.image.bytes_per_line = surface->pitch;
    present.image.data = static_cast<char*>(surface->pixels);
    XPutImage(present.display, present.xWindow, present.gc, &present.image, area.x, area.y, area.x,
              area.y, static_cast<unsigned>(area.width), static_cast<unsigned>(area.height));
    XFlush(present.display);
    DesktopTrace("present %d %d %d %d", area.x, area.y, area.width, area.height);
    return true;
}

void StopDirect() {
    if (present.gc != nullptr) {
        XFreeGC(present.display, present.gc);
    }
}
#else
void StartDirect(SDL_Window*, SDL_Surface*) {}
bool PutDirect(SDL_Surface*, const PictureRect&) {
    return false;
}
void StopDirect() {}
#endif

} // namespace

bool DesktopStartDrawing(SDL_Window* window) {
    present.window = window;
    const char* driver = SDL_GetCurrentVideoDriver();
    bool x11 = driver != nullptr && SDL_strcmp(driver, "x11") == 0;
    // Set before the first SDL_GetWindowSurface: the window's own pixels, never a texture that
    // SDL would draw through OpenGL behind our back.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (x11) {
        if (SDL_Surface* surface = UsableSurface(window)) {
            present.ownPixels = true;
            StartDirect(window, surface);
            DrawSurfaceWhole(surface, nullptr);
            return true;
        }
        // An X server that cannot give the window's pixels lacks memory or a plain visual; a
        // renderer would need far more of the first, so only the second is worth a try.
        if (SDL_GetWindowSurface(window) == nullptr) {
            std::fprintf(stderr, "tovrin: the desktop cannot draw into the window (SDL: %s)\n",
                         SDL_GetError());
            return false;
        }
    }
    if (!StartRenderer(window)) {
        return false;
    }
    RenderTexture(false);
    return true;
}

void DeviceShowFrame(const uint8_t* frame, DeviceRect changed) {
    DesktopAccessFollow();
    if (present.window == nullptr || frame == nullptr) {
        return;
    }
    if (!present.ownPixels) {
        if (present.texture == nullptr) {
            return;
        }
        SDL_Rect band{changed.left, changed.top, changed.right - changed.left,
                      changed.bottom - changed.top};
        if (band.w > 0 && band.h > 0) {
            const uint8_t* first =
                frame + (static_cast<size_t>(band.y) * DEVICE_WIDTH + band.x) * 2;
            SDL_UpdateTexture(present.texture, &band, first, DEVICE_WIDTH * 2);
        }
        RenderTexture(true);
        return;
    }
    SDL_Surface* surface = UsableSurface(present.window);
    if (surface == nullptr) {
        ReportOnce("the window's pixels are gone");
        return;
    }
    if (!SurfaceIsDrawn(surface)) {
        DrawSurfaceWhole(surface, frame);
        return;
    }
    PictureRect area =
        ScaleBand(present.tables, frame, changed, PicturePlace(scaleMode, surface->w, surface->h),
                  PixelsOf(surface));
    if (area.width <= 0 || area.height <= 0) {
        return;
    }
    // The ring is not the game's: a band that drew over it gets it back before it is shown.
    if (present.ringDrawn && Overlaps(present.ring, changed)) {
        PaintRing(surface, present.ring);
    }
    if (PutDirect(surface, area)) {
        return;
    }
    SDL_Rect rect{area.x, area.y, area.width, area.height};
    bool refused = SDL_UpdateWindowSurfaceRects(present.window, &rect, 1) != 0;
    DesktopTrace("present %d %d %d %d%s", area.x, area.y, area.width, area.height,
                 refused ? " refused" : "");
    if (refused) {
        // The window changed size since the surface was taken: the next look gets a new one.
        present.surfaceDrawn = false;
        if (SDL_Surface* fresh = UsableSurface(present.window)) {
            DrawSurfaceWhole(fresh, frame);
        }
    }
}

void DesktopDraw(const uint8_t* frame) {
    if (present.window == nullptr) {
        return;
    }
    if (!present.ownPixels) {
        if (present.texture != nullptr) {
            if (frame != nullptr) {
                SDL_UpdateTexture(present.texture, nullptr, frame, DEVICE_WIDTH * 2);
            }
            RenderTexture(frame != nullptr);
        }
        return;
    }
    SDL_Surface* surface = UsableSurface(present.window);
    if (surface == nullptr) {
        return;
    }
    if (SurfaceIsDrawn(surface)) {
        // The window's pixels still hold the picture: hand them over again, nothing to scale.
        if (SDL_UpdateWindowSurface(present.window) == 0) {
            DesktopTrace("present again %d %d", surface->w, surface->h);
            return;
        }
        present.surfaceDrawn = false;
        surface = UsableSurface(present.window);
        if (surface == nullptr) {
            return;
        }
    }
    DrawSurfaceWhole(surface, frame);
}

void DesktopShowFocus() {
    if (present.window == nullptr) {
        return;
    }
    DeviceRect wanted{};
    bool shown = FocusRect(&wanted);
    bool same =
        shown == present.ringDrawn &&
        (!shown || (wanted.left == present.ring.left && wanted.top == present.ring.top &&
                    wanted.right == present.ring.right && wanted.bottom == present.ring.bottom));
    if (same) {
        return;
    }
    const uint8_t* frame = CoreShownFrame();
    if (!present.ownPixels) {
        if (present.texture != nullptr) {
            RenderTexture(true);
        }
        return;
    }
    SDL_Surface* surface = UsableSurface(present.window);
    if (surface == nullptr || !SurfaceIsDrawn(surface)) {
        return; // the next whole drawing brings the ring with it
    }
    PictureRect picture = PicturePlace(scaleMode, surface->w, surface->h);
    SDL_Rect rects[2];
    int count = 0;
    if (present.ringDrawn) {
        // The picture under the old ring, from the frame shown.
        PictureRect old =
            ScaleBand(present.tables, frame, present.ring, picture, PixelsOf(surface));
        rects[count++] = SDL_Rect{old.x, old.y, old.width, old.height};
        present.ringDrawn = false;
    }
    if (shown) {
        PictureRect area = PaintRing(surface, wanted);
        present.ring = wanted;
        present.ringDrawn = true;
        rects[count++] = SDL_Rect{area.x, area.y, area.width, area.height};
    }
    for (int i = 0; i < count; ++i) {
        PictureRect area{rects[i].x, rects[i].y, rects[i].w, rects[i].h};
        if (area.width > 0 && area.height > 0 && !PutDirect(surface, area)) {
            SDL_UpdateWindowSurfaceRects(present.window, &rects[i], 1);
            DesktopTrace("present %d %d %d %d", area.x, area.y, area.width, area.height);
        }
    }
}

void DesktopStopDrawing() {
    StopDirect();
    if (present.texture != nullptr) {
        SDL_DestroyTexture(present.texture);
    }
    if (present.renderer != nullptr) {
        SDL_DestroyRenderer(present.renderer);
    }
    present = PresentState{};
}

bool DesktopDrawableSize(int32_t* width, int32_t* height) {
    if (present.renderer != nullptr) {
        return SDL_GetRendererOutputSize(present.renderer, width, height) == 0;
    }
    if (present.window == nullptr) {
        return false;
    }
    SDL_GetWindowSizeInPixels(present.window, width, height);
    return true;
}

PictureRect DesktopPicturePlace() {
    int32_t width = 0;
    int32_t height = 0;
    return DesktopDrawableSize(&width, &height) ? PicturePlace(scaleMode, width, height)
                                                : PictureRect{0, 0, 0, 0};
}

void DesktopSetScaleMode(ScaleMode mode) {
    if (mode != scaleMode) {
        scaleMode = mode;
        present.surfaceDrawn = false; // the picture moves: bars and all are drawn again
    }
}

ScaleMode DesktopScaleMode() {
    return scaleMode;
}
