// desktop_window.cpp: the desktop's SDL2 window: opening and showing it, and its events as the
// handheld's input.
//
// The left button is the pen, keys are what the keyboard's table (platform/keyboard) makes them,
// the title bar's close is the close. Waiting for input sleeps on the display connection and the
// single-copy link's socket at once, with no timeout: an idle game costs nothing.
//
// On the handheld another program that took the focus took the whole screen, and the hidden
// game stayed reachable through the list of running programs. On a desktop the same two facts
// are a minimised window and its taskbar entry: the game hears of a focus loss when its window
// is minimised (by the user, the window manager or another program), not when the keyboard
// focus merely moves; the game's own hiding minimises the window; and restoring it from the
// taskbar, alt-tab or the window manager is the resume a second start asks for. F11 and
// Alt+Enter switch full screen and F10 whole-number scales, the desktop's business that the game
// never sees.
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/desktop/desktop.h"
#include "platform/desktop/desktop_access.h"
#include "platform/desktop/desktop_gamepad.h"
#include "platform/desktop/desktop_wait.h"
#include "platform/device.h"
#include "platform/keyboard/keyboard_actions.h"
#include "platform/link/link.h"
#include "platform/pacing/pacing.h"
#include "platform/window_place/window_place.h"

SDL_Window* desktopWindow = nullptr;

namespace {

// The desktop entry id the packaging installs: the window class must name it so that desktops
// match the window to the entry and its icon.
constexpr const char* DESKTOP_ID = "io.github.tovrin.Tovrin";

// How long SDL's own wait may sleep on a host whose connection cannot be watched, so that the
// link is still served.
constexpr int32_t HOST_WAIT_SLICE_MS = 100;
// The most descriptors of the screen reader bridge watched in the wait.
constexpr int32_t ACCESS_HANDLES = 16;

bool videoStarted = false;
// Why there is no display, for the one line that says so ("" until video failed to start);
// SDL is not tried again.
std::string videoMissing;
bool penDown = false;          // a pen-down was handed over and its pen-up not yet
bool shownOnce = false;        // the window was mapped once and placed with its frame
bool minimised = false;        // minimised, by the host or by the program's own hiding
bool ownMinimiseAsked = false; // the program's own minimise, not yet confirmed by the host
bool swallowReturnUp = false;  // the Return of an Alt+Enter: its release is not the game's
int displayHandle = -1;        // the display connection's descriptor, or -1

// Where the pointer was last seen on the window, in window points: where a pen whose release
// went elsewhere lifts.
int32_t pointerX = 0;
int32_t pointerY = 0;
#if defined(SDL_VIDEO_DRIVER_X11)
// On X11 the pen comes from the X server's own button events, which carry where the pointer
// was. SDL's button events carry the last place SDL saw the pointer move to instead, and among
// minimises, restores and new sizes SDL can go without a motion for a while: that place is then
// one the pointer left long ago, and taps land on the wrong button or on the bars.
Window penWindow = 0; // the window's X id when the pen is taken from X, else 0
#endif
// The usable desktop the first window is fitted to.
PictureRect usableDesktop{0, 0, DEVICE_WIDTH, DEVICE_HEIGHT};
uint32_t handedOver = 0; // CoreInput calls made by this device
// The X server's time of the button or motion event being handled (its milliseconds on the
// monotonic clock), for the trace; 0 when the pen comes from SDL's events.
unsigned long penEventTime = 0;

void Hand(DeviceInput input, int32_t a, int32_t b) {
    ++handedOver;
    CoreInput(input, a, b);
}

bool StartVideo() {
    if (videoStarted) {
        return true;
    }
    if (!videoMissing.empty()) {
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
    // The handheld's own idle timer dimmed its screen while the game waited for the pen; a
    // desktop's screen saver may do the same. Keeping it away would also need a wake-up every
    // 30 seconds, and an idle game never wakes.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The tap that brings the window forward is a tap too, as on the handheld's screen.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The close button is the window's message, not a quit of its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The device takes the signals that ask it to end itself (desktop_wait.h), once its window
    // is open; SDL's own would be heard only between two handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    DesktopAvoidBusAutolaunch();
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool driverChosen = chosen != nullptr && chosen[0] != '\0';
    if (!driverChosen && x11 == nullptr && wayland == nullptr) {
        videoMissing = " (neither DISPLAY nor WAYLAND_DISPLAY is set)";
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
        videoMissing = ": cannot open " + wanted + " (SDL: " + SDL_GetError() + ")";
        return false;
    }
    // Where no real display answers, SDL falls back to drawing nowhere; unless asked for, that
    // is no display at all.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverChosen && driver != nullptr &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        videoMissing = ": cannot open " + wanted;
        SDL_Quit();
        return false;
    }
    videoStarted = true;
    return true;
}

SDL_Surface* MakeIconSurface(const DeviceIcon* icon) {
    if (icon == nullptr || icon->width <= 0 || icon->height <= 0) {
        return nullptr;
    }
    int32_t width = icon->width;
    int32_t height = icon->height;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        return nullptr;
    }
    SDL_LockSurface(surface);
    for (int32_t row = 0; row < height; ++row) {
        // Stored bottom row first.
        const uint8_t* source = icon->pixels + static_cast<size_t>(height - 1 - row) * width * 4;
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

// Window points to the device pixel under them; false outside the picture, unless `nearest`
// asks for the device pixel closest to the point.
bool PointToDevice(int32_t x, int32_t y, bool nearest, int32_t* deviceX, int32_t* deviceY) {
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    SDL_GetWindowSize(desktopWindow, &windowWidth, &windowHeight);
    if (!DesktopDrawableSize(&outputWidth, &outputHeight)) {
        return false;
    }
    PictureRect picture = PicturePlace(DesktopScaleMode(), outputWidth, outputHeight);
    int32_t px = WindowToDrawable(x, windowWidth, outputWidth);
    int32_t py = WindowToDrawable(y, windowHeight, outputHeight);
    return nearest ? DrawableToNearestDevice(picture, px, py, deviceX, deviceY)
                   : DrawableToDevice(picture, px, py, deviceX, deviceY);
}

// An SDL key by the name the keyboard's table knows it by.
uint32_t KeyName(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        return 'A' + static_cast<uint32_t>(key - SDLK_a);
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return '0' + static_cast<uint32_t>(key - SDLK_0);
    }
    switch (key) {
    case SDLK_UP:
        return KEYBOARD_UP;
    case SDLK_DOWN:
        return KEYBOARD_DOWN;
    case SDLK_LEFT:
        return KEYBOARD_LEFT;
    case SDLK_RIGHT:
        return KEYBOARD_RIGHT;
    case SDLK_TAB:
        return KEYBOARD_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KEYBOARD_ENTER;
    case SDLK_SPACE:
        return KEYBOARD_SPACE;
    case SDLK_ESCAPE:
        return KEYBOARD_ESCAPE;
    case SDLK_BACKSPACE:
        return KEYBOARD_BACKSPACE;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return KEYBOARD_CONTROL;
    case SDLK_F10:
        return KEYBOARD_F10;
    case SDLK_F11:
        return KEYBOARD_F11;
    default:
        return KEYBOARD_OTHER;
    }
}

uint32_t KeysHeld(uint16_t mod) {
    return ((mod & KMOD_SHIFT) != 0 ? KEYBOARD_HELD_SHIFT : 0u) |
           ((mod & KMOD_CTRL) != 0 ? KEYBOARD_HELD_CTRL : 0u) |
           ((mod & KMOD_ALT) != 0 ? KEYBOARD_HELD_ALT : 0u) |
           ((mod & KMOD_GUI) != 0 ? KEYBOARD_HELD_META : 0u);
}

// Full screen shows the picture filling the screen's height (or at the largest whole scale with
// bars, in the whole-number mode); leaving it gives the window back its size and place.
void ToggleFullScreen() {
    bool full = (SDL_GetWindowFlags(desktopWindow) & SDL_WINDOW_FULLSCREEN) != 0;
    DesktopTrace("full screen %s", full ? "off" : "on");
    SDL_SetWindowFullscreen(desktopWindow, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    DesktopTrace("full screen asked");
    DesktopDraw(CoreShownFrame());
}

// The desktop's own keys (full screen, whole-number scales), which the game never sees: true
// when the key event is one of them. The Return of an Alt+Enter is the desktop's until it is
// released, Alt or no Alt.
bool CommandKey(const SDL_KeyboardEvent& key, uint32_t name) {
    bool down = key.type == SDL_KEYDOWN;
    if (!down && name == KEYBOARD_ENTER && swallowReturnUp) {
        swallowReturnUp = false;
        return true;
    }
    KeyboardCommand command = KeyboardKeyCommand(name, KeysHeld(key.keysym.mod));
    if (command == KEYBOARD_NO_COMMAND) {
        return false;
    }
    if (down && key.repeat == 0) {
        if (command == KEYBOARD_FULL_SCREEN) {
            ToggleFullScreen();
            swallowReturnUp = name == KEYBOARD_ENTER;
        } else {
            DesktopSetScaleMode(DesktopScaleMode() == SCALE_FILL ? SCALE_INTEGER : SCALE_FILL);
            DesktopDraw(CoreShownFrame());
        }
    }
    return true;
}

// The left button at window point (x, y). A press counts only on the picture; its release
// always comes, at the nearest pixel when the mouse was let go on the bars or outside the window.
void Pen(bool down, int32_t windowX, int32_t windowY) {
    pointerX = windowX;
    pointerY = windowY;
    if (!down && !penDown) {
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    if (!PointToDevice(windowX, windowY, !down, &x, &y)) {
        return;
    }
    penDown = down;
    Hand(down ? INPUT_PEN_DOWN : INPUT_PEN_UP, x, y);
    DesktopTrace("pen %s %d %d xtime %lu", down ? "down" : "up", x, y, penEventTime);
}

void HandleWindowEvent(const SDL_WindowEvent& event) {
    penEventTime = 0; // a pen lifted here comes from no X event of its own
    switch (event.event) {
    case SDL_WINDOWEVENT_HIDDEN:
        // A window taken off the screen takes the pointer's hold with it: the release of a held
        // button goes to whatever is under the pointer, never to this window. The pen lifts
        // where it was last seen, before the game hears of anything else.
        Pen(false, pointerX, pointerY);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        Pen(false, pointerX, pointerY);
        // The desktop's form of another program taking the screen. The program's own hiding
        // marked the window minimised already: its focus loss is the core's to report.
        // A minimise the program asked for is its own even when the host confirms it only after
        // the program has shown itself again.
        if (ownMinimiseAsked) {
            ownMinimiseAsked = false;
        } else if (!minimised) {
            minimised = true;
            Hand(INPUT_FOCUS_LOST, 0, 0);
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        // Back from the taskbar, alt-tab or the window manager: the resume of a second start.
        // A restore from maximised, or the program's own showing, is none.
        if (minimised) {
            minimised = false;
            Hand(INPUT_RESUME, 0, 0);
        }
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Hand(INPUT_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The picture is back at once; the program paints again too.
        DesktopDraw(CoreShownFrame());
        Hand(INPUT_REDRAW, 0, 0);
        break;
    default:
        break;
    }
}

// What an X server's event for the window says of the pen.
enum XPenNews {
    X_PEN_NONE,    // nothing
    X_PEN_PRESS,   // the left button went down
    X_PEN_RELEASE, // the left button went up
    X_PEN_HELD,    // the pointer was seen (moving, coming or going) with the left button down
    X_PEN_UP,      // the pointer was seen with the left button up
};

// The release of a held button can go to another window: X gives it to this one only while the
// press's hold on the pointer lasts, and the hold ends when the window is unmapped or when SDL
// lets go of the pointer, which it does at every change of the keyboard focus. The state that
// X sends with every later motion and crossing tells that the button is up all the same.
XPenNews XPenEvent(const SDL_Event& event, int32_t* x, int32_t* y) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (event.type != SDL_SYSWMEVENT || penWindow == 0 || event.syswm.msg == nullptr ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11) {
        return X_PEN_NONE;
    }
    const XEvent& host = event.syswm.msg->msg.x11.event;
    unsigned int state = 0;
    switch (host.type) {
    case ButtonPress:
    case ButtonRelease:
        if (host.xbutton.window != penWindow || host.xbutton.button != Button1) {
            return X_PEN_NONE;
        }
        penEventTime = host.xbutton.time;
        *x = host.xbutton.x;
        *y = host.xbutton.y;
        return host.type == ButtonPress ? X_PEN_PRESS : X_PEN_RELEASE;
    case MotionNotify:
        if (host.xmotion.window != penWindow) {
            return X_PEN_NONE;
        }
        penEventTime = host.xmotion.time;
        *x = host.xmotion.x;
        *y = host.xmotion.y;
        state = host.xmotion.state;
        break;
    case EnterNotify:
    case LeaveNotify:
        if (host.xcrossing.window != penWindow) {
            return X_PEN_NONE;
        }
        penEventTime = host.xcrossing.time;
        *x = host.xcrossing.x;
        *y = host.xcrossing.y;
        state = host.xcrossing.state;
        break;
    default:
        return X_PEN_NONE;
    }
    return (state & Button1Mask) != 0 ? X_PEN_HELD : X_PEN_UP;
#else
    (void)event;
    (void)x;
    (void)y;
    return X_PEN_NONE;
#endif
}

// Hands over what an X event says of the pen. A press while the pen is still down, or the
// pointer seen with the button up, means that the release went elsewhere: the pen lifts there
// first, so that every pen-down gets its pen-up before the next one. `pressing` false: only
// the pen-up is wanted (under the message box).
void XPen(const SDL_Event& event, bool pressing) {
    int32_t x = 0;
    int32_t y = 0;
    switch (XPenEvent(event, &x, &y)) {
    case X_PEN_PRESS:
        Pen(false, x, y);
        if (pressing) {
            Pen(true, x, y);
        }
        break;
    case X_PEN_RELEASE:
    case X_PEN_UP:
        Pen(false, x, y);
        break;
    case X_PEN_HELD:
        pointerX = x;
        pointerY = y;
        break;
    case X_PEN_NONE:
        break;
    }
}

bool PenFromX() {
#if defined(SDL_VIDEO_DRIVER_X11)
    return penWindow != 0;
#else
    return false;
#endif
}

// Takes the pen from X's own events where the window is an X window.
void StartPen(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        penWindow = info.info.x11.window;
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
#else
    (void)window;
#endif
}

void HandleEvent(const SDL_Event& event) {
    if (desktopWindow == nullptr) {
        return;
    }
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.windowID == SDL_GetWindowID(desktopWindow)) {
            HandleWindowEvent(event.window);
        }
        break;
    case SDL_SYSWMEVENT:
        XPen(event, true);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (PenFromX() || event.button.button != SDL_BUTTON_LEFT ||
            event.button.windowID != SDL_GetWindowID(desktopWindow)) {
            break;
        }
        // A press while the pen is down: its release went elsewhere (see XPenEvent).
        Pen(false, event.button.x, event.button.y);
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            Pen(true, event.button.x, event.button.y);
        }
        break;
    case SDL_MOUSEMOTION:
        if (PenFromX() || event.motion.windowID != SDL_GetWindowID(desktopWindow)) {
            break;
        }
        if ((event.motion.state & SDL_BUTTON_LMASK) == 0) {
            Pen(false, event.motion.x, event.motion.y);
        } else {
            pointerX = event.motion.x;
            pointerY = event.motion.y;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        uint32_t name = KeyName(event.key.keysym.sym);
        if (CommandKey(event.key, name)) {
            break;
        }
        // The game hears its keys as always; the focus moves beside them.
        uint32_t virtualKey = KeyboardVirtualKey(name);
        if (virtualKey != 0) {
            if (event.type == SDL_KEYDOWN) {
                Hand(INPUT_KEY_DOWN, static_cast<int32_t>(virtualKey),
                     event.key.repeat != 0 ? 1 : 0);
            } else {
                Hand(INPUT_KEY_UP, static_cast<int32_t>(virtualKey), 0);
            }
        }
        DeviceAccessAction action{};
        if (event.type == SDL_KEYDOWN && KeyboardAccessAction(name, KeysHeld(event.key.keysym.mod),
                                                              event.key.repeat != 0, &action)) {
            ++handedOver;
            CoreAccess(action);
        }
        break;
    }
    case SDL_QUIT:
        // The host asks the program to end: as the close button does.
        Hand(INPUT_CLOSE, 0, 0);
        break;
    default:
        if (GamepadEvent(event)) {
            ++handedOver;
        }
        break;
    }
}

// Hands over every event SDL has. Reading the display connection can leave events in its
// library's own buffer (any round trip, such as a present's, reads ahead), where the connection's
// descriptor no longer shows them; so this pumps again after handling until a pump brings
// nothing. Only then does the descriptor tell the truth, and nothing touches the connection
// between that last pump and the sleep.
void DrainEvents() {
    for (;;) {
        SDL_PumpEvents();
        SDL_Event events[32];
        int got = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (got <= 0) {
            return;
        }
        for (int i = 0; i < got; ++i) {
            HandleEvent(events[i]);
        }
    }
}

} // namespace

bool DesktopStartVideo(const char** missing) {
    bool started = StartVideo();
    *missing = videoMissing.c_str();
    return started;
}

void DesktopModalEvent(const SDL_Event& event) {
    if (desktopWindow == nullptr) {
        return;
    }
    switch (event.type) {
    case SDL_WINDOWEVENT:
        // The window cannot close under the box; it still redraws, minimises and comes back.
        if (event.window.windowID == SDL_GetWindowID(desktopWindow) &&
            event.window.event != SDL_WINDOWEVENT_CLOSE) {
            HandleWindowEvent(event.window);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        // A pen-down handed over before the box still gets its pen-up.
        if (penDown) {
            HandleEvent(event);
        }
        break;
    case SDL_SYSWMEVENT:
        XPen(event, false);
        break;
    case SDL_QUIT:
        HandleEvent(event);
        break;
    default:
        break;
    }
}

bool DeviceOpenWindow(const char* title, const char*, const DeviceIcon* icon) {
    if (desktopWindow != nullptr) {
        SDL_SetWindowTitle(desktopWindow, title);
        DesktopSetHostTitle(desktopWindow, title);
        return true;
    }
    if (!StartVideo()) {
        std::fprintf(stderr, "tovrin: no display to show the window on%s\n", videoMissing.c_str());
        return false;
    }
    SDL_Rect usable{0, 0, DEVICE_WIDTH, DEVICE_HEIGHT};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable = SDL_Rect{0, 0, DEVICE_WIDTH, DEVICE_HEIGHT};
    }
    usableDesktop = PictureRect{usable.x, usable.y, usable.w, usable.h};
    // The frame is known only once the window manager has taken the window; until the first
    // showing places it again, it is fitted without one.
    PictureRect place = FirstWindowPlace(usableDesktop, FrameBorders{0, 0, 0, 0});
    SDL_Window* window =
        SDL_CreateWindow(title, place.x, place.y, place.width, place.height,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
        std::fprintf(stderr, "tovrin: the desktop cannot give a window (SDL: %s)\n",
                     SDL_GetError());
        return false;
    }
    if (!DesktopStartDrawing(window)) {
        SDL_DestroyWindow(window);
        return false;
    }
    // Only now: setting up drawing may make the host window anew, and the new one would forget
    // the size hints.
    PictureRect minimum = MinimumWindowSize(place);
    SDL_SetWindowMinimumSize(window, minimum.width, minimum.height);
    if (SDL_Surface* iconSurface = MakeIconSurface(icon)) {
        SDL_SetWindowIcon(window, iconSurface);
        SDL_FreeSurface(iconSurface);
    }
    DesktopSetHostTitle(window, title);
    desktopWindow = window;
    StartPen(window);
    displayHandle = DisplayWaitHandle(window);
    GamepadStart();
    TakeCloseSignals();
    shownOnce = false;
    minimised = false;
    ownMinimiseAsked = false;
    DesktopDraw(nullptr);
    DesktopAccessStart();
    return true;
}

namespace {

// The first showing: once the window manager has framed the window, it is fitted again with its
// frame, so that the title bar and the game's buttons are on the usable desktop, however small.
void ShowFirstTime() {
    SDL_ShowWindow(desktopWindow);
    shownOnce = true;
    FrameBorders frame{0, 0, 0, 0};
    // The frame's size comes as a property change soon after the window is mapped; without a
    // window manager it never comes, so the wait is short. Events pumped here wait in SDL's
    // queue for the next wait for input.
    for (int attempt = 0; attempt < 10; ++attempt) {
        SDL_PumpEvents();
        if (SDL_GetWindowBordersSize(desktopWindow, &frame.top, &frame.left, &frame.bottom,
                                     &frame.right) != 0) {
            frame = FrameBorders{0, 0, 0, 0};
            break;
        }
        if (frame.top != 0 || frame.left != 0 || frame.bottom != 0 || frame.right != 0) {
            break;
        }
        SDL_Delay(10);
    }
    PictureRect place = FirstWindowPlace(usableDesktop, frame);
    PictureRect minimum = MinimumWindowSize(place);
    // The minimum first: the window may not be made smaller than the one in force.
    SDL_SetWindowMinimumSize(desktopWindow, minimum.width, minimum.height);
    SDL_SetWindowSize(desktopWindow, place.width, place.height);
    SDL_SetWindowPosition(desktopWindow, place.x, place.y);
}

} // namespace

namespace {

// Brings a minimised or hidden X window back without waiting for the window manager: SDL's own
// restore and show wait, with no time limit, until the window is mapped, and a window manager
// may not map it at all (openbox leaves a window on another virtual desktop iconic and only marks
// it as wanting attention): the game would then hang for good, deaf to input and to second
// starts. The window is moved to the desktop in view first, so that it does come back; SDL hears
// of the mapping among the window's events. False where the window is no X window.
bool MapOnCurrentDesktop(bool activate) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (penWindow == 0 || SDL_GetWindowWMInfo(desktopWindow, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    Display* display = info.info.x11.display;
    Window root = DefaultRootWindow(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Atom current = XInternAtom(display, "_NET_CURRENT_DESKTOP", False);
    if (XGetWindowProperty(display, root, current, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        if (format == 32 && count == 1) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = info.info.x11.window;
            event.xclient.message_type = XInternAtom(display, "_NET_WM_DESKTOP", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
            event.xclient.data.l[1] = 2; // as a pager asks, which window managers obey
            XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                       &event);
        }
        XFree(data);
    }
    XMapRaised(display, info.info.x11.window);
    if (activate) {
        // The window manager has not yet carried out the program's own minimise, so the mapping
        // may come too early. It takes its requests in order: asked after the minimise, the
        // activation undoes it.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = info.info.x11.window;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // as a pager asks, which window managers obey
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }
    XFlush(display);
    return true;
#else
    (void)activate;
    return false;
#endif
}

// A show right after the program's own minimise, before the window manager has carried it out,
// would be undone by the minimise that follows, and the window would stay on the taskbar. The
// wait for the window manager is short, since without one the minimise never comes. False when
// the minimise is still to come.
bool AwaitOwnMinimise() {
    for (int attempt = 0; ownMinimiseAsked && attempt < 25; ++attempt) {
        SDL_PumpEvents();
        if ((SDL_GetWindowFlags(desktopWindow) & SDL_WINDOW_MINIMIZED) != 0) {
            return true;
        }
        SDL_Delay(10);
    }
    return !ownMinimiseAsked;
}

} // namespace

void DeviceShowWindow(bool visible, bool raise) {
    if (desktopWindow == nullptr) {
        return;
    }
    if (!visible) {
        // The game steps aside: minimised, it keeps its taskbar entry and comes back from it.
        // The core queues the focus loss of the program's own hiding; the minimise the host
        // reports after it is not handed over. A window never shown stays hidden.
        if (shownOnce) {
            minimised = true;
            // A window the host has minimised already hears of no other minimise.
            ownMinimiseAsked = (SDL_GetWindowFlags(desktopWindow) & SDL_WINDOW_MINIMIZED) == 0;
            DesktopTrace("minimise");
            SDL_MinimizeWindow(desktopWindow);
        }
        return;
    }
    DesktopTrace("show %s", minimised ? "minimised" : "shown");
    if (!shownOnce) {
        ShowFirstTime();
    } else if (minimised || (SDL_GetWindowFlags(desktopWindow) & SDL_WINDOW_MINIMIZED) != 0) {
        minimised = false;
        if (!MapOnCurrentDesktop(!AwaitOwnMinimise())) {
            SDL_RestoreWindow(desktopWindow);
        }
    } else if (!MapOnCurrentDesktop(false)) {
        SDL_ShowWindow(desktopWindow);
    }
    if (raise) {
        SDL_RaiseWindow(desktopWindow);
    }
    DesktopTrace("shown");
    DesktopDraw(CoreShownFrame());
}

bool DeviceWaitForInput(uint32_t timeoutMs) {
    uint32_t before = handedOver;
    uint32_t start = DeviceTicks();
    for (;;) {
        if (desktopWindow != nullptr) {
            DrainEvents();
        }
        if (TakeCloseSignal()) {
            // SIGHUP, SIGTERM or SIGINT: the close, ahead of whatever is queued.
            Hand(INPUT_CLOSE, 0, 0);
        }
        if (handedOver != before) {
            return true;
        }
        // Nothing more to take: the ring shows where the focus is now, before the sleep, and
        // the screen readers hear what changed.
        DesktopShowFocus();
        DesktopAccessUpdate();
        int32_t left = -1;
        if (timeoutMs != DEVICE_WAIT_FOREVER) {
            left = static_cast<int32_t>(WaitLeftMs(start, DeviceTicks(), timeoutMs));
        }
        // The link's descriptor wakes for a new peer and for what a connected one sends.
        int32_t wait = left;
        // An open pad is read by SDL only when events are pumped.
        if (GamepadNeedsPolling() && (wait < 0 || wait > GAMEPAD_POLL_MS)) {
            wait = GAMEPAD_POLL_MS;
        }
        uint32_t woke = 0;
        pollfd access[ACCESS_HANDLES];
        int32_t accessCount = DesktopAccessPrepare(access, ACCESS_HANDLES, &wait);
        DesktopTrace("sleep %d", wait);
        if (desktopWindow != nullptr && displayHandle < 0) {
            // SDL's own wait, in slices short enough for the link to be served.
            SDL_WaitEventTimeout(nullptr,
                                 wait < 0 || wait > HOST_WAIT_SLICE_MS ? HOST_WAIT_SLICE_MS : wait);
            woke =
                WaitForHandles(-1, LinkWaitHandle(), GamepadWaitHandle(), access, accessCount, 0);
        } else {
            woke = WaitForHandles(desktopWindow != nullptr ? displayHandle : -1, LinkWaitHandle(),
                                  GamepadWaitHandle(), access, accessCount, wait);
        }
        DesktopTrace("wake %u", woke);
        if (DesktopAccessDispatch(access, accessCount)) {
            // A reader's click or focus: the core's input, as a key's.
            ++handedOver;
        }
        if ((woke & WOKE_GAMEPAD) != 0) {
            GamepadWoke();
        }
        if ((woke & WOKE_LINK) != 0) {
            // A peer's request becomes the core's own input; the loop takes it from there.
            DesktopTrace("link");
            LinkService();
            return true;
        }
        if (left == 0) {
            return true;
        }
    }
}

void DesktopCloseWindow() {
    // SDL_Quit is left out on purpose: it unloads the host's GL and D-Bus libraries while
    // memory they keep is still held, which leak checkers then blame on this program. The
    // process ends right after this and the system takes everything back.
    if (!videoStarted) {
        return;
    }
    DesktopAccessStop();
    DesktopStopDrawing();
    if (desktopWindow != nullptr) {
        SDL_DestroyWindow(desktopWindow);
        desktopWindow = nullptr;
    }
}
