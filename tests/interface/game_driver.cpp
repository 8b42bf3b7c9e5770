// game_driver.cpp: the program on the headless device, pen input, and reference pictures drawn
// with a 5-6-5 conversion of our own.
#include "tests/interface/game_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "display/display.h"
#include "interface/controls.h"
#include "interface/game_flow.h"
#include "platform/headless.h"
#include "platform/journal.h"
#include "rules/rules.h"
#include "shell/app_state.h"
#include "shell/shell.h"
#include "tests/support/frames.h"

namespace {

// Runs the program on the headless device for tests and builds reference pictures to compare with
// what it draws. StartProgram resets the device and the global records, launches an instance and
// pumps its messages; the pen functions then queue input and pump again, so a test can look at the
// result as soon as they return. Pictures are byte vectors in display layout, drawn into by
// DrawImage and cut up by Region. Board positions are flat vectors indexed by column times 12 plus
// row. The counter cache and the journal pointer outlive a single program run.
constexpr int32_t ROW_BYTES = SCREEN_WIDTH * 2;
// Same size as LEVEL_COUNTER and SCORE_COUNTER (168 - 112 = 56, 292 - 268 = 24), so counter
// pictures compare directly with those regions.
constexpr int32_t COUNTER_WIDTH = 56;
constexpr int32_t COUNTER_HEIGHT = 24;
constexpr uint16_t DIGITS_IMAGE = 170;
constexpr uint16_t OBSTACLE_IMAGE = 171;
constexpr uint16_t BLOCK_IMAGE = 137;

// Shared by FillCounterCache and CounterPixels, and kept from one program start to the next.
std::map<int32_t, Frame>& CounterCache() {
    static std::map<int32_t, Frame> cache;
    return cache;
}

// A surface of our own, only for DrawCounter: whatever it presents must not reach the program's
// display, so it draws only while the display is closed.
Frame DrawCounterOnScratch(int32_t value) {
    static std::unique_ptr<ScreenSurface> scratch;
    if (!scratch) {
        scratch = std::make_unique<ScreenSurface>();
        scratch->display = {240, 320, 2, 480, 16, kfDirect565};
        scratch->writers[0] = WritePixel555;
        scratch->writers[1] = WritePixel565;
        scratch->writers[2] = WriteNothing;
        scratch->writerIndex = 1;
        scratch->is240x320 = 1;
    }
    Sprite digits{};
    LoadSprite(&PROGRAM_MODULE, DIGITS_IMAGE, &digits);
    const bool wasOpen = HeadlessDisplayOpen();
    // The display is reopened below only if it was open here, so the caller finds it in the state
    // it left.
    if (wasOpen) {
        GXCloseDisplay();
    }
    DrawCounter(scratch.get(), 0, 0, digits.pixels, 14, 24, value);
    if (wasOpen) {
        GXOpenDisplay(HeadlessMainWindow(), GX_FULLSCREEN);
    }
    Frame whole(scratch->backBuffer, scratch->backBuffer + FRAME_BYTES);
    return Region(whole, {0, 0, COUNTER_WIDTH, COUNTER_HEIGHT});
}

// Every value a game reaches in practice is drawn once, before the program holds the display.
void FillCounterCache() {
    // One entry is enough to skip the fill; CounterPixels draws a value that is absent when it is
    // asked for.
    if (!CounterCache().empty()) {
        return;
    }
    for (int32_t value = 0; value < 1000; ++value) {
        CounterCache()[value] = DrawCounterOnScratch(value);
    }
}

// Packs source bytes 3, 2 and 1 into 5, 6 and 5 bits, highest first, and ignores byte 0. Bytes
// 0x80, 0x40 and 0x20 in that order give 0x8204, stored as 04 82. There is no clipping: x and y
// must lie inside the frame.
void Write565(Frame& frame, int32_t x, int32_t y, const uint8_t* source) {
    const uint16_t value = static_cast<uint16_t>(((source[3] >> 3) << 11) |
                                                 ((source[2] >> 2) << 5) | (source[1] >> 3));
    uint8_t* at = frame.data() + y * ROW_BYTES + x * 2;
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>(value >> 8);
}

} // namespace

namespace {

// Not owned: the vector must live as long as recording may append to it. Null means that starts
// are not recorded.
std::vector<uint8_t>* recordedJournal = nullptr;

void AppendToJournal(void* context, const uint8_t* bytes, size_t size) {
    auto* journal = static_cast<std::vector<uint8_t>*>(context);
    journal->insert(journal->end(), bytes, bytes + size);
}

} // namespace

// A vector given here receives nothing until the next StartProgram, while null stops a running
// recording at once.
void RecordEachStart(std::vector<uint8_t>* journal) {
    recordedJournal = journal;
    if (journal == nullptr) {
        JournalStopRecording();
    }
}

void StartProgram(uint32_t seed, bool captureFrames, InstanceHandle module) {
    HeadlessConfig config;
    config.captureFrames = captureFrames;
    HeadlessReset(config);
    if (recordedJournal != nullptr) {
        recordedJournal->clear();
        JournalStartRecording(JournalSink{AppendToJournal, recordedJournal});
        // The start's own seed, not a reseed after it: the start draws nothing before the
        // first message, so the game is the same, and a replay's start takes the seed as it is.
        CoreGiveStartSeed(seed);
    }
    // Done before the instance starts, so that later counter lookups seldom have to close the
    // display under a running program.
    FillCounterCache();
    // The records are globals, so what an earlier run left in them must be cleared before the new
    // start reads them.
    gameState = {};
    uiState = {};
    appState = {};
    std::fill(std::begin(board), std::end(board), CELL_EMPTY);
    animateRemoval = 0;
    // A failed assertion returns from this function only; the calling test goes on unless it
    // checks for the failure itself.
    ASSERT_TRUE(StartInstance(module, SW_SHOW));
    HeadlessPump();
    if (recordedJournal == nullptr) {
        SeedRandom(seed);
    }
}

void EndProgram() {
    // Skips a program that has no surface or has already posted its quit, so calling this twice
    // does no harm.
    if (appState.surface != nullptr && !HeadlessQuitPosted()) {
        PostMessage(appState.mainWindow, WM_CLOSE, 0, 0);
        HeadlessPump();
    }
}

void PenDown(int32_t x, int32_t y) {
    HeadlessPenDown(x, y);
    HeadlessPump();
}

void PenUp(int32_t x, int32_t y) {
    HeadlessPenUp(x, y);
    HeadlessPump();
}

// The press is pumped before the release is queued, so the program handles them as two separate
// steps.
void Tap(int32_t x, int32_t y) {
    PenDown(x, y);
    PenUp(x, y);
}

// Integer halves round down: YES_BUTTON is tapped at (68, 203).
void TapIn(const Rect& rect) {
    Tap((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

Frame Screen() {
    const uint8_t* memory = HeadlessDisplayMemory();
    return Frame(memory, memory + FRAME_BYTES);
}

// Needs a running program, since the surface is read without a check. The result is a copy that
// later drawing does not change.
Frame BackBuffer() {
    const uint8_t* buffer = appState.surface->backBuffer;
    return Frame(buffer, buffer + FRAME_BYTES);
}

void SetBoard(const std::vector<std::string>& rows) {
    ASSERT_EQ(rows.size(), 12u);
    for (int32_t row = 0; row < BOARD_SIZE; ++row) {
        ASSERT_EQ(rows[row].size(), 12u) << "row " << row;
        for (int32_t col = 0; col < BOARD_SIZE; ++col) {
            const char c = rows[row][col];
            // Text rows turn into column-first storage: column 3, row 2 goes to index 38. Any
            // character other than 'o' and '#' becomes an empty cell.
            board[col * BOARD_SIZE + row] =
                c == 'o' ? CELL_BLOCK : (c == '#' ? CELL_OBSTACLE : CELL_EMPTY);
        }
    }
}

int32_t Cell(int32_t col, int32_t row) {
    return board[col * BOARD_SIZE + row];
}

std::vector<int32_t> BoardCells() {
    return std::vector<int32_t>(std::begin(board), std::end(board));
}

// Flood fill from each block not yet seen; `cells` must hold 144 entries. Returns 0 when there are
// no blocks.
int32_t LargestGroupOf(const std::vector<int32_t>& cells) {
    std::vector<bool> seen(cells.size(), false);
    int32_t best = 0;
    for (int32_t start = 0; start < 144; ++start) {
        if (cells[start] != CELL_BLOCK || seen[start]) {
            continue;
        }
        std::vector<int32_t> stack{start};
        seen[start] = true;
        int32_t size = 0;
        while (!stack.empty()) {
            const int32_t at = stack.back();
            stack.pop_back();
            ++size;
            const int32_t col = at / 12;
            const int32_t row = at % 12;
            const int32_t next[4][2] = {
                {col - 1, row}, {col + 1, row}, {col, row - 1}, {col, row + 1}};
            for (const auto& n : next) {
                // Checked on column and row, not on the index: 11 and 12 are adjacent numbers, but
                // they are the bottom of column 0 and the top of column 1.
                if (n[0] < 0 || n[0] > 11 || n[1] < 0 || n[1] > 11) {
                    continue;
                }
                const int32_t index = n[0] * 12 + n[1];
                if (cells[index] == CELL_BLOCK && !seen[index]) {
                    // Marked when pushed, not when popped; otherwise a cell reached from two
                    // neighbours would be counted twice.
                    seen[index] = true;
                    stack.push_back(index);
                }
            }
        }
        best = std::max(best, size);
    }
    return best;
}

// Counts onward from each cell in four directions. The opposite four are not needed, because a run
// is also measured from its other end. A run of five yields 5, 4, 3, 2 and 1 from its cells, and
// the maximum keeps 5.
int32_t LongestRunOf(const std::vector<int32_t>& cells) {
    const int32_t steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    int32_t longest = 0;
    for (int32_t col = 0; col < 12; ++col) {
        for (int32_t row = 0; row < 12; ++row) {
            for (const auto& step : steps) {
                int32_t length = 0;
                int32_t c = col;
                int32_t r = row;
                while (c >= 0 && c < 12 && r >= 0 && r < 12 && cells[c * 12 + r] == CELL_BLOCK) {
                    ++length;
                    c += step[0];
                    r += step[1];
                }
                longest = std::max(longest, length);
            }
        }
    }
    return longest;
}

// Sprite rows are stored bottom first, so row 0 lands on y + height - 1. The image must fit in the
// frame, as nothing is clipped.
void DrawImage(Frame& frame, const Sprite& sprite, int32_t x, int32_t y, bool transparent) {
    for (int32_t r = 0; r < sprite.height; ++r) {
        for (int32_t j = 0; j < sprite.width; ++j) {
            const uint8_t* source = sprite.pixels + (r * sprite.width + j) * 4;
            // Only exact white is left out. A 0xFE in all three bytes is drawn, although it also
            // ends up as 0xFFFF.
            if (transparent && source[1] == 0xFF && source[2] == 0xFF && source[3] == 0xFF) {
                continue;
            }
            Write565(frame, x + j, y + sprite.height - 1 - r, source);
        }
    }
}

// Reads from PROGRAM_MODULE even when StartProgram was given another module, so references do not
// follow that module's images.
Sprite PlainImage(uint16_t id) {
    Sprite sprite{};
    LoadSprite(&PROGRAM_MODULE, id, &sprite);
    return sprite;
}

Sprite PackedImage(uint16_t id) {
    Sprite sprite{};
    LoadPackedSprite(&PROGRAM_MODULE, id, &sprite);
    return sprite;
}

// An obstacle image takes the place of the tile, while a block is laid over it with its white left
// out.
void DrawReferenceCell(Frame& frame, int32_t col, int32_t row, int32_t value) {
    DrawImage(frame, PlainImage(value == CELL_OBSTACLE ? OBSTACLE_IMAGE : TILE_IMAGE), col * 20,
              row * 20, false);
    if (value == CELL_BLOCK) {
        DrawImage(frame, PlainImage(BLOCK_IMAGE), col * 20 + 1, row * 20 + 1, true);
    }
}

// Recognises a cell by drawing each of the three candidates at its place and comparing the 20 x 20
// pixels.
bool ReadBoard(const Frame& frame, std::vector<int32_t>* cells) {
    cells->assign(144, -1);
    for (int32_t col = 0; col < 12; ++col) {
        for (int32_t row = 0; row < 12; ++row) {
            for (int32_t value : {CELL_EMPTY, CELL_BLOCK, CELL_OBSTACLE}) {
                Frame cell(FRAME_BYTES, 0);
                DrawReferenceCell(cell, col, row, value);
                if (Region(frame, CellRect(col, row)) == Region(cell, CellRect(col, row))) {
                    (*cells)[col * 12 + row] = value;
                }
            }
            // Still -1 means that no candidate matched. The cells read so far stay filled in and
            // the later ones remain -1.
            if ((*cells)[col * 12 + row] < 0) {
                return false;
            }
        }
    }
    return true;
}

void DrawStripFrame(Frame& frame, int32_t col, int32_t row, uint16_t strip, int32_t index) {
    DrawImage(frame, PlainImage(TILE_IMAGE), col * 20, row * 20, false);
    Sprite one = PlainImage(strip);
    // Each strip frame takes 20 * 20 * 4 = 1600 bytes, so index 3 starts at byte 4800. A strip 300
    // high has indexes 0 to 14. Only the local copy of the sprite is moved.
    one.pixels += index * 20 * 20 * 4;
    one.height = 20;
    DrawImage(frame, one, col * 20, row * 20, true);
}

void DrawPanel(Frame& frame, uint16_t id) {
    const Sprite panel = PackedImage(id);
    // Puts the last row on 240 whatever the height: a panel 100 high covers rows 141 to 240.
    DrawImage(frame, panel, 5, 241 - panel.height, false);
}

Frame CounterPixels(int32_t value) {
    auto found = CounterCache().find(value);
    if (found != CounterCache().end()) {
        return found->second;
    }
    // Reached for values not yet cached, such as 1000; an open display is closed and reopened
    // during the drawing.
    return CounterCache()[value] = DrawCounterOnScratch(value);
}

Frame LevelCounterOn(const Frame& frame) {
    return Region(frame, LEVEL_COUNTER);
}
Frame ScoreCounterOn(const Frame& frame) {
    return Region(frame, SCORE_COUNTER);
}

// Right and bottom are exclusive, and rows are packed without gaps: a board cell gives 20 * 20 * 2
// = 800 bytes. The rectangle must lie within the frame.
Frame Region(const Frame& frame, const Rect& rect) {
    Frame out;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const uint8_t* row = frame.data() + y * ROW_BYTES;
        out.insert(out.end(), row + rect.left * 2, row + rect.right * 2);
    }
    return out;
}

// Both arguments are whole frames, and the rectangle is at the same place in each.
void CopyRegion(Frame& to, const Frame& from, const Rect& rect) {
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        std::memcpy(to.data() + y * ROW_BYTES + rect.left * 2,
                    from.data() + y * ROW_BYTES + rect.left * 2,
                    static_cast<size_t>(rect.right - rect.left) * 2);
    }
}

Rect CellRect(int32_t col, int32_t row) {
    return {col * 20, row * 20, col * 20 + 20, row * 20 + 20};
}

// Takes packed pixels as Region returns them, which must be of the rectangle's size; a counter has
// 24 rows of 112 bytes.
void PasteRegion(Frame& frame, const Rect& rect, const Frame& pixels) {
    const size_t rowBytes = static_cast<size_t>(rect.right - rect.left) * 2;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        std::memcpy(frame.data() + y * ROW_BYTES + rect.left * 2,
                    pixels.data() + static_cast<size_t>(y - rect.top) * rowBytes, rowBytes);
    }
}

// Sizes are asserted first because FramesMatch gets bare pointers and cannot see the lengths.
void ExpectFrame(const Frame& actual, const Frame& expected, const std::string& name) {
    ASSERT_EQ(actual.size(), FRAME_BYTES);
    ASSERT_EQ(expected.size(), FRAME_BYTES);
    EXPECT_TRUE(FramesMatch(actual.data(), expected.data(), name));
}
