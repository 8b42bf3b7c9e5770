// x_test_client.h: a small X client for real-window tests: a private Xvfb with a real window
// manager on it when asked, windows found by title, what a taskbar knows of them, minimising and
// restoring them as a taskbar does, screenshots, clicks and keys sent through the X test
// extension, and child programs run on that display.
//
// Typical use (link the static library `x_test_client`):
//     XTestDisplay x;
//     ASSERT_TRUE(XTestStart(&x, 1280, 1024)) << x.error;      // Xvfb on a free display
//     XTestChild game = XTestSpawn(x, {"/path/to/program"}, {}); // DISPLAY set for it
//     uint64_t window = XTestWaitForWindow(&x, "Tovrin", 10000);
//     XTestImage shot; XTestScreenshot(&x, window, &shot);      // RGB, 3 bytes a pixel
//     XTestClick(&x, window, 100, 200);                         // window coordinates
//     XTestCloseWindow(&x, window);                             // as the title bar's close
//     XTestWaitExit(&game, 10000);
//     XTestStop(&x);
// With XTestStartWindowManager(&x) after XTestStart, openbox manages the windows: frames,
// focus, minimising (XTestIconify) and restoring (XTestActivate) behave as on a desktop.
// Every wait has a timeout; X is asynchronous, so the waits poll until the state is there.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct XTestDisplay {
    pid_t serverPid = -1;
    pid_t managerPid = -1;      // the window manager, when one was started
    std::string name;           // ":N", the value of DISPLAY for programs run on it
    void* connection = nullptr; // the test's own connection
    int32_t width = 0;
    int32_t height = 0;
    std::string error; // why XTestStart failed
};

struct XTestImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb; // row after row from the top, red, green, blue
};

struct XTestGeometry {
    int32_t x = 0; // on the screen
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct XTestChild {
    pid_t pid = -1;
    int outputFd = -1;   // the child's standard output, read end
    int errorFd = -1;    // its standard error, read end
    std::string pending; // output read but not yet taken as lines
    int exitStatus = -1; // wait status once it ended
};

// Starts Xvfb (installing it first when it is missing and we may) on a display number it picks
// itself, with one screen of width x height at 24 bits, and connects to it. Its only fonts are
// the server's built-in ones, whatever fonts the machine has: programs under test meet a
// desktop without X core fonts, as many are.
bool XTestStart(XTestDisplay* display, int32_t width, int32_t height);
// Starts openbox on the display (installing it first when it is missing and we may) and waits
// until it manages windows. XTestStop ends it.
bool XTestStartWindowManager(XTestDisplay* display);
void XTestStop(XTestDisplay* display);

// The first viewable top-level window whose title is exactly `title`, or 0.
uint64_t XTestFindWindow(XTestDisplay* display, const std::string& title);
// Waits until such a window is viewable; 0 on timeout.
uint64_t XTestWaitForWindow(XTestDisplay* display, const std::string& title, int32_t timeoutMs);
// Waits until no viewable window has that title; false on timeout.
bool XTestWaitForWindowGone(XTestDisplay* display, const std::string& title, int32_t timeoutMs);
// Waits until the window has this size (a program may resize it after mapping).
bool XTestWaitForSize(XTestDisplay* display, uint64_t window, int32_t width, int32_t height,
                      int32_t timeoutMs);

XTestGeometry XTestWindowGeometry(XTestDisplay* display, uint64_t window);
// How many X core fonts the server has that match the pattern.
int32_t XTestCountFonts(XTestDisplay* display, const char* pattern);
// The window the window is transient for (WM_TRANSIENT_FOR: a dialog's owner), or 0.
uint64_t XTestTransientFor(XTestDisplay* display, uint64_t window);
// The window's class (the second string of WM_CLASS), empty when it has none.
std::string XTestWindowClass(XTestDisplay* display, uint64_t window);
// The size of the first image in the window's _NET_WM_ICON; false when it has no icon.
bool XTestWindowIconSize(XTestDisplay* display, uint64_t window, int32_t* width, int32_t* height);
// Asks for a new size, as a client does; a window manager may hold it to the size hints.
bool XTestResizeWindow(XTestDisplay* display, uint64_t window, int32_t width, int32_t height);
// Moves a top-level window to (x, y) on the screen, as a window manager may.
bool XTestMoveWindow(XTestDisplay* display, uint64_t window, int32_t x, int32_t y);

// What the window manager and a taskbar know of a window.
struct XTestWindowState {
    bool listed = false;     // in the root's _NET_CLIENT_LIST: a taskbar shows an entry for it
    int32_t wmState = 0;     // WM_STATE: 0 withdrawn or none, 1 normal, 3 iconic
    bool hidden = false;     // _NET_WM_STATE holds _NET_WM_STATE_HIDDEN (minimised)
    bool fullScreen = false; // _NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN
    bool viewable = false;   // mapped, with every ancestor mapped
    bool focused = false;    // the root's _NET_ACTIVE_WINDOW names it
};
XTestWindowState XTestReadWindowState(XTestDisplay* display, uint64_t window);
// Minimised: listed, WM_STATE iconic and _NET_WM_STATE_HIDDEN. Shown: listed, WM_STATE normal,
// not hidden and viewable.
bool XTestIsMinimised(const XTestWindowState& state);
bool XTestIsShown(const XTestWindowState& state);
// Waits until `wanted` holds for the window's state; false on timeout.
bool XTestWaitForState(XTestDisplay* display, uint64_t window,
                       bool (*wanted)(const XTestWindowState&), int32_t timeoutMs);
// A window the window manager lists (shown, minimised or not) whose title is exactly `title`,
// or 0: what a taskbar would show.
uint64_t XTestFindListedWindow(XTestDisplay* display, const std::string& title);
// The minimum size in the window's WM_NORMAL_HINTS; false when it sets none.
bool XTestMinimumSize(XTestDisplay* display, uint64_t window, int32_t* width, int32_t* height);
// The window manager's frame around the window (_NET_FRAME_EXTENTS); false when it has none.
bool XTestFrameExtents(XTestDisplay* display, uint64_t window, int32_t* left, int32_t* right,
                       int32_t* top, int32_t* bottom);

// Minimises the window as its title bar's button or a taskbar does (WM_CHANGE_STATE to the
// root asking for the iconic state).
bool XTestIconify(XTestDisplay* display, uint64_t window);
// Brings a window back to the front with the focus, as a click on its taskbar entry or alt-tab
// does (_NET_ACTIVE_WINDOW from a pager): a minimised window is restored, and a window on
// another virtual desktop has its desktop shown first.
bool XTestActivate(XTestDisplay* display, uint64_t window);
// Shows another virtual desktop, as a pager or the wheel over the desktop does; waits until the
// window manager has switched.
bool XTestShowDesktop(XTestDisplay* display, int32_t desktop);
// Opens a window of the test's own, titled `title`, that takes the input focus when mapped, as
// another program does when it starts; 0 on failure. XTestDestroyWindow takes it away again.
uint64_t XTestOpenOtherWindow(XTestDisplay* display, const std::string& title);
bool XTestDestroyWindow(XTestDisplay* display, uint64_t window);

// The viewable top-level windows stacked above the window's own (its frame's) that overlap it,
// each told as "id WIDTHxHEIGHT+X+Y title": what a screenshot of the window shows instead of
// its own pixels where they lie.
std::vector<std::string> XTestWindowsAbove(XTestDisplay* display, uint64_t window);

bool XTestScreenshot(XTestDisplay* display, uint64_t window, XTestImage* image);
// The part of the window that lies on the screen, in window coordinates (all zero when none
// does): X keeps no pixels for the rest, and a screenshot of it fails.
XTestGeometry XTestVisibleArea(XTestDisplay* display, uint64_t window);
// The pixels of that area of the window (window coordinates), which must lie on the screen.
bool XTestScreenshotArea(XTestDisplay* display, uint64_t window, const XTestGeometry& area,
                         XTestImage* image);
// Drawing into a window as the X server reports it (the damage extension), with no look at its
// pixels: a test that reads whole pictures to learn when one changed loads the server with its
// own reads and makes every answer later than it was.
struct XTestDrawingWatch {
    uint64_t damage = 0; // the server's damage object, 0 while nothing is watched
    int eventBase = 0;
};
struct XTestDrawing {
    XTestGeometry area;      // what was drawn, in window coordinates
    uint32_t serverTime = 0; // the server's clock when it was drawn, in milliseconds
};
// Starts watching the window; drawing before this is not reported. False when the server has
// no damage extension.
bool XTestWatchDrawing(XTestDisplay* display, uint64_t window, XTestDrawingWatch* watch);
// Waits for the next drawing into the watched window; false when none came in time.
bool XTestWaitDrawing(XTestDisplay* display, XTestDrawingWatch* watch, int32_t timeoutMs,
                      XTestDrawing* drawing);
// Ends the watch and forgets what it had not yet reported.
void XTestStopWatching(XTestDisplay* display, XTestDrawingWatch* watch);
// The server's clock in milliseconds, the clock of its events and drawing reports.
uint32_t XTestServerTime(XTestDisplay* display);

// The pixels at the middles of a grid of columns x rows equal cells over the area (window
// coordinates, on the screen), as an image of columns x rows: what a picture scaled up from that
// size shows of each of its pixels, read without converting all the others.
bool XTestScreenshotCells(XTestDisplay* display, uint64_t window, const XTestGeometry& area,
                          int32_t columns, int32_t rows, XTestImage* image);
// Writes the image as a binary PPM, for a person to look at when a comparison fails.
bool XTestWritePpm(const XTestImage& image, const std::string& path);

// Pointer input at a point in window coordinates: move there, then press and/or release the
// left button.
bool XTestMovePointer(XTestDisplay* display, uint64_t window, int32_t x, int32_t y);
bool XTestButton(XTestDisplay* display, uint64_t window, int32_t x, int32_t y, bool down);
bool XTestClick(XTestDisplay* display, uint64_t window, int32_t x, int32_t y);
// A press or release of the left button sent straight to the window (XSendEvent), as another
// program may: unlike the pointer's, it reaches a window that is minimised.
bool XTestSendButton(XTestDisplay* display, uint64_t window, int32_t x, int32_t y, bool down);
// One notch of the mouse wheel at a point in window coordinates, up or down.
bool XTestWheel(XTestDisplay* display, uint64_t window, int32_t x, int32_t y, bool up);
// Presses or releases a key named as X names key symbols ("a", "Control_L", "Return").
bool XTestKey(XTestDisplay* display, const char* keySymbol, bool down);
// Gives the window the keyboard focus, as a window manager does when it is clicked; window 0
// gives it to the root window, as when another program takes it. Toolkits settle focus changes
// with a short delay (SDL: 200 ms), so this waits a little after asking.
bool XTestFocus(XTestDisplay* display, uint64_t window);
// Covers the window with a white window of another client for `milliseconds`, then takes it
// away: the window's contents are lost where it lay, and the window is told to draw them again.
bool XTestObscure(XTestDisplay* display, uint64_t window, int32_t milliseconds);
// Asks the window to close, as a window manager does for the title bar's close button.
bool XTestCloseWindow(XTestDisplay* display, uint64_t window);

// Runs a program on the display with its output captured. `environment` entries are NAME=value
// to set, or NAME alone to remove; DISPLAY is set to the display and WAYLAND_DISPLAY removed.
// Unless LSAN_OPTIONS is set already, the leak checker is told to pass over the host libraries'
// own leaks (host-leaks.supp beside this header).
XTestChild XTestSpawn(const XTestDisplay& display, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment);
// The next line of the child's standard output (without its newline); false on timeout or
// when the child closed its output first.
bool XTestReadLine(XTestChild* child, int32_t timeoutMs, std::string* line);
// Everything the child wrote to standard error so far (it must have ended).
std::string XTestReadErrors(XTestChild* child);
// Waits for the child to end; false on timeout. Its status is in exitStatus.
bool XTestWaitExit(XTestChild* child, int32_t timeoutMs);
// Ends a child that is still running (SIGKILL) and reaps it.
void XTestKill(XTestChild* child);
