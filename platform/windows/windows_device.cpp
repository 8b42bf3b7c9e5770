// windows_device.cpp: the Win32 window device: the game's window, its frames, the mouse and keys
// as the handheld's pen and keyboard, the message box, the clock and the waits.
//
// As on the SDL desktop, the handheld's "another program took the screen" is a minimised window:
// the game hears of a focus loss when its window is minimised (by the user, the taskbar or
// another program), not when the keyboard focus merely moves; the game's own hiding minimises
// it; and restoring it from the taskbar or alt-tab is the resume a second start asks for. F11 and
// Alt+Enter switch full screen and F10 the scale, the device's own business that the game never
// sees; the game has no menu, so no key takes the keyboard into the system's menu loop.
//
// Only the band of a frame that changed is scaled (as the desktop scales it: filling the window,
// or by whole factors) and sent to the window; WM_PAINT draws the frame shown last again.
// Waiting for input sleeps on the message queue with no timeout, and the single-copy link's
// resume comes through that queue too: an idle game costs nothing (the pauses between animation
// steps are windows_sleep.cpp's). A gamepad, while one is connected and the window is in front,
// wakes it to be read (windows_gamepad.cpp).
#include <windows.h>

#include <dbt.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/device.h"
#include "platform/keyboard/keyboard_actions.h"
#include "platform/link/link.h"
#include "platform/link/link_windows.h"
#include "platform/pacing/pacing.h"
#include "platform/picture/picture_scale.h"
#include "platform/window_place/window_place.h"
#include "platform/windows/windows_access.h"
#include "platform/windows/windows_device.h"
#include "platform/windows/windows_gamepad.h"
#include "platform/windows/windows_text.h"

namespace {

// The icon resource's number in the program (tovrin.rc).
constexpr int ICON_RESOURCE = 1;

HWND window = nullptr;
std::wstring windowClass;
bool shownOnce = false;
bool minimised = false; // by the host or by the program's own hiding
// The host restored the window since the game last showed or hid it: the resume that restore
// handed is still on its way, and a hide the game makes first answers the focus loss of the
// minimise before, which the host has undone already. Minimising then would undo the player's
// restore, and the resume right behind would restore again: two changes so close together that
// Wine's X11 side can lose the second (it maps a window the window manager has not iconified
// yet, which does nothing), leaving the window minimised for good.
bool restoredByHost = false;
bool penDown = false; // a pen-down was handed over and its pen-up not yet
POINT penAt{0, 0};    // where the captured mouse was last, in client pixels
bool fullScreen = false;
ScaleMode scaleMode = SCALE_FILL; // --integer-scale and F10: whole scales
// A window manager between the system and the screen (Wine's X11 one) may answer the full-screen
// size with a size of its own; the device asks again, this many times per switch.
constexpr int32_t FULL_SCREEN_ASKS = 3;
constexpr UINT REFIT_MESSAGE = WM_APP;
static_assert(WINDOWS_WAKES_MESSAGE == WM_APP + 1, "the device's messages follow WM_APP");
int32_t fullScreenAsksLeft = 0;
RECT fullScreenArea{0, 0, 0, 0};
WINDOWPLACEMENT placeBeforeFull{sizeof(WINDOWPLACEMENT), 0, 0, {0, 0}, {0, 0}, {0, 0, 0, 0}};
uint32_t handedOver = 0;    // CoreInput calls made by this device
uint32_t wakes = 0;         // returns from the wait for input (WINDOWS_WAKES_MESSAGE)
bool sessionEnding = false; // the user logs off or the system shuts down: the game ends now
bool ringDrawn = false;     // the access layer's focus ring is on the window, around ringAt
DeviceRect ringAt{0, 0, 0, 0};

void Hand(DeviceInput input, int32_t a, int32_t b) {
    ++handedOver;
    CoreInput(input, a, b);
}

PictureRect ClientPicture() {
    RECT client{};
    GetClientRect(window, &client);
    return PicturePlace(scaleMode, client.right - client.left, client.bottom - client.top);
}

// The window's own pixels, 32 bits each (0x00RRGGBB), that the picture is scaled into and sent
// to the window from: the client area's size, kept in step with every frame shown.
struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ firstBitmap; // the memory context's own, put back before a bitmap is freed
    uint8_t* pixels;
    int32_t width;
    int32_t height;
    bool drawn; // holds the bars and the whole of the frame shown last
    bool tablesBuilt;
    ColourTables tables;
};

Canvas canvas{};

WindowPixels CanvasPixels() {
    return WindowPixels{canvas.pixels, canvas.width * 4, canvas.width, canvas.height};
}

void FreeCanvas() {
    if (canvas.bitmap != nullptr) {
        SelectObject(canvas.dc, canvas.firstBitmap);
        DeleteObject(canvas.bitmap);
        canvas.bitmap = nullptr;
        canvas.pixels = nullptr;
    }
    canvas.drawn = false;
}

// A canvas of the client area's size; false when there is none to be had (a window of no size).
bool FitCanvas(int32_t width, int32_t height) {
    if (canvas.pixels != nullptr && canvas.width == width && canvas.height == height) {
        return true;
    }
    FreeCanvas();
    if (width <= 0 || height <= 0) {
        return false;
    }
    if (!canvas.tablesBuilt) {
        BuildColourTables(&canvas.tables, 16, 8, 0);
        canvas.tablesBuilt = true;
    }
    if (canvas.dc == nullptr && (canvas.dc = CreateCompatibleDC(nullptr)) == nullptr) {
        return false;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    canvas.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (canvas.bitmap == nullptr) {
        return false;
    }
    canvas.firstBitmap = SelectObject(canvas.dc, canvas.bitmap);
    canvas.pixels = static_cast<uint8_t*>(bits);
    canvas.width = width;
    canvas.height = height;
    return true;
}

// Sends the band of `frame` to the window, scaled as the desktop scales it: sharp at any size,
// or by whole factors. Only the window pixels that show the band are scaled and sent; a new
// canvas (the window's size changed, the scale switched) takes the whole picture and its bars.
void DrawBand(HDC dc, const uint8_t* frame, DeviceRect band) {
    RECT client{};
    GetClientRect(window, &client);
    if (frame == nullptr || !FitCanvas(client.right - client.left, client.bottom - client.top)) {
        return;
    }
    // GDI may still be drawing from the canvas; its pixels are written only after.
    GdiFlush();
    PictureRect picture = PicturePlace(scaleMode, canvas.width, canvas.height);
    PictureRect area{0, 0, canvas.width, canvas.height};
    if (!canvas.drawn) {
        PaintBars(picture, CanvasPixels());
        ScaleBand(canvas.tables, frame, WHOLE_DEVICE, picture, CanvasPixels());
        canvas.drawn = true;
    } else {
        area = ScaleBand(canvas.tables, frame, band, picture, CanvasPixels());
    }
    if (area.width > 0 && area.height > 0) {
        BitBlt(dc, area.x, area.y, area.width, area.height, canvas.dc, area.x, area.y, SRCCOPY);
    }
}

// F10: whole scales with bars, or the picture filling the window.
void ToggleScaleMode() {
    scaleMode = scaleMode == SCALE_FILL ? SCALE_INTEGER : SCALE_FILL;
    canvas.drawn = false;
    InvalidateRect(window, nullptr, FALSE);
}

// A band of device pixels as the client pixels that show it.
RECT DeviceToClient(const PictureRect& picture, DeviceRect band) {
    auto place = [&](int32_t value, int32_t size, int32_t device) {
        return static_cast<LONG>(static_cast<int64_t>(value) * size / device);
    };
    return RECT{picture.x + place(band.left, picture.width, DEVICE_WIDTH),
                picture.y + place(band.top, picture.height, DEVICE_HEIGHT),
                picture.x + place(band.right, picture.width, DEVICE_WIDTH),
                picture.y + place(band.bottom, picture.height, DEVICE_HEIGHT)};
}

// Client pixels to the device pixel under them; false off the picture, unless `nearest` asks for
// the closest one (a pen that went down on the picture comes up on it).
bool ClientToDevice(int32_t x, int32_t y, bool nearest, int32_t* deviceX, int32_t* deviceY) {
    PictureRect picture = ClientPicture();
    return nearest ? DrawableToNearestDevice(picture, x, y, deviceX, deviceY)
                   : DrawableToDevice(picture, x, y, deviceX, deviceY);
}

// A system key by the name the keyboard's table knows it by: letters and digits are their
// characters already.
uint32_t KeyName(WPARAM key) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        return static_cast<uint32_t>(key);
    }
    switch (key) {
    case VK_UP:
        return KEYBOARD_UP;
    case VK_DOWN:
        return KEYBOARD_DOWN;
    case VK_LEFT:
        return KEYBOARD_LEFT;
    case VK_RIGHT:
        return KEYBOARD_RIGHT;
    case VK_TAB:
        return KEYBOARD_TAB;
    case VK_RETURN:
        return KEYBOARD_ENTER;
    case VK_SPACE:
        return KEYBOARD_SPACE;
    case VK_ESCAPE:
        return KEYBOARD_ESCAPE;
    case VK_BACK:
        return KEYBOARD_BACKSPACE;
    case VK_CONTROL:
        return KEYBOARD_CONTROL;
    case VK_F10:
        return KEYBOARD_F10;
    case VK_F11:
        return KEYBOARD_F11;
    default:
        return KEYBOARD_OTHER;
    }
}

// The modifiers held with a key message. Alt comes from the message itself (its context bit),
// as the system decided between a key and a system key by it.
uint32_t KeysHeld(LPARAM keyData) {
    return (GetKeyState(VK_SHIFT) < 0 ? KEYBOARD_HELD_SHIFT : 0u) |
           (GetKeyState(VK_CONTROL) < 0 ? KEYBOARD_HELD_CTRL : 0u) |
           ((keyData & (1 << 29)) != 0 ? KEYBOARD_HELD_ALT : 0u) |
           (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0 ? KEYBOARD_HELD_META : 0u);
}

// The keys that would take the keyboard into the menu bar: the game has none.
bool MenuKey(WPARAM key) {
    return key == VK_F10 || key == VK_MENU || key == VK_LMENU || key == VK_RMENU;
}

// The per-monitor DPI calls of Windows 10 1607 and later, looked up when first needed: older
// systems and Wine may lack them, and the program must start there too.
using DpiForWindowCall = UINT(WINAPI*)(HWND);
using FrameForDpiCall = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

struct DpiCalls {
    bool lookedUp;
    DpiForWindowCall dpiForWindow;
    FrameForDpiCall frameForDpi;
};

DpiCalls dpiCalls{};

template <typename Call> Call UserCall(const char* name) {
    HMODULE user = GetModuleHandleW(L"user32.dll");
    FARPROC call = user != nullptr ? GetProcAddress(user, name) : nullptr;
    return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(call));
}

// The DPI the window is shown at: its monitor's; before there is a window, the system's (the
// primary monitor's), where the first window opens.
UINT WindowDpi() {
    if (!dpiCalls.lookedUp) {
        dpiCalls.lookedUp = true;
        dpiCalls.dpiForWindow = UserCall<DpiForWindowCall>("GetDpiForWindow");
        dpiCalls.frameForDpi = UserCall<FrameForDpiCall>("AdjustWindowRectExForDpi");
    }
    if (window != nullptr && dpiCalls.dpiForWindow != nullptr) {
        UINT dpi = dpiCalls.dpiForWindow(window);
        if (dpi != 0) {
            return dpi;
        }
    }
    HDC screen = GetDC(nullptr);
    int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

// The window's frame around a client area, for this style, at the window's own DPI: the frame's
// borders and caption grow with the monitor's scaling.
RECT FrameAround(DWORD style) {
    RECT frame{0, 0, 0, 0};
    UINT dpi = WindowDpi();
    if (dpiCalls.frameForDpi == nullptr || !dpiCalls.frameForDpi(&frame, style, FALSE, 0, dpi)) {
        frame = RECT{0, 0, 0, 0};
        AdjustWindowRectEx(&frame, style, FALSE, 0);
    }
    return frame;
}

// The work area (the monitor less its taskbar) of the window's own monitor; before there is a
// window, the primary monitor's, where the first window opens.
PictureRect WorkArea() {
    HMONITOR monitor = window != nullptr ? MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)
                                         : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    RECT work{0, 0, DEVICE_WIDTH, DEVICE_HEIGHT};
    if (monitor != nullptr && GetMonitorInfoW(monitor, &info)) {
        work = info.rcWork;
    } else {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    }
    return PictureRect{work.left, work.top, work.right - work.left, work.bottom - work.top};
}

// The first window's place: the largest whole scale that fits the work area with its frame.
PictureRect FirstPlace(const RECT& frame) {
    return FirstWindowPlace(WorkArea(),
                            FrameBorders{-frame.top, -frame.left, frame.bottom, frame.right});
}

// Full screen covers the window's monitor, the picture placed on it as in a window (filling its
// height, or at its largest whole scale with bars); leaving it gives the window back its frame,
// size and place.
void ToggleFullScreen() {
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    if (!fullScreen) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        if (!GetWindowPlacement(window, &placeBeforeFull) ||
            !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
            return;
        }
        fullScreen = true;
        fullScreenAsksLeft = FULL_SCREEN_ASKS;
        fullScreenArea = monitor.rcMonitor;
        SetWindowLongPtrW(window, GWL_STYLE, (style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP);
        const RECT& area = monitor.rcMonitor;
        SetWindowPos(window, HWND_TOP, area.left, area.top, area.right - area.left,
                     area.bottom - area.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    } else {
        fullScreen = false;
        SetWindowLongPtrW(window, GWL_STYLE, (style & ~WS_POPUP) | WS_OVERLAPPEDWINDOW);
        SetWindowPlacement(window, &placeBeforeFull);
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
    InvalidateRect(window, nullptr, FALSE);
}

// A message box of the game's, up on this thread: answered, as the player would.
BOOL CALLBACK AnswerBox(HWND box, LPARAM) {
    wchar_t name[16] = {};
    if (GetClassNameW(box, name, 16) > 0 && std::wcscmp(name, L"#32770") == 0 &&
        GetWindow(box, GW_OWNER) == window) {
        EndDialog(box, IDOK);
    }
    return TRUE;
}

// The session ends as a request to end from the host does elsewhere: the close is queued ahead
// of the rest, a box that is up is answered and every pause after it is cut short, so the
// program has ended before the system would take it down.
void EndSession() {
    sessionEnding = true;
    Hand(INPUT_CLOSE, 0, 0);
    EnumThreadWindows(GetCurrentThreadId(), AnswerBox, 0);
}

void StartFailed(const char* what, DWORD error) {
    char line[160];
    std::snprintf(line, sizeof line, "%s (error %lu)", what, error);
    WindowsStartFailed(line);
}

void PenUp(int32_t x, int32_t y) {
    int32_t deviceX = 0;
    int32_t deviceY = 0;
    penDown = false;
    if (ClientToDevice(x, y, true, &deviceX, &deviceY)) {
        Hand(INPUT_PEN_UP, deviceX, deviceY);
    }
}

// The access layer's focus ring: drawn on the window over the focused target, never into the
// game's frame, so that a frame's band or the frame shown last takes it away again.
void DrawRing(HDC dc, DeviceRect target) {
    PictureRect picture = ClientPicture();
    if (picture.width <= 0) {
        return;
    }
    RECT outer = DeviceToClient(picture, target);
    // As the desktop draws it: a dark blue band and a white one inside it, one device pixel
    // each, so that it shows on any picture.
    int32_t thickness = picture.width / DEVICE_WIDTH;
    thickness = thickness < 1 ? 1 : thickness;
    HBRUSH bands[2] = {CreateSolidBrush(RGB(20, 30, 110)), CreateSolidBrush(RGB(255, 255, 255))};
    for (int32_t i = 0; i < 2 * thickness; ++i) {
        RECT edge{outer.left + i, outer.top + i, outer.right - i, outer.bottom - i};
        if (edge.right - edge.left <= 2 * thickness || edge.bottom - edge.top <= 2 * thickness) {
            break;
        }
        FrameRect(dc, &edge, bands[i < thickness ? 0 : 1]);
    }
    DeleteObject(bands[0]);
    DeleteObject(bands[1]);
}

bool Overlap(DeviceRect a, DeviceRect b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Brings the ring on the window in line with the core's focus; `drawnOver` is a band of the
// frame just drawn, which may have covered the ring.
void UpdateRing(HDC dc, DeviceRect drawnOver) {
    int32_t focus = CoreFocus();
    const DeviceTargets* targets = CoreTargets();
    bool wanted = focus >= 0 && focus < targets->count;
    DeviceRect at = wanted ? targets->targets[focus].rect : DeviceRect{0, 0, 0, 0};
    bool moved = !wanted || at.left != ringAt.left || at.top != ringAt.top ||
                 at.right != ringAt.right || at.bottom != ringAt.bottom;
    if (ringDrawn && moved) {
        DrawBand(dc, CoreShownFrame(), ringAt);
        ringDrawn = false;
    }
    if (wanted && (!ringDrawn || Overlap(at, drawnOver))) {
        DrawRing(dc, at);
        ringDrawn = true;
        ringAt = at;
    }
}

void UpdateRing(DeviceRect drawnOver) {
    if (window == nullptr || !IsWindowVisible(window) || IsIconic(window)) {
        return;
    }
    HDC dc = GetDC(window);
    UpdateRing(dc, drawnOver);
    ReleaseDC(window, dc);
}

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        if (CoreShownFrame() == nullptr) {
            RECT client{};
            GetClientRect(hwnd, &client);
            FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        // The whole picture and its bars, from the frame shown last.
        canvas.drawn = false;
        DrawBand(dc, CoreShownFrame(), DeviceRect{0, 0, DEVICE_WIDTH, DEVICE_HEIGHT});
        ringDrawn = false;
        UpdateRing(dc, DeviceRect{0, 0, DEVICE_WIDTH, DEVICE_HEIGHT});
        EndPaint(hwnd, &paint);
        // The picture is back at once; the program paints again too.
        Hand(INPUT_REDRAW, 0, 0);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) {
            // The program's own hiding marked the window minimised already: its focus loss is
            // the core's to report.
            if (!minimised) {
                minimised = true;
                Hand(INPUT_FOCUS_LOST, 0, 0);
            }
        } else if (minimised) {
            // Back from the taskbar or alt-tab: the resume of a second start.
            minimised = false;
            restoredByHost = true;
            Hand(INPUT_RESUME, 0, 0);
        }
        if (fullScreen && wParam != SIZE_MINIMIZED && fullScreenAsksLeft > 0 &&
            (LOWORD(lParam) != fullScreenArea.right - fullScreenArea.left ||
             HIWORD(lParam) != fullScreenArea.bottom - fullScreenArea.top)) {
            --fullScreenAsksLeft;
            PostMessageW(hwnd, REFIT_MESSAGE, 0, 0);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case REFIT_MESSAGE:
        if (fullScreen) {
            SetWindowPos(hwnd, HWND_TOP, fullScreenArea.left, fullScreenArea.top,
                         fullScreenArea.right - fullScreenArea.left,
                         fullScreenArea.bottom - fullScreenArea.top, SWP_NOOWNERZORDER);
        }
        return 0;
    case WM_GETMINMAXINFO: {
        // The picture is never shrunk by accident: the client area keeps the device's size at
        // least, or the first window's when the desktop was smaller.
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        RECT frame = FrameAround(WS_OVERLAPPEDWINDOW);
        PictureRect minimum = MinimumWindowSize(FirstPlace(frame));
        limits->ptMinTrackSize.x = minimum.width + frame.right - frame.left;
        limits->ptMinTrackSize.y = minimum.height + frame.bottom - frame.top;
        return 0;
    }
    case WM_DPICHANGED:
        // Moved to a monitor of another scaling, or its scaling changed: the system's suggested
        // rectangle keeps the window's size in the new monitor's terms, and the picture fills
        // it. Full screen stays on its monitor's pixels.
        if (!fullScreen && lParam != 0) {
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    case WM_CLOSE:
        Hand(INPUT_CLOSE, 0, 0);
        return 0;
    case WM_QUERYENDSESSION:
        // Nothing to save and nothing to ask: the session may end.
        return TRUE;
    case WM_ENDSESSION:
        if (wParam != FALSE) {
            EndSession();
        }
        return 0;
    case WM_LBUTTONDOWN: {
        int32_t x = 0;
        int32_t y = 0;
        // A press counts only on the picture; its release always comes.
        if (!penDown && ClientToDevice(static_cast<int16_t>(LOWORD(lParam)),
                                       static_cast<int16_t>(HIWORD(lParam)), false, &x, &y)) {
            penDown = true;
            penAt =
                POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
            SetCapture(hwnd);
            Hand(INPUT_PEN_DOWN, x, y);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (penDown) {
            penAt =
                POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
        }
        return 0;
    case WM_LBUTTONUP:
        if (penDown) {
            // Outside the window too, with the capture: at the nearest pixel.
            PenUp(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse (alt-tab, a system menu): the pen lifts where it was.
        if (penDown) {
            PenUp(penAt.x, penAt.y);
        }
        return 0;
    case WM_SYSCHAR:
        // Alt with any other key would look for a menu item of that letter and beep at finding
        // none; Alt+Space opens the window menu, as every window's does.
        if (wParam != ' ') {
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        // The menu key with no character (F10, a lone Alt, or any program's post) would take the
        // keyboard into a menu the game does not have; with a character, it would beep.
        if ((wParam & 0xFFF0) == SC_KEYMENU && lParam != ' ') {
            return 0;
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        uint32_t name = KeyName(wParam);
        uint32_t held = KeysHeld(lParam);
        bool repeat = (lParam & (1 << 30)) != 0;
        // Full screen and the scale mode are the device's own; Alt's other keys stay the
        // system's, but for the menu keys: the game has no menu to take the keyboard into.
        KeyboardCommand command = KeyboardKeyCommand(name, held);
        if (command != KEYBOARD_NO_COMMAND) {
            if (!repeat && command == KEYBOARD_FULL_SCREEN) {
                ToggleFullScreen();
            } else if (!repeat) {
                ToggleScaleMode();
            }
            return 0;
        }
        if (message == WM_SYSKEYDOWN) {
            if (MenuKey(wParam)) {
                return 0;
            }
            break;
        }
        if (KeyboardVirtualKey(name) != 0) {
            Hand(INPUT_KEY_DOWN, static_cast<int32_t>(KeyboardVirtualKey(name)), repeat ? 1 : 0);
        }
        DeviceAccessAction action{};
        if (KeyboardAccessAction(name, held, repeat, &action)) {
            ++handedOver;
            CoreAccess(action);
        }
        return 0;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        uint32_t name = KeyName(wParam);
        if (KeyboardKeyCommand(name, KeysHeld(lParam)) != KEYBOARD_NO_COMMAND) {
            return 0;
        }
        if (message == WM_SYSKEYUP) {
            if (MenuKey(wParam)) {
                return 0;
            }
            break;
        }
        if (KeyboardVirtualKey(name) != 0) {
            Hand(INPUT_KEY_UP, static_cast<int32_t>(KeyboardVirtualKey(name)), 0);
        }
        return 0;
    }
    case WM_DEVICECHANGE:
        if (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVNODES_CHANGED) {
            WindowsPadsDeviceChanged();
        }
        return TRUE;
    case WM_GETOBJECT: {
        LRESULT object = WindowsAccessObject(wParam, lParam);
        if (object != 0) {
            return object;
        }
        break;
    }
    case WINDOWS_WAKES_MESSAGE:
        return static_cast<LRESULT>(wakes);
    case LINK_RESUME_MESSAGE:
        if (LinkTakeMessage(wParam, lParam)) {
            ++handedOver;
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Hands every message there is to the window procedure.
void DrainMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            Hand(INPUT_CLOSE, 0, 0);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Restores the minimised window at its place, unless that place is off every monitor by now (the
// monitor it was on went away, or Wine's X11 side took a frame of the window manager's minimise
// animation for a move): the system brings a placement that would be out of sight back on the
// nearest monitor, where a plain restore would not (and Wine would leave the window minimised
// on the X server).
void RestoreOnAMonitor() {
    WINDOWPLACEMENT place{};
    place.length = sizeof(place);
    if (!GetWindowPlacement(window, &place)) {
        ShowWindow(window, SW_RESTORE);
        return;
    }
    place.showCmd = SW_RESTORE;
    SetWindowPlacement(window, &place);
}

} // namespace

bool DeviceOpenWindow(const char* title, const char* className, const DeviceIcon*) {
    if (window != nullptr) {
        SetWindowTextW(window, Wide(title).c_str());
        return true;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    windowClass = Wide(className);
    WNDCLASSEXW description{};
    description.cbSize = sizeof(description);
    description.lpfnWndProc = WindowProcedure;
    description.hInstance = instance;
    description.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    description.lpszClassName = windowClass.c_str();
    description.hIcon =
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(ICON_RESOURCE), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    description.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(ICON_RESOURCE),
                                                        IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
    if (RegisterClassExW(&description) == 0) {
        StartFailed("the system cannot register the game's window class", GetLastError());
        return false;
    }
    RECT frame = FrameAround(WS_OVERLAPPEDWINDOW);
    PictureRect place = FirstPlace(frame);
    window = CreateWindowExW(
        0, windowClass.c_str(), Wide(title).c_str(), WS_OVERLAPPEDWINDOW, place.x + frame.left,
        place.y + frame.top, place.width + frame.right - frame.left,
        place.height + frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        StartFailed("the system cannot give a window", GetLastError());
        return false;
    }
    shownOnce = false;
    minimised = false;
    restoredByHost = false;
    WindowsAccessOpen(window);
    return true;
}

void DeviceShowWindow(bool visible, bool raise) {
    if (window == nullptr) {
        return;
    }
    bool stale = restoredByHost;
    restoredByHost = false;
    if (!visible) {
        // The game steps aside: minimised, it keeps its taskbar entry. A window never shown
        // stays hidden, and one the host has just brought back stays where it is: the game's
        // resume follows.
        if (shownOnce && !stale && !IsIconic(window)) {
            minimised = true;
            ShowWindow(window, SW_MINIMIZE);
        }
        return;
    }
    if (!shownOnce) {
        shownOnce = true;
        ShowWindow(window, SW_SHOWNORMAL);
    } else if (minimised || IsIconic(window)) {
        minimised = false;
        RestoreOnAMonitor();
    } else {
        ShowWindow(window, SW_SHOW);
    }
    if (raise) {
        SetForegroundWindow(window);
    }
    UpdateWindow(window);
}

void DeviceShowFrame(const uint8_t* frame, DeviceRect changed) {
    // A panel is described as it starts to slide in: readers hear of it then.
    WindowsAccessUpdate();
    if (window == nullptr || !IsWindowVisible(window) || IsIconic(window)) {
        // The canvas no longer holds the frame shown last: the next drawing takes it whole.
        canvas.drawn = false;
        return;
    }
    HDC dc = GetDC(window);
    DrawBand(dc, frame, changed);
    UpdateRing(dc, changed);
    ReleaseDC(window, dc);
}

int32_t DeviceMessageBox(const char* text, const char* caption) {
    if (sessionEnding) {
        return 1;
    }
    int answer = MessageBoxW(window, Wide(text).c_str(), Wide(caption).c_str(), MB_OK);
    return answer == IDOK ? 1 : 0;
}

// The system's own count since it started, as the handheld's was: the start seeds the game's
// generator with it, so each start deals games of its own. A count of the program's own time
// would be nearly the same at every start. Every user of it takes unsigned differences, which
// stay right across its wrap after 49 days.
uint32_t DeviceTicks() {
    return GetTickCount();
}

bool DeviceWaitForInput(uint32_t timeoutMs) {
    // The handler that paused is over.
    WindowsEndPauses();
    uint32_t before = handedOver;
    uint32_t start = DeviceTicks();
    if (window != nullptr) {
        // After the first frame, so that looking for XInput never delays it.
        WindowsPadsStart(window);
    }
    for (;;) {
        DrainMessages();
        bool inFront = window != nullptr && GetForegroundWindow() == window;
        handedOver += WindowsPadsRead(inFront);
        if (handedOver != before) {
            return true;
        }
        // The focus may have moved without a new frame.
        UpdateRing(DeviceRect{0, 0, 0, 0});
        WindowsAccessUpdate();
        DWORD left = INFINITE;
        if (timeoutMs != DEVICE_WAIT_FOREVER) {
            left = WaitLeftMs(start, DeviceTicks(), timeoutMs);
        }
        // INFINITE with no pad: then only a message or the caller's timeout wakes the wait.
        DWORD padMs = WindowsPadsWaitMs(inFront);
        bool forPads = padMs < left;
        DWORD woke = MsgWaitForMultipleObjectsEx(0, nullptr, forPads ? padMs : left, QS_ALLINPUT,
                                                 MWMO_INPUTAVAILABLE);
        ++wakes;
        if (woke == WAIT_TIMEOUT && !forPads) {
            return true;
        }
    }
}

void WindowsAccessActed() {
    ++handedOver;
}

RECT WindowsDeviceToScreen(DeviceRect band) {
    RECT at = DeviceToClient(ClientPicture(), band);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&at), 2);
    return at;
}

bool WindowsSessionEnding() {
    return sessionEnding;
}

void WindowsSetScaleMode(bool wholeScales) {
    scaleMode = wholeScales ? SCALE_INTEGER : SCALE_FILL;
}

void WindowsCloseWindow() {
    WindowsEndPauses();
    WindowsPadsStop();
    WindowsAccessClose();
    if (window != nullptr) {
        DestroyWindow(window);
        window = nullptr;
    }
    FreeCanvas();
}
