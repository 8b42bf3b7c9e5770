// device.h: the host contract: the seven calls a device supplies so the game runs on a host, the
// three calls it makes back into the platform core, and the access layer's focus it shows.
//
// A device is a small set of files that touch one host: the SDL2 desktop window, the browser's
// canvas, the Windows window, the headless test device. The platform core (platform/core) keeps
// everything that is the same on every host: the message queue, the windows, the resources, the
// display memory, the generator, the display settings. Exactly one device library is linked into a
// program, and the game never knows which. Plain types only: a device needs nothing of the game's
// interface.
//
// Everything is called on the one thread that runs the program.
#pragma once

#include <cstdint>

// The display every device shows: 240 x 320 pixels of 5-6-5, two bytes each, low byte first,
// rows from the top with no gap (DEVICE_FRAME_BYTES in all).
constexpr int32_t DEVICE_WIDTH = 240;
constexpr int32_t DEVICE_HEIGHT = 320;
constexpr int32_t DEVICE_FRAME_BYTES = DEVICE_WIDTH * DEVICE_HEIGHT * 2;

// The application's icon: width x height pixels of 4 bytes each (0, blue, green, red), bottom row
// first, as the program's icon resource holds it.
struct DeviceIcon {
    int32_t width;
    int32_t height;
    const uint8_t* pixels;
};

// A band of the frame in device pixels: left <= x < right, top <= y < bottom.
struct DeviceRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// DeviceWaitForInput's timeout that never ends.
constexpr uint32_t DEVICE_WAIT_FOREVER = 0xFFFFFFFFu;

// ---------------------------------------------------------------------------------------------
// Supplied by each device; called by the core.

// 1. Called once, when the program creates its top-level window, before the window is shown.
// Opens a host window titled `title`, still hidden. `className` is the program's window class,
// for a host that groups windows by program; `icon` is its largest icon, or null. False, after
// one line on stderr naming what is missing, when the host has no display to give.
bool DeviceOpenWindow(const char* title, const char* className, const DeviceIcon* icon);

// 2. Called when the program shows or hides its window. `raise` also brings the window to the
// front with the focus. Hiding is what the handheld did when the game stepped aside: a desktop
// minimises the window, so it stays within reach. The core itself queues the focus loss that the
// program's own hiding causes; the device reports only losses that come from the host.
void DeviceShowWindow(bool visible, bool raise);

// 3. Called by a present whose frame differs from the one shown last: `frame` is the whole new
// frame (DEVICE_FRAME_BYTES) and `changed` the smallest band holding every pixel that differs
// from the previous call's frame (the whole frame at the first call). The frame stays readable
// until the next call, and through CoreShownFrame after it.
void DeviceShowFrame(const uint8_t* frame, DeviceRect changed);

// 4. A modal message box with the caption, the text and one OK button, in front of the game's
// window when there is one. Returns when it is answered: 1 for OK, 0 when it could not be shown.
int32_t DeviceMessageBox(const char* text, const char* caption);

// 5. Milliseconds of a steady clock, the system's since it started where the host has one: the
// start seeds the game's generator with it, so it must differ from one start to the next. They
// wrap around after 49 days.
uint32_t DeviceTicks();

// 6. Pauses the program for about this long (4, 6 or 20 ms between animation steps). Input that
// comes meanwhile waits for the next DeviceWaitForInput; a device with a single-copy link serves
// it meanwhile (LinkService), so that a second start is answered in the middle of a handler.
void DeviceSleep(uint32_t milliseconds);

// 7. Called by the message loop when the program has nothing to do. Waits until the host has
// input, hands every event there is to CoreInput and returns; `timeoutMs` bounds the wait (0:
// only look, DEVICE_WAIT_FOREVER: no bound). An idle program must cost nothing: without input a
// device does not wake. False when no more input will ever come (the headless device's script
// has run out); the message loop then ends as if the program had quit.
bool DeviceWaitForInput(uint32_t timeoutMs);

// ---------------------------------------------------------------------------------------------
// Supplied by the core; called by a device.

// What the host reports, in the handheld's own terms.
enum DeviceInput : uint32_t {
    INPUT_PEN_DOWN,   // a, b: the device pixel under the pen (0..239, 0..319)
    INPUT_PEN_UP,     // a, b: the device pixel where it lifted; every pen-down gets one
    INPUT_KEY_DOWN,   // a: the virtual key (letters and digits their upper-case character,
                      //    0x11 Ctrl, 0x08, 0x09, 0x0D, 0x1B, 0x20); b: 1 when a key repeat
    INPUT_KEY_UP,     // a: the virtual key
    INPUT_FOCUS_LOST, // the host took the game's screen away (on a desktop: the window was
                      // minimised); the core ignores it while the window is not shown
    INPUT_RESUME,     // the player brought the game back, as a second start of it does
    INPUT_CLOSE,      // the window's close button, or the host asking the program to end
    INPUT_REDRAW,     // the host lost the picture (exposure): the program paints again
};
// Queues the input for the program's window. Posted messages (the close, the resume) are taken
// before queued pen and key input.
void CoreInput(DeviceInput input, int32_t a, int32_t b);

// The frame the core showed last (DEVICE_FRAME_BYTES), for a device that must draw it again.
const uint8_t* CoreShownFrame();
// The program holds the display (between its open and its close): one that gave it up, to step
// aside for another program or to hide itself, presents nothing.
bool CoreDisplayOpen();

// Called by the device's main(): runs the program with its own resources and returns its exit
// code. `commandLine` is passed on to the program, which does not use it.
int32_t CoreRunProgram(const char* commandLine);

// Called before CoreRunProgram: the program's first seed of its generator is `seed` in place of
// the tick count it passes, so the start deals the games of that seed (a test option). Being
// the start's own seed, a journal records it as such and any device replays it; a replay's
// journal seed still wins.
void CoreGiveStartSeed(uint32_t seed);

// ---------------------------------------------------------------------------------------------
// The access layer: play without a pointer. Supplied by the core; called by a device.
//
// The game publishes, after every message it handles, what a pen tap can reach right now: the
// board's 144 cells (none while a picture covers the board) and the five buttons, or, while a
// panel is open, that panel's answers alone, with the panel's words. A panel is published as it
// starts to slide in, in the middle of the message: a device with a screen reader sends a new
// description on to it when the game sleeps, too. The core keeps the latest description
// (CoreTargets) and a focus over it, moved and used through CoreAccess. A tap by the focus is a
// pen-down and a pen-up at the target's centre, queued as a device's tap is, so the game cannot
// tell the two apart.
//
// A device's part, the same on every host:
//   - keep handing keys to CoreInput as before (the game's accelerators still see them), and
//     beside that call CoreAccess: arrows ACCESS_UP/DOWN/LEFT/RIGHT, Tab ACCESS_NEXT,
//     Shift+Tab ACCESS_PREVIOUS, Enter and Space ACCESS_TAP, Escape ACCESS_ESCAPE (a gamepad:
//     d-pad or stick to the arrows, A to ACCESS_TAP, B to ACCESS_ESCAPE); the host-free tables
//     of platform/keyboard and platform/gamepad say so for a device's keys and pads;
//   - pen input through CoreInput as before: it hides the focus;
//   - before it waits for input (and after each DeviceShowFrame) read CoreFocus(): -1 while the
//     focus is hidden (also while the game draws over the focused target, as a panel sliding
//     over it, until it describes the screen anew), else the index of the focused target in
//     CoreTargets()->targets; draw the focus over that target's `rect`, outside the game's
//     frame (the frame in CoreShownFrame never holds it);
//   - a device whose host has its own focus (a browser page's elements, a screen reader) moves
//     the core's focus with CoreFocusTarget(index) when the host's focus lands on a target.
// Actions are queued with the input and carried out when the program takes them, against the
// description of that moment: a key pressed during an animation acts on what it ends with. Two
// exceptions keep a key from doing what the player did not aim at: a tap (or Escape) pressed
// while a panel was still opening does not answer that panel, and a tap taken while the pen is
// held down does nothing, so the game never sees two pen-downs in a row.
//
//   DeviceAccessAction action;
//   if (KeyboardAccessAction(KeyName(hostKey), held, repeat, &action)) CoreAccess(action);
//   ...
//   int32_t focus = CoreFocus();
//   if (focus >= 0) DrawRing(CoreTargets()->targets[focus].rect);

constexpr int32_t DEVICE_BOARD_CELLS = 12; // cells in a row and in a column
// The most targets a description holds: 144 cells and 5 buttons, or a panel's answers.
constexpr int32_t DEVICE_MAX_TARGETS = DEVICE_BOARD_CELLS * DEVICE_BOARD_CELLS + 8;

enum DeviceTargetKind : uint8_t {
    TARGET_CELL,   // a board cell
    TARGET_BUTTON, // a button of the control panel
    TARGET_ANSWER, // an answer of the open panel
};

// What a target is: for a cell what it shows, for a button or an answer which one.
enum DeviceTargetWhat : uint8_t {
    TARGET_EMPTY,    // cell: nothing on it
    TARGET_BLOCK,    // cell: a block
    TARGET_OBSTACLE, // cell: an obstacle
    TARGET_REMOVED,  // cell: the mark of a block removed with the line that lost the game
    TARGET_START_STOP,
    TARGET_HELP,
    TARGET_ABOUT,
    TARGET_MINIMIZE,
    TARGET_EXIT,
    TARGET_YES,
    TARGET_NO,
    TARGET_OK,
    TARGET_CLOSE_MARK, // the X of the rules and about panels
};

enum DevicePanel : uint8_t {
    DEVICE_PANEL_NONE,
    DEVICE_PANEL_RULES,
    DEVICE_PANEL_ABOUT,
    DEVICE_PANEL_LOST,
    DEVICE_PANEL_NEW_LEVEL, // the level is won
    DEVICE_PANEL_EXIT,      // the question before the program ends
    DEVICE_PANEL_STOP,      // the question before the game stops
};

enum DeviceGamePhase : uint8_t {
    DEVICE_NO_GAME, // before the first game and after a stopped one
    DEVICE_PLAYING, // a game runs (its won-level panel included)
    DEVICE_LOST,    // from the losing turn until the next game starts
};

struct DeviceTarget {
    DeviceRect rect; // where a tap reaches it, in device pixels; the focus taps its centre
    DeviceTargetKind kind;
    DeviceTargetWhat what;
    int8_t row; // a cell's row (0 at the top) and column (0 at the left); -1 otherwise
    int8_t column;
    bool answers;     // the game takes a tap here now (cells: only while a game runs)
    const char* name; // a button's or an answer's words ("Start/Stop", "Yes"); null for a cell
};

struct DeviceTargets {
    uint32_t serial; // one more at every change of the description
    DeviceGamePhase phase;
    DevicePanel panel;     // the open panel, or DEVICE_PANEL_NONE
    const char* panelText; // its words, lines apart by '\n', paragraphs by an empty line; or null
    int32_t level;         // what the counters show (0: blank)
    int32_t score;
    int32_t count; // targets in use, in reading order: cells row by row, then buttons;
                   // or a panel's answers from left to right
    DeviceTarget targets[DEVICE_MAX_TARGETS];
};

// The latest description; never null (count 0 until the program handled its first message).
const DeviceTargets* CoreTargets();

enum DeviceAccessAction : uint32_t {
    ACCESS_UP,   // the focus to the nearest target above, stopping at the edge
    ACCESS_DOWN, // below: from the board's bottom row to the buttons
    ACCESS_LEFT,
    ACCESS_RIGHT,
    ACCESS_NEXT,     // the next target in reading order, round to the first
    ACCESS_PREVIOUS, // the one before, round to the last
    ACCESS_TAP,      // taps the focused target
    ACCESS_ESCAPE,   // taps the open panel's X mark or "No", or its only answer ("OK")
};
// Queues an access action. While the focus is hidden the first action only shows it (Escape
// still taps); it stays shown until the next pen input.
void CoreAccess(DeviceAccessAction action);
// Queues a move of the focus to target `index` of the current description, and shows it; one
// that does not answer, or is gone by then, leaves the focus where it is.
void CoreFocusTarget(int32_t index);
// The focused target's index in CoreTargets()->targets, or -1 while the focus is hidden.
int32_t CoreFocus();
