// platform.h: the operating-system services the game calls, one contract with a device per host
// behind it.
//
// The game was written for a handheld whose system offered windows, a message queue, embedded
// resources and a direct-display interface. This header is our own small stand-in for those
// services. Which device serves it (the SDL2 desktop window, the Win32 window, the browser's page
// or the headless test device) is chosen at link time: `platform_desktop`, `platform_windows` or
// `platform_browser` for the game on its host, `platform_headless` for tests.
// Everything here is called from the one thread that runs the message loop.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Constants the game passes or tests for.

// Window messages.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_SETTINGCHANGE = 0x001A;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_USER = 0x0400;

// Virtual keys the devices report (letters are their upper-case character codes).
constexpr uint32_t VK_CONTROL = 0x11;

// Window class styles and window styles.
constexpr uint32_t CS_VREDRAW = 0x0001;
constexpr uint32_t CS_HREDRAW = 0x0002;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr int32_t CW_USEDEFAULT = static_cast<int32_t>(0x80000000u);

// Show commands for ShowWindow.
constexpr int32_t SW_HIDE = 0;
constexpr int32_t SW_SHOWNORMAL = 1;
constexpr int32_t SW_SHOW = 5;

// Stock objects.
constexpr int32_t WHITE_BRUSH = 0;

// The shell's full-screen call.
constexpr uint32_t SHFS_SHOWTASKBAR = 0x0001;
constexpr uint32_t SHFS_HIDETASKBAR = 0x0002;
constexpr uint32_t SHFS_SHOWSIPBUTTON = 0x0004;
constexpr uint32_t SHFS_HIDESIPBUTTON = 0x0008;
constexpr uint32_t SHFS_SHOWSTARTICON = 0x0010;
constexpr uint32_t SHFS_HIDESTARTICON = 0x0020;

// Set-window-position flags.
constexpr uint32_t SWP_NOSIZE = 0x0001;
constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
constexpr uint32_t SWP_HIDEWINDOW = 0x0080;

// Message box styles and answers.
constexpr uint32_t MB_OK = 0x0000;
constexpr int32_t IDOK = 1;

// Display settings.
constexpr uint32_t DM_DISPLAYORIENTATION = 0x00800000;
constexpr uint32_t DMDO_0 = 0;
constexpr uint32_t DMDO_90 = 1;
constexpr uint32_t DMDO_180 = 2;
constexpr uint32_t DMDO_270 = 4;
constexpr uint32_t CDS_TEST = 0x00000002;
constexpr uint32_t ENUM_CURRENT_SETTINGS = 0xFFFFFFFF;
constexpr int32_t DISP_CHANGE_SUCCESSFUL = 0;
constexpr int32_t DISP_CHANGE_BADMODE = -2;
constexpr int32_t DISP_CHANGE_BADPARAM = -5;

// Direct display.
constexpr uint32_t GX_FULLSCREEN = 0x01;
constexpr uint32_t kfDirect555 = 0x40;
constexpr uint32_t kfDirect565 = 0x80;
constexpr uint32_t kfDirect888 = 0x100;

// Result codes of the start-up checks.
constexpr int32_t E_FAIL = static_cast<int32_t>(0x80004005u);
constexpr int32_t E_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);

// ---------------------------------------------------------------------------------------------
// Records.

// A rectangle; a point lies inside when left <= x < right and top <= y < bottom.
struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// The resources embedded in a program file. The resource compiler generates one table of these
// for the game (`PROGRAM_MODULE`); tests build small tables of their own.
enum ResourceKind : uint32_t {
    RESOURCE_IMAGE = 1,       // type name "DBB": a plain or packed image
    RESOURCE_STRING = 2,      // UTF-8 text, not terminated
    RESOURCE_ICON_GROUP = 3,  // see ICON GROUP FORMAT below
    RESOURCE_ACCELERATORS = 4 // see ACCELERATOR FORMAT below
};

struct ResourceEntry {
    ResourceKind kind;
    uint16_t id;
    const uint8_t* data;
    uint32_t size;
};

struct ModuleRecord {
    const ResourceEntry* entries;
    uint32_t count;
};

// ICON GROUP FORMAT: u32 count, then per icon u32 byteSize followed by that many bytes holding
// a plain image (i32 width, i32 height, then 4-byte pixels 0, blue, green, red, bottom row first).
// ACCELERATOR FORMAT: 6-byte entries: u8 flags, u8 zero, u16 key, u16 command (little-endian).
constexpr uint8_t ACCEL_VIRTKEY = 0x01;
constexpr uint8_t ACCEL_CONTROL = 0x08;

using InstanceHandle = const ModuleRecord*;
using ResourceHandle = const ResourceEntry*;
struct WindowRecord;
using WindowHandle = WindowRecord*;
using IconHandle = const ResourceEntry*;
using AcceleratorHandle = const ResourceEntry*;
using BrushHandle = const void*;

// Insert-after values of SetWindowPos.
inline WindowHandle const HWND_TOP = nullptr;
inline WindowHandle const HWND_BOTTOM = reinterpret_cast<WindowHandle>(1);

using WindowProcedure = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam);

struct WindowClass {
    uint32_t style;
    WindowProcedure procedure;
    int32_t classExtraBytes;
    int32_t windowExtraBytes;
    InstanceHandle instance;
    IconHandle icon;
    const void* cursor;
    BrushHandle background;
    const char* menuName;
    const char* className;
};

struct Message {
    WindowHandle window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    uint32_t time;
};

// The display-mode record of the display-settings calls: 192 bytes. Only `size`, `fields` and
// `orientation` mean anything to the game.
struct DisplayMode {
    uint8_t deviceName[64];
    uint16_t specVersion;
    uint16_t driverVersion;
    uint16_t size;
    uint16_t driverExtra;
    uint32_t fields;
    uint32_t orientation;
    uint32_t bitsPerPixel;
    uint32_t pixelsWidth;
    uint32_t pixelsHeight;
    uint32_t displayFrequency;
    uint8_t reserved[96];
};
static_assert(sizeof(DisplayMode) == 192, "the display-mode record is 192 bytes");

// What the direct display reports: six 32-bit values in this order.
struct GXDisplayProperties {
    uint32_t width;  // pixels
    uint32_t height; // pixels
    int32_t xPitch;  // bytes from a pixel to its right-hand neighbour
    int32_t yPitch;  // bytes from a pixel to the one below it
    int32_t bitsPerPixel;
    uint32_t format; // kfDirect555, kfDirect565, kfDirect888, ...
};
static_assert(sizeof(GXDisplayProperties) == 24, "six 32-bit values");

// ---------------------------------------------------------------------------------------------
// Entry point. The device's main() runs it with the program's own module (CoreRunProgram); tests
// call it themselves with a module of their own. Defined by the game's shell.
int32_t WinMain(InstanceHandle instance, InstanceHandle previous, const char* commandLine,
                int32_t showCommand);

// The resource table of the game, generated by the resource compiler (library `resources`).
extern const ModuleRecord PROGRAM_MODULE;

// ---------------------------------------------------------------------------------------------
// Resources. Called by the image loaders and the shell at start-up and before each image use.

// The resource of `kind` RESOURCE_IMAGE with this id when typeName is "DBB"; null otherwise.
ResourceHandle FindResource(InstanceHandle instance, uint16_t id, const char* typeName);
// Its bytes; valid for the whole run.
const uint8_t* LoadResource(InstanceHandle instance, ResourceHandle resource);
// Its size in bytes (0 for a null handle).
uint32_t SizeofResource(InstanceHandle instance, ResourceHandle resource);
// Copies string `id` into buffer (at most capacity - 1 bytes, always terminated); its length.
int32_t LoadString(InstanceHandle instance, uint32_t id, char* buffer, int32_t capacity);
IconHandle LoadIcon(InstanceHandle instance, uint16_t id);
AcceleratorHandle LoadAccelerators(InstanceHandle instance, uint16_t id);
BrushHandle GetStockObject(int32_t which);

// ---------------------------------------------------------------------------------------------
// Windows. Called by the shell at start-up, by the window procedure and by the controls.

// A nonzero class identifier, or 0 when the class cannot be registered.
uint16_t RegisterClass(const WindowClass* windowClass);
// The top-level window, in this program or in another running copy of it, whose class name and
// title are exactly these; null when there is none.
WindowHandle FindWindow(const char* className, const char* title);
// A window of a registered class. CW_USEDEFAULT for all four places gives the rectangle a
// handheld gives a normal window: (0, 26, 240, 294), between the task bar and the menu bar.
// Null when the window cannot be made (or the host has no display to show it on).
WindowHandle CreateWindowEx(uint32_t extendedStyle, const char* className, const char* title,
                            uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                            WindowHandle parent, const void* menu, InstanceHandle instance,
                            void* creationData);
int32_t GetWindowRect(WindowHandle window, Rect* rect);
int32_t MoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t repaint);
int32_t ShowWindow(WindowHandle window, int32_t showCommand);
// The shell's full-screen call: hides the task bar, input-panel button and start icon as the
// flags ask. 0 on failure.
int32_t SHFullScreen(WindowHandle window, uint32_t flags);
// insertAfter is HWND_TOP or HWND_BOTTOM; SWP_HIDEWINDOW hides, SWP_SHOWWINDOW shows and raises.
int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, int32_t x, int32_t y,
                     int32_t width, int32_t height, uint32_t flags);
// Accepts the handle with its lowest bit set (bring owned windows along) as well as plain.
int32_t SetForegroundWindow(WindowHandle window);

// ---------------------------------------------------------------------------------------------
// Messages. Called by the message loop, the window procedure and the game flow.

// Queues a message. To a window of another running copy only the resume (WM_USER with both
// parameters 0) goes, into that copy's queue; anything else to it gives 0.
int32_t PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Queues WM_QUIT with the exit code.
void PostQuitMessage(int32_t exitCode);
// Blocks until a message is there and takes it; 0 when it is WM_QUIT, or when the device says no
// more input will ever come. Posted messages (this program's, the close, the resume, focus
// losses) come in order and before pen and key input, which come in order too. When both queues
// are empty, a window that was never validated gets one WM_PAINT after each message taken, or
// once it was shown or the host lost its picture. Pass null and 0, 0 to take everything.
int32_t GetMessage(Message* message, WindowHandle window, uint32_t first, uint32_t last);
// Turns a key message matching an entry of the table into WM_COMMAND (wParam = command) sent to
// the window; nonzero when it did.
int32_t TranslateAccelerator(WindowHandle window, AcceleratorHandle table, Message* message);
// Key downs of printable keys also queue WM_CHAR. Nonzero when it queued one.
int32_t TranslateMessage(const Message* message);
// Calls the window procedure of the message's window; its result.
intptr_t DispatchMessage(const Message* message);
intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// ---------------------------------------------------------------------------------------------
// Everything else.

// A message box with one OK button. Returns IDOK, or 0 when it could not be shown.
int32_t MessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t flags);
// Heap memory, not cleared. Null when none is left.
void* AllocateMemory(size_t size);
void FreeMemory(void* block);
// 1 when left <= x < right and top <= y < bottom.
int32_t PointInRect(const Rect* rect, int32_t x, int32_t y);
void Sleep(uint32_t milliseconds);
// Milliseconds since some moment before the program started.
uint32_t GetTickCount();
// The runtime's pseudo-random generator: uniform draws 0..32767, reseeded by SeedRandom. It is
// a 32-bit linear congruential generator (x = x * 1664525 + 1013904223) whose draw is bits 16..30
// of the new state; unseeded it starts from 1, so a seed always replays the same draws.
void SeedRandom(uint32_t seed);
int32_t RandomDraw();
constexpr int32_t RANDOM_MAX = 32767;

// Display settings: with CDS_TEST only the current orientation is written into mode; with flags
// 0 the record's fields are applied. DISP_CHANGE_SUCCESSFUL on success.
int32_t ChangeDisplaySettingsEx(const char* deviceName, DisplayMode* mode, WindowHandle window,
                                uint32_t flags, void* extra);
// Fills mode with the current settings when modeNumber is ENUM_CURRENT_SETTINGS (or 0, the one
// mode there is). The mode is described unrotated (DMDO_0), so that applying it undoes a
// rotation. Nonzero on success.
int32_t EnumDisplaySettings(const char* deviceName, uint32_t modeNumber, DisplayMode* mode);

// ---------------------------------------------------------------------------------------------
// The direct display. Called by the screen surface only.

GXDisplayProperties GXGetDisplayProperties();
// Takes the display for the window; nonzero on success.
int32_t GXOpenDisplay(WindowHandle window, uint32_t flags);
// The display memory (240 x 320 pixels of 2 bytes, row after row from the top, no gap), or null
// while the display is not open.
void* GXBeginDraw();
// Ends drawing; what was written reaches the screen.
int32_t GXEndDraw();
int32_t GXCloseDisplay();
