// missing_images_test.cpp: the program run with one of its images missing or damaged, so that the
// loaders hand out their empty sprite (or a sprite too small for its use): every drawing from it
// draws nothing, and nothing reads past the image.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "interface/board_view.h"
#include "interface/controls.h"
#include "interface/game_flow.h"
#include "platform/headless.h"
#include "rules/rules.h"
#include "tests/images/packed_stream.h"
#include "tests/interface/game_driver.h"

namespace {

// The program's own resources with one image taken away or replaced.
struct AlteredModule {
    std::vector<uint8_t> bytes;
    std::vector<ResourceEntry> entries;
    ModuleRecord record;
};

// `bytes` empty takes the image away; otherwise they replace it.
std::unique_ptr<AlteredModule> AlterImage(uint16_t id, std::vector<uint8_t> bytes) {
    auto module = std::make_unique<AlteredModule>();
    module->bytes = std::move(bytes);
    for (uint32_t i = 0; i < PROGRAM_MODULE.count; ++i) {
        ResourceEntry entry = PROGRAM_MODULE.entries[i];
        if (entry.kind == RESOURCE_IMAGE && entry.id == id) {
            if (module->bytes.empty()) {
                continue;
            }
            entry.data = module->bytes.data();
            entry.size = static_cast<uint32_t>(module->bytes.size());
        }
        module->entries.push_back(entry);
    }
    module->record = {module->entries.data(), static_cast<uint32_t>(module->entries.size())};
    return module;
}

// A plain image of one dark red, which would show wherever it were drawn.
std::vector<uint8_t> Plain(int32_t width, int32_t height) {
    std::vector<uint8_t> pixels;
    for (int32_t k = 0; k < width * height; ++k) {
        pixels.insert(pixels.end(), {0, 0, 0, 160});
    }
    return BuildPlain(width, height, pixels);
}

// The same as a packed image made of literals alone.
std::vector<uint8_t> Packed(int32_t width, int32_t height) {
    const std::vector<uint8_t> plain = Plain(width, height);
    return BuildStream(plain, static_cast<uint32_t>(plain.size()), {});
}

// A packed panel whose literals run out after its header: the loader gives the empty sprite.
std::vector<uint8_t> PackedCutShort() {
    return BuildStream(BuildPlain(230, 178, {0, 0, 0, 160}), 8 + 230 * 178 * 4, {});
}

constexpr int32_t COL = 3;
constexpr int32_t ROW = 4;

void SetCell(int32_t value) {
    board[COL * BOARD_SIZE + ROW] = value;
}

void EveryCellDrawing() {
    SetCell(CELL_OBSTACLE);
    DrawCell(COL, ROW);
    SetCell(CELL_BLOCK);
    DrawCell(COL, ROW);
    DrawBlock(COL, ROW);
    AnimateAppear(COL, ROW);
    AnimateRemoval(COL, ROW);
}

// The panel opens and answers as usual, though nothing of it is drawn.
void OpenAndAnswer(const Rect& button, const Rect& answer) {
    const Frame before = BackBuffer();
    TapIn(button);
    EXPECT_TRUE(uiState.panelOpen);
    ExpectFrame(BackBuffer(), before, "open");
    TapIn(answer);
    EXPECT_FALSE(uiState.panelOpen);
}

// What the screen shows after a game started from the start-up screen `frame`, but for the
// counters.
void DrawDealtBoard(Frame& frame) {
    for (int32_t col = 0; col < BOARD_SIZE; ++col) {
        for (int32_t row = 0; row < BOARD_SIZE; ++row) {
            DrawReferenceCell(frame, col, row, Cell(col, row));
        }
    }
}

void StartAGame() {
    TapIn(START_STOP_BUTTON);
}

TEST(MissingImagesTest, AnImageTooSmallForItsUseDrawsNothingThere) {
    const auto nothing = [](Frame&) {};
    const struct {
        const char* what;
        uint16_t id;
        std::vector<uint8_t> bytes; // none: the image is missing
        std::function<void()> setUp;
        std::function<void()> act;
        std::function<void(Frame&)> drawn; // what the act draws besides (from the real images)
        bool presents;                     // whether the act presents at all
    } cases[] = {
        {"no appearing strip", 168, {}, {}, [] { AnimateAppear(COL, ROW); }, nothing, false},
        {"an appearing strip of no width",
         168,
         Plain(0, 300),
         {},
         [] { AnimateAppear(COL, ROW); },
         nothing,
         false},
        {"an appearing strip wider than the tile",
         168,
         Plain(40, 600),
         {},
         [] { AnimateAppear(COL, ROW); },
         nothing,
         false},
        {"no removal strip", 169, {}, {}, [] { AnimateRemoval(COL, ROW); }, nothing, false},
        {"a removal strip of no width",
         169,
         Plain(0, 20),
         {},
         [] { AnimateRemoval(COL, ROW); },
         nothing,
         false},
        {"no tile", 136, {}, {}, EveryCellDrawing, nothing, false},
        {"a tile of no height", 136, Plain(20, 0), {}, EveryCellDrawing, nothing, false},
        {"no digit strip", 170, {}, {}, StartAGame, DrawDealtBoard, true},
        {"a digit strip of one glyph", 170, Plain(14, 24), {}, StartAGame, DrawDealtBoard, true},
        {"a digit strip one row short", 170, Plain(14, 263), {}, StartAGame, DrawDealtBoard, true},
        {"a digit strip too narrow", 170, Plain(13, 264), {}, StartAGame, DrawDealtBoard, true},
        {"no pressed Help button", 145, {}, {}, [] { PenDown(50, 280); }, nothing, false},
        {"no rules panel",
         156,
         {},
         {},
         [] { OpenAndAnswer(HELP_BUTTON, CLOSE_MARK); },
         nothing,
         true},
        {"an exit question cut short",
         160,
         PackedCutShort(),
         {},
         [] { OpenAndAnswer(CLOSE_BUTTON, NO_BUTTON); },
         nothing,
         true},
        {"an about panel taller than the screen above it",
         157,
         Packed(1, 242),
         {},
         [] { OpenAndAnswer(ABOUT_BUTTON, CLOSE_MARK); },
         nothing,
         true},
        {"an about panel wider than the screen beside it",
         157,
         Packed(236, 2),
         {},
         [] { OpenAndAnswer(ABOUT_BUTTON, CLOSE_MARK); },
         nothing,
         true},
        {"an about panel of no width",
         157,
         Packed(0, 100),
         {},
         [] { OpenAndAnswer(ABOUT_BUTTON, CLOSE_MARK); },
         nothing,
         true},
        {"no idle picture",
         172,
         {},
         StartAGame,
         [] {
             TapIn(START_STOP_BUTTON);
             TapIn(YES_BUTTON);
         },
         [](Frame& frame) {
             for (int32_t col = 0; col < BOARD_SIZE; ++col) {
                 for (int32_t row = 0; row < BOARD_SIZE; ++row) {
                     DrawReferenceCell(frame, col, row, CELL_EMPTY);
                 }
             }
             PasteRegion(frame, LEVEL_COUNTER, CounterPixels(0));
             PasteRegion(frame, SCORE_COUNTER, CounterPixels(0));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto module = AlterImage(c.id, c.bytes);
        StartProgram(3, false, &module->record);
        if (c.setUp) {
            c.setUp();
        }
        Frame expected = BackBuffer();
        const uint32_t presents = HeadlessPresentCount();
        c.act();
        c.drawn(expected);
        ExpectFrame(BackBuffer(), expected, "drawn");
        if (!c.presents) {
            EXPECT_EQ(HeadlessPresentCount(), presents);
        }
        EndProgram();
    }
}

} // namespace
