// game_driver.h: runs the real program on the headless device for the interface tests, drives
// it with the pen only, and draws the reference pictures the tests compare the screen with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "images/images.h"
#include "platform/platform.h"

// One 240 x 320 frame of 5-6-5 pixels, two bytes each, low byte first, rows from the top.
using Frame = std::vector<uint8_t>;

// Starts the program afresh (new device, every program-wide record zero) through its real start,
// then reseeds the generator so that the games dealt are known. `module` holds the resources the
// program runs with; it must stay until EndProgram.
void StartProgram(uint32_t seed, bool captureFrames = false,
                  InstanceHandle module = &PROGRAM_MODULE);
// Ends the program through its close message, if it still runs.
void EndProgram();
// From now on each StartProgram records the new program's journal into `journal`, emptied at
// the start, so that a test that finds a fault can leave the game that shows it; null stops it.
void RecordEachStart(std::vector<uint8_t>* journal);

// Pen input through the window procedure; each queues the message and pumps the queue.
void PenDown(int32_t x, int32_t y);
void PenUp(int32_t x, int32_t y);
void Tap(int32_t x, int32_t y);
// A tap in the middle of a rectangle.
void TapIn(const Rect& rect);

// What the display shows now, and what the program has drawn (not necessarily presented).
Frame Screen();
Frame BackBuffer();

// Board positions for tests that need one: 12 strings of 12 characters, one per row from the
// top: '.' empty, 'o' block, '#' obstacle. Only the board in memory changes.
void SetBoard(const std::vector<std::string>& rows);
int32_t Cell(int32_t col, int32_t row);
// The board, column by column as the program keeps it.
std::vector<int32_t> BoardCells();

// The largest group of horizontally and vertically joined blocks, counted here independently.
int32_t LargestGroupOf(const std::vector<int32_t>& cells);
// The longest straight run of blocks in any row, column or diagonal.
int32_t LongestRunOf(const std::vector<int32_t>& cells);

// Reference drawing into a frame, with our own 5-6-5 conversion.
void DrawImage(Frame& frame, const Sprite& sprite, int32_t x, int32_t y, bool transparent);
// A plain image by id, or a packed one (unpacked first).
Sprite PlainImage(uint16_t id);
Sprite PackedImage(uint16_t id);
// One cell as the board view draws it: its ground, and the block one pixel in.
void DrawReferenceCell(Frame& frame, int32_t col, int32_t row, int32_t value);
// The board as a frame shows it, column by column as BoardCells gives it: every cell a bare
// tile, an obstacle or a block on the tile. False when a cell shows none of them (a level still
// being dealt, a panel over the board).
bool ReadBoard(const Frame& frame, std::vector<int32_t>* cells);
// A cell showing frame `frame` of a 20 x 300 strip over the tile, as an animation leaves it.
void DrawStripFrame(Frame& frame, int32_t col, int32_t row, uint16_t strip, int32_t index);
// A panel at rest: x 5, bottom row 240.
void DrawPanel(Frame& frame, uint16_t id);

// The counter as DrawCounter draws `value`, cut out of a scratch surface: 56 x 24 pixels.
Frame CounterPixels(int32_t value);
// The pixels of one counter on a frame.
Frame LevelCounterOn(const Frame& frame);
Frame ScoreCounterOn(const Frame& frame);

// Pixels of a rectangle of a frame, and a frame with a rectangle taken from another.
Frame Region(const Frame& frame, const Rect& rect);
void CopyRegion(Frame& to, const Frame& from, const Rect& rect);
void PasteRegion(Frame& frame, const Rect& rect, const Frame& pixels);
// The rectangle of a board cell.
Rect CellRect(int32_t col, int32_t row);

// Whole-frame comparison; on a difference writes actual, expected and diff pictures for a
// person and fails the running test.
void ExpectFrame(const Frame& actual, const Frame& expected, const std::string& name);

// Panel image ids and the hot rectangles of their buttons.
constexpr uint16_t RULES_PANEL = 156;
constexpr uint16_t ABOUT_PANEL = 157;
constexpr uint16_t LOST_PANEL = 158;
constexpr uint16_t NEW_LEVEL_PANEL = 159;
constexpr uint16_t EXIT_PANEL = 160;
constexpr uint16_t STOP_PANEL = 161;
constexpr uint16_t IDLE_PICTURE = 172;
constexpr uint16_t TILE_IMAGE = 136;
constexpr uint16_t APPEAR_STRIP = 168;
constexpr uint16_t REMOVAL_STRIP = 169;

constexpr Rect YES_BUTTON = {34, 191, 103, 215};
constexpr Rect NO_BUTTON = {142, 191, 211, 215};
constexpr Rect CLOSE_MARK = {180, 220, 230, 240};
constexpr Rect LOST_OK = {79, 200, 146, 225};
constexpr Rect NEW_LEVEL_OK = {83, 194, 149, 215};

constexpr Rect START_STOP_BUTTON = {5, 245, 105, 269};
constexpr Rect HELP_BUTTON = {5, 270, 105, 294};
constexpr Rect ABOUT_BUTTON = {5, 295, 105, 319};
constexpr Rect MINIMIZE_BUTTON = {182, 295, 206, 319};
constexpr Rect CLOSE_BUTTON = {211, 295, 235, 319};
constexpr Rect BOARD_AREA = {0, 0, 240, 240};
constexpr Rect LEVEL_COUNTER = {112, 268, 168, 292};
constexpr Rect SCORE_COUNTER = {177, 268, 233, 292};
