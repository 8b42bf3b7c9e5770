// desktop_device.cpp: the device on a real SDL2 window, for the game itself.
//
// The 240 x 320 display memory is a streaming texture drawn by the largest whole factor that
// fits the window, with black bars around it. Presents never wait for the vertical sync: a panel
// slide is hundreds of presents with a 6 ms sleep between them, and it must take about as long
// as its sleeps. Input becomes the handheld's messages: the left button is the pen, keys are
// virtual keys, focus loss and the title bar's close are their window messages.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/core/instance_link.h"
#include "platform/desktop/desktop_geometry.h"
#include "platform/desktop/desktop_pacing.h"
#include "platform/device.h"

namespace {

// The desktop entry id the packaging installs: the window class must name it so that desktops
// match the window to the entry and its icon.
constexpr const char* DESKTOP_ID = "io.github.tovrin.Tovrin";

// Virtual keys that are not the character they stand for.
constexpr uint32_t VK_BACK = 0x08;
constexpr uint32_t VK_TAB = 0x09;
constexpr uint32_t VK_RETURN = 0x0D;
constexpr uint32_t VK_ESCAPE = 0x1B;
constexpr uint32_t VK_SPACE = 0x20;

struct DesktopState {
    bool videoStarted;
    bool videoFailed; // reported once; later calls keep quiet
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    bool focused;
    uint32_t orientation;
    uint32_t handedOver; // CoreInput calls made by this device
    int64_t pauseEndUs;  // when the last pause ended, on the steady clock
    bool penDown;        // a pen-down was handed over and its pen-up not yet
};

DesktopState desktop{false, false, nullptr, nullptr, nullptr, false, DMDO_0, 0, 0, false};

void Hand(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ++desktop.handedOver;
    CoreInput(message, wParam, lParam);
}

bool StartVideo() {
    if (desktop.videoStarted) {
        return true;
    }
    if (desktop.videoFailed) {
        return false;
    }
    // SDL 2.26 reads the window class from the environment; later versions from hints. An
    // explicit setting of the user's wins.
    setenv("SDL_VIDEO_X11_WMCLASS", DESKTOP_ID, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", DESKTOP_ID, 0);
    SDL_SetHint("SDL_VIDEO_X11_WMCLASS", DESKTOP_ID);
    SDL_SetHint("SDL_VIDEO_WAYLAND_WMCLASS", DESKTOP_ID);
    SDL_SetHint(SDL_HINT_APP_NAME, "Tovrin");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The tap that brings the window forward is a tap too, as on the handheld's screen.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The close button is the window's message, not a quit of its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool driverChosen = chosen != nullptr && chosen[0] != '\0';
    if (!driverChosen && x11 == nullptr && wayland == nullptr) {
        std::fprintf(stderr, "tovrin: no display to show the window on (neither DISPLAY nor "
                             "WAYLAND_DISPLAY is set)\n");
        desktop.videoFailed = true;
        return false;
    }
    // What could not be opened, for the one line that says so.
    std::string wanted;
    if (driverChosen) {
        wanted = std::string("the SDL_VIDEODRIVER display \"") + chosen + "\"";
    } else if (wayland == nullptr) {
        // Only the kind of display the session names is tried: probing the other kind fills
        // the terminal with its library's complaints.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        wanted = std::string("the X display \"") + x11 + "\"";
    } else if (x11 == nullptr) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
        wanted = std::string("the Wayland display \"") + wayland + "\"";
    } else {
        wanted =
            std::string("the Wayland display \"") + wayland + "\" or the X display \"" + x11 + "\"";
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "tovrin: no display to show the window on: cannot open %s (SDL: %s)\n",
                     wanted.c_str(), SDL_GetError());
        desktop.videoFailed = true;
        return false;
    }
    // Where no real display answers, SDL falls back to drawing nowhere; unless asked for, that
    // is no display at all.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverChosen && driver != nullptr &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        std::fprintf(stderr, "tovrin: no display to show the window on: cannot open %s\n",
                     wanted.c_str());
        SDL_Quit();
        desktop.videoFailed = true;
        return false;
    }
    desktop.videoStarted = true;
    return true;
}

SDL_Surface* MakeIconSurface(IconHandle icon) {
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* pixels = nullptr;
    if (icon == nullptr || !CoreLargestIcon(icon, &width, &height, &pixels)) {
        return nullptr;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        return nullptr;
    }
    SDL_LockSurface(surface);
    for (int32_t row = 0; row < height; ++row) {
        // Stored bottom row first.
        const uint8_t* source = pixels + static_cast<size_t>(height - 1 - row) * width * 4;
        auto* target = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                   static_cast<size_t>(row) * surface->pitch);
        for (int32_t column = 0; column < width; ++column) {
            const uint8_t* pixel = source + column * 4;
            target[column] = 0xFF000000u | static_cast<uint32_t>(pixel[3]) << 16 |
                             static_cast<uint32_t>(pixel[2]) << 8 | pixel[1];
        }
    }
    SDL_UnlockSurface(surface);
    return surface;
}

PictureRect CurrentPicture() {
    int32_t width = 0;
    int32_t height = 0;
    if (SDL_GetRendererOutputSize(desktop.renderer, &width, &height) != 0) {
        return PictureRect{0, 0, 0, 0};
    }
    return LetterboxRect(width, height);
}

void Draw(const uint8_t* frame) {
    if (desktop.renderer == nullptr) {
        return;
    }
    if (frame != nullptr) {
        SDL_UpdateTexture(desktop.texture, nullptr, frame, DEVICE_WIDTH * 2);
    }
    SDL_SetRenderDrawColor(desktop.renderer, 0, 0, 0, 255);
    SDL_RenderClear(desktop.renderer);
    if (frame != nullptr) {
        PictureRect picture = CurrentPicture();
        SDL_Rect target{picture.x, picture.y, picture.width, picture.height};
        SDL_RenderCopy(desktop.renderer, desktop.texture, nullptr, &target);
    }
    SDL_RenderPresent(desktop.renderer);
}

// Window points to the device pixel under them; false outside the picture, unless `nearest`
// asks for the device pixel closest to the point.
bool PointToDevice(int32_t x, int32_t y, bool nearest, int32_t* deviceX, int32_t* deviceY) {
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    SDL_GetWindowSize(desktop.window, &windowWidth, &windowHeight);
    if (SDL_GetRendererOutputSize(desktop.renderer, &outputWidth, &outputHeight) != 0) {
        return false;
    }
    PictureRect picture = LetterboxRect(outputWidth, outputHeight);
    int32_t px = WindowToDrawable(x, windowWidth, outputWidth);
    int32_t py = WindowToDrawable(y, windowHeight, outputHeight);
    return nearest ? DrawableToNearestDevice(picture, px, py, deviceX, deviceY)
                   : DrawableToDevice(picture, px, py, deviceX, deviceY);
}

bool VirtualKey(SDL_Keycode key, uint32_t* virtualKey) {
    if (key >= SDLK_a && key <= SDLK_z) {
        *virtualKey = 'A' + static_cast<uint32_t>(key - SDLK_a);
        return true;
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        *virtualKey = '0' + static_cast<uint32_t>(key - SDLK_0);
        return true;
    }
    switch (key) {
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        *virtualKey = VK_CONTROL;
        return true;
    case SDLK_BACKSPACE:
        *virtualKey = VK_BACK;
        return true;
    case SDLK_TAB:
        *virtualKey = VK_TAB;
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        *virtualKey = VK_RETURN;
        return true;
    case SDLK_ESCAPE:
        *virtualKey = VK_ESCAPE;
        return true;
    case SDLK_SPACE:
        *virtualKey = VK_SPACE;
        return true;
    default:
        return false;
    }
}

void FocusLost() {
    if (desktop.focused) {
        desktop.focused = false;
        Hand(WM_KILLFOCUS, 0, 0);
    }
}

void HandleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        desktop.focused = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        FocusLost();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Hand(WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        Draw(CoreShownFrame());
        break;
    default:
        break;
    }
}

void HandleEvent(const SDL_Event& event) {
    if (desktop.window == nullptr) {
        return;
    }
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.windowID == SDL_GetWindowID(desktop.window)) {
            HandleWindowEvent(event.window);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.button != SDL_BUTTON_LEFT ||
            event.button.windowID != SDL_GetWindowID(desktop.window)) {
            break;
        }
        // A press counts only on the picture; its release always comes, at the nearest pixel
        // when the mouse was let go on the bars or outside the window.
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        if (!down && !desktop.penDown) {
            break;
        }
        int32_t x = 0;
        int32_t y = 0;
        if (!PointToDevice(event.button.x, event.button.y, !down, &x, &y)) {
            break;
        }
        desktop.penDown = down;
        Hand(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0,
             static_cast<intptr_t>(static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16));
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        uint32_t virtualKey = 0;
        if (!VirtualKey(event.key.keysym.sym, &virtualKey)) {
            break;
        }
        bool down = event.type == SDL_KEYDOWN;
        // The handheld's key data: repeat count 1, bit 30 the key's previous state, bit 31 up.
        uint32_t keyData = 1;
        if (!down) {
            keyData |= 3u << 30;
        } else if (event.key.repeat != 0) {
            keyData |= 1u << 30;
        }
        Hand(down ? WM_KEYDOWN : WM_KEYUP, virtualKey, static_cast<intptr_t>(keyData));
        break;
    }
    case SDL_QUIT:
        // Only a signal (Ctrl+C in the terminal) gets here: end as the close button does.
        Hand(WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void DrainEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        HandleEvent(event);
    }
}

} // namespace

bool DeviceFails(DeviceFault) {
    return false;
}

bool DeviceOpenWindow(const char* title, const char*, IconHandle icon) {
    if (desktop.window != nullptr) {
        SDL_SetWindowTitle(desktop.window, title != nullptr ? title : "");
        return true;
    }
    if (!StartVideo()) {
        return false;
    }
    int32_t scale = 1;
    SDL_Rect usable{0, 0, DEVICE_WIDTH, DEVICE_HEIGHT};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        scale = FitScale(usable.w, usable.h);
    }
    SDL_Window* window =
        SDL_CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_CENTERED,
                         SDL_WINDOWPOS_CENTERED, DEVICE_WIDTH * scale, DEVICE_HEIGHT * scale,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
        std::fprintf(stderr, "tovrin: the desktop cannot give a window (SDL: %s)\n",
                     SDL_GetError());
        return false;
    }
    // The title bar and frame take room too: shrink the factor when they push the window off
    // the desktop.
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
        int32_t framed = FitScale(usable.w - left - right, usable.h - top - bottom);
        if (framed < scale) {
            scale = framed;
            SDL_SetWindowSize(window, DEVICE_WIDTH * scale, DEVICE_HEIGHT * scale);
            SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    SDL_SetWindowMinimumSize(window, DEVICE_WIDTH, DEVICE_HEIGHT);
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
        SDL_DestroyWindow(window);
        return false;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    if (SDL_Surface* iconSurface = MakeIconSurface(icon)) {
        SDL_SetWindowIcon(window, iconSurface);
        SDL_FreeSurface(iconSurface);
    }
    desktop.window = window;
    desktop.renderer = renderer;
    desktop.texture = texture;
    desktop.focused = false;
    Draw(nullptr);
    return true;
}

void DeviceShowWindow(bool visible, bool raise) {
    if (desktop.window == nullptr) {
        return;
    }
    if (!visible) {
        // The handheld takes the focus from a window it hides; the program counts on that
        // focus loss after hiding itself.
        FocusLost();
        SDL_HideWindow(desktop.window);
        return;
    }
    SDL_ShowWindow(desktop.window);
    if (raise) {
        SDL_RaiseWindow(desktop.window);
    }
    Draw(CoreShownFrame());
}

void DeviceShowFrame(const uint8_t* frame) {
    Draw(frame);
}

GXDisplayProperties DeviceDisplayProperties() {
    return GXDisplayProperties{static_cast<uint32_t>(DEVICE_WIDTH),
                               static_cast<uint32_t>(DEVICE_HEIGHT),
                               2,
                               DEVICE_WIDTH * 2,
                               16,
                               kfDirect565};
}

uint32_t DeviceOrientation() {
    return desktop.orientation;
}

// A desktop window has no rotation of its own; the request is only remembered.
void DeviceSetOrientation(uint32_t orientation) {
    desktop.orientation = orientation;
}

int32_t DeviceMessageBox(const char* text, const char* caption, uint32_t) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption != nullptr ? caption : "",
                                 text != nullptr ? text : "", desktop.window) != 0) {
        std::fprintf(stderr, "tovrin: cannot show the message \"%s\" (SDL: %s)\n",
                     text != nullptr ? text : "", SDL_GetError());
        return 0;
    }
    return IDOK;
}

uint32_t DeviceTicks() {
    auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count());
}

void DeviceSleep(uint32_t milliseconds) {
    using std::chrono::microseconds;
    using std::chrono::steady_clock;
    int64_t now =
        std::chrono::duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    desktop.pauseEndUs = PauseEnd(desktop.pauseEndUs, now, int64_t{milliseconds} * 1000);
    int64_t left = desktop.pauseEndUs - now;
    timespec remaining{static_cast<time_t>(left / 1000000),
                       static_cast<long>(left % 1000000) * 1000L};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

void DeviceWaitForInput(uint32_t timeoutMs) {
    if (desktop.window == nullptr) {
        // Nothing can come from the host without a window: just let the time pass.
        if (timeoutMs > 0) {
            DeviceSleep(timeoutMs);
        }
        return;
    }
    uint32_t before = desktop.handedOver;
    DrainEvents();
    if (desktop.handedOver != before || timeoutMs == 0) {
        return;
    }
    uint32_t deadline = DeviceTicks() + timeoutMs;
    for (;;) {
        uint32_t now = DeviceTicks();
        int32_t left = static_cast<int32_t>(deadline - now);
        if (left <= 0) {
            return;
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, left) == 0) {
            return;
        }
        HandleEvent(event);
        DrainEvents();
        if (desktop.handedOver != before) {
            return;
        }
    }
}

bool DeviceLoopExhausted() {
    return false;
}

int main(int, char**) {
    LinkConfigure(LinkDefaultDirectory());
    int32_t result = WinMain(&PROGRAM_MODULE, nullptr, "", SW_SHOWNORMAL);
    LinkShutdown();
    // SDL_Quit is left out on purpose: it unloads the host's GL and D-Bus libraries while
    // memory they keep is still held, which leak checkers then blame on this program. The
    // process ends right here and the system takes everything back.
    if (desktop.videoStarted) {
        if (desktop.texture != nullptr) {
            SDL_DestroyTexture(desktop.texture);
        }
        if (desktop.renderer != nullptr) {
            SDL_DestroyRenderer(desktop.renderer);
        }
        if (desktop.window != nullptr) {
            SDL_DestroyWindow(desktop.window);
        }
    }
    return result;
}
