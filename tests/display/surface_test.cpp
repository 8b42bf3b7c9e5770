// surface_test.cpp: the pixel writers, the start-up checks of the display and the present.
#include <algorithm>

#include "display_fixture.h"
#include "tests/support/frames.h"

namespace {

// Checks the surface from its smallest step to its largest: turning one source pixel into two
// bytes, accepting or refusing a device at start-up, and copying the back buffer to the display.
// The writer test calls the writers directly on a bare surface. The start-up tests describe a
// device in a HeadlessConfig, start it, which runs InitSurface, and then read the surface's fields
// and the calls and message boxes the headless platform recorded. The presenting tests open and
// close the display around Present and compare display memory with the back buffer.
struct WriterCase {
    const char* name;
    uint8_t source[4]; // 0, blue, green, red
    uint16_t value565;
    uint16_t value555;
};

TEST(PixelWriters, KeepTopBitsAndStoreLowByteFirst) {
    // In the "mixed" case blue 0x12 gives 2, green 0x34 gives 13 in six bits or 6 in five, and red
    // 0x56 gives 10. So 5-6-5 is 10 << 11 | 13 << 5 | 2 = 0x51A2, and 5-5-5 is 10 << 10 | 6 << 5 |
    // 2 = 0x28C2.
    const WriterCase cases[] = {
        {"white", {0x00, 0xFF, 0xFF, 0xFF}, 0xFFFF, 0x7FFF},
        {"black", {0x00, 0x00, 0x00, 0x00}, 0x0000, 0x0000},
        {"red 0xF8", {0x00, 0x00, 0x00, 0xF8}, 0xF800, 0x7C00},
        {"green 0xFC", {0x00, 0x00, 0xFC, 0x00}, 0x07E0, 0x03E0},
        {"green 0xF8", {0x00, 0x00, 0xF8, 0x00}, 0x07C0, 0x03E0},
        {"blue 0xF8", {0x00, 0xF8, 0x00, 0x00}, 0x001F, 0x001F},
        {"vanishing 7, 3, 7", {0x00, 0x07, 0x03, 0x07}, 0x0000, 0x0000},
        {"dropped, not rounded", {0x00, 0x0F, 0x07, 0x0F}, 0x0821, 0x0401},
        {"byte 0 ignored", {0xAB, 0x00, 0x00, 0xF8}, 0xF800, 0x7C00},
        {"mixed", {0x00, 0x12, 0x34, 0x56}, 0x51A2, 0x28C2},
    };
    ScreenSurface* surface = new ScreenSurface();
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The filler differs from zero so that bytes a writer leaves alone can be told from bytes
        // it clears.
        uint8_t destination[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        EXPECT_EQ(WritePixel565(surface, destination, c.source), 1);
        EXPECT_EQ(destination[0], c.value565 & 0xFF);
        EXPECT_EQ(destination[1], c.value565 >> 8);
        // The writers also leave the converted value in the surface; just its low 16 bits are
        // compared.
        EXPECT_EQ(surface->pixel565 & 0xFFFF, c.value565);
        EXPECT_EQ(destination[2], 0xEE); // only the two destination bytes are written
        // The second writer gets the other half of the array, so its two bytes are checked apart
        // from the first writer's.
        EXPECT_EQ(WritePixel555(surface, destination + 2, c.source), 1);
        EXPECT_EQ(destination[2], c.value555 & 0xFF);
        EXPECT_EQ(destination[3], c.value555 >> 8);
        EXPECT_EQ(surface->pixel555 & 0xFFFF, c.value555);
    }
    uint8_t untouched[2] = {0x12, 0x34};
    const uint8_t white[4] = {0x00, 0xFF, 0xFF, 0xFF};
    // The do-nothing writer reports success like the other two, so callers can't tell it apart by
    // its result.
    EXPECT_EQ(WriteNothing(surface, untouched, white), 1);
    EXPECT_EQ(untouched[0], 0x12);
    EXPECT_EQ(untouched[1], 0x34);
    delete surface;
}

// The texts are compared in full with what the message boxes showed, so they must match the
// display code letter for letter.
const char DEPTH[] = "The display not less than 65536 colours is required.";
const char CODING[] = "The given coding of colour is not supported by the program.";
const char DIMENSION[] = "The given screen dimension is not supported by the program.";
const char LAYOUT[] = "The given layout of the display memory is not supported by the program.";

// One device and what start-up must make of it. The display values are width, height, the byte
// steps to the next pixel and the next row, bits per pixel and the format flags. A
// `messageBoxResult` of 0 means the box could not be shown. `writerIndex` is 0 for 5-5-5, 1 for
// 5-6-5 and -1 when no writer was chosen; `messages` lists the boxes in the order they appear.
struct StartUpCase {
    const char* name;
    GXDisplayProperties display;
    int32_t messageBoxResult;
    int32_t status;
    int32_t writerIndex;
    std::vector<std::string> messages;
};

class StartUpChecks : public SurfaceTest {};

TEST_F(StartUpChecks, RefuseWhatTheSurfaceCannotServe) {
    // A failed check gives E_FAIL, or E_OUTOFMEMORY if its box could not be shown either. Too
    // little depth ends the matter: 8 bits with no format shows the depth message alone. A bad
    // colour coding doesn't, so a wrong size or layout is still reported after it. Size and layout
    // are not reported together: 480 x 640 with 960-byte rows shows the dimension message only.
    // The accepted layout is 2 bytes a pixel and 240 x 2 = 480 bytes a row, without padding or
    // reversal.
    const StartUpCase cases[] = {
        {"565", {240, 320, 2, 480, 16, kfDirect565}, IDOK, 0, 1, {}},
        {"555", {240, 320, 2, 480, 16, kfDirect555}, IDOK, 0, 0, {}},
        {"555 and 565: the later wins",
         {240, 320, 2, 480, 16, kfDirect555 | kfDirect565},
         IDOK,
         0,
         1,
         {}},
        {"32 bits per pixel", {240, 320, 2, 480, 32, kfDirect565}, IDOK, 0, 1, {}},
        {"8 bits per pixel", {240, 320, 2, 480, 8, 0}, IDOK, E_FAIL, -1, {DEPTH}},
        {"8 bits per pixel, no box",
         {240, 320, 2, 480, 8, kfDirect565},
         0,
         E_OUTOFMEMORY,
         -1,
         {DEPTH}},
        {"negative depth", {240, 320, 2, 480, -16, kfDirect565}, IDOK, E_FAIL, -1, {DEPTH}},
        {"888 alone", {240, 320, 2, 480, 16, kfDirect888}, IDOK, E_FAIL, -1, {CODING}},
        {"565 and 888: 888 wins",
         {240, 320, 2, 480, 16, kfDirect565 | kfDirect888},
         IDOK,
         E_FAIL,
         -1,
         {CODING}},
        {"no format", {240, 320, 2, 480, 16, 0}, IDOK, E_FAIL, -1, {CODING}},
        {"320 x 240", {320, 240, 2, 480, 16, kfDirect565}, IDOK, E_FAIL, 1, {DIMENSION}},
        {"480 x 640", {480, 640, 2, 960, 16, kfDirect565}, IDOK, E_FAIL, 1, {DIMENSION}},
        {"240 x 321", {240, 321, 2, 480, 16, kfDirect565}, IDOK, E_FAIL, 1, {DIMENSION}},
        {"format and size", {320, 240, 2, 640, 16, 0}, IDOK, E_FAIL, -1, {CODING, DIMENSION}},
        {"format and size, no box",
         {320, 240, 2, 640, 16, 0},
         0,
         E_OUTOFMEMORY,
         -1,
         {CODING, DIMENSION}},
        {"no box, nothing wrong", {240, 320, 2, 480, 16, kfDirect565}, 0, 0, 1, {}},
        {"rotated memory", {240, 320, -480, 2, 16, kfDirect565}, IDOK, E_FAIL, 1, {LAYOUT}},
        {"padded rows", {240, 320, 2, 512, 16, kfDirect565}, IDOK, E_FAIL, 1, {LAYOUT}},
        {"bottom row first", {240, 320, 2, -480, 16, kfDirect565}, IDOK, E_FAIL, 1, {LAYOUT}},
        {"layout, no box", {240, 320, 4, 960, 16, kfDirect565}, 0, E_OUTOFMEMORY, 1, {LAYOUT}},
        {"format and layout", {240, 320, 2, 512, 16, 0}, IDOK, E_FAIL, -1, {CODING, LAYOUT}},
    };
    for (const StartUpCase& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessConfig config;
        config.display = c.display;
        config.messageBoxResult = c.messageBoxResult;
        // Each case gets a new device and surface, so neither the status nor the recorded boxes
        // carry over from the case before.
        StartDevice(config);
        EXPECT_EQ(CheckSurface(surface.get()), c.status);
        EXPECT_EQ(surface->status, c.status);
        EXPECT_EQ(surface->writerIndex, c.writerIndex);
        // A second check changes nothing and shows nothing more once the first has failed.
        if (c.status != 0) {
            // The repeated call comes before the boxes are collected, so an extra box would break
            // the comparison of `shown` below.
            EXPECT_EQ(CheckSurface(surface.get()), c.status);
        }
        std::vector<std::string> shown;
        for (const RecordedMessageBox& box : HeadlessMessageBoxes()) {
            shown.push_back(box.text);
            EXPECT_EQ(box.caption, "Error");
            EXPECT_EQ(box.flags, MB_OK);
        }
        EXPECT_EQ(shown, c.messages);
        // Without a box there is no answer to compare.
        if (!c.messages.empty()) {
            EXPECT_EQ(surface->messageResult, c.messageBoxResult);
        }
        // The writer table is filled in the same way whether the device is accepted or refused;
        // only the index differs.
        EXPECT_EQ(surface->writers[0], &WritePixel555);
        EXPECT_EQ(surface->writers[1], &WritePixel565);
        EXPECT_EQ(surface->writers[2], &WriteNothing);
        // The surface keeps the device's properties byte for byte, even those it refuses.
        EXPECT_EQ(std::memcmp(&surface->display, &c.display, sizeof(c.display)), 0);
        EXPECT_EQ(surface->is240x320, c.display.width == 240 && c.display.height == 320);
    }
}

TEST_F(StartUpChecks, DepthFailureIsShownBeforeTheCheck) {
    HeadlessConfig config;
    config.display.bitsPerPixel = 8;
    StartDevice(config);
    // CheckSurface has not been called here: InitSurface, run by StartDevice, already sets the
    // status and shows the box.
    EXPECT_EQ(surface->status, E_FAIL);
    EXPECT_EQ(HeadlessMessageBoxes().size(), 1u);
}

// Picks the display settings calls out of everything recorded, keeping their order, so the tests
// can check the sequence without depending on unrelated calls.
std::vector<RecordedCall> DisplaySettingCalls() {
    std::vector<RecordedCall> calls;
    for (const RecordedCall& call : HeadlessCalls()) {
        if (call.kind == CALL_CHANGE_DISPLAY_SETTINGS || call.kind == CALL_ENUM_DISPLAY_SETTINGS) {
            calls.push_back(call);
        }
    }
    return calls;
}

TEST_F(StartUpChecks, UnrotatedDisplayIsOnlyQueried) {
    // SetUp has already run InitSurface on a device with the default orientation, so its calls are
    // in the record.
    std::vector<RecordedCall> calls = DisplaySettingCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, CALL_CHANGE_DISPLAY_SETTINGS);
    // CDS_TEST asks for the orientation without changing anything. The answer DMDO_0 ends the
    // matter, which is why no second call follows.
    EXPECT_EQ(calls[0].flags, CDS_TEST);
    EXPECT_EQ(calls[0].window, window);
    EXPECT_EQ(surface->displaySettings.size, 192);
    EXPECT_EQ(surface->displaySettings.fields, DM_DISPLAYORIENTATION);
    EXPECT_EQ(surface->displaySettings.orientation, DMDO_0);
    EXPECT_EQ(HeadlessCurrentOrientation(), DMDO_0);
}

TEST_F(StartUpChecks, RotatedDisplayIsReset) {
    for (uint32_t orientation : {DMDO_90, DMDO_180, DMDO_270}) {
        SCOPED_TRACE(orientation);
        HeadlessConfig config;
        config.orientation = orientation;
        StartDevice(config);
        std::vector<RecordedCall> calls = DisplaySettingCalls();
        // A rotated device takes three steps: ask for the orientation, read the current settings,
        // then apply them with the orientation set back to DMDO_0.
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0].kind, CALL_CHANGE_DISPLAY_SETTINGS);
        EXPECT_EQ(calls[0].flags, CDS_TEST);
        EXPECT_EQ(calls[1].kind, CALL_ENUM_DISPLAY_SETTINGS);
        EXPECT_EQ(calls[1].flags, ENUM_CURRENT_SETTINGS);
        EXPECT_EQ(calls[2].kind, CALL_CHANGE_DISPLAY_SETTINGS);
        EXPECT_EQ(calls[2].flags, 0u);
        EXPECT_EQ(calls[2].window, nullptr);
        // The mask names the orientation alone, so the other settings that were read are not
        // requested as changes.
        EXPECT_EQ(surface->displaySettings.fields, DM_DISPLAYORIENTATION);
        EXPECT_EQ(HeadlessCurrentOrientation(), DMDO_0);
        // Once turned back, the display passes the checks like one that was never rotated.
        EXPECT_EQ(CheckSurface(surface.get()), 0);
    }
}

class Presenting : public SurfaceTest {};

TEST_F(Presenting, CopiesTheWholeBackBufferOnce) {
    OpenChecked();
    std::vector<RecordedCall> opens;
    for (const RecordedCall& call : HeadlessCalls()) {
        if (call.kind == CALL_OPEN_DISPLAY) {
            opens.push_back(call);
        }
    }
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].window, window);
    EXPECT_EQ(opens[0].flags, GX_FULLSCREEN);

    EXPECT_EQ(Present(surface.get()), 1);
    EXPECT_EQ(HeadlessPresentCount(), 1u);
    // The pointer to display memory is kept after a present; it becomes null when a present finds
    // the display closed.
    EXPECT_NE(surface->frameBuffer, nullptr);
    EXPECT_TRUE(FramesMatch(HeadlessDisplayMemory(), surface->backBuffer));
    // The last pixel too: a short copy would leave it behind.
    surface->backBuffer[FRAME_BYTES - 1] ^= 0xFF;
    Present(surface.get());
    EXPECT_EQ(HeadlessPresentCount(), 2u);
    EXPECT_TRUE(FramesMatch(HeadlessDisplayMemory(), surface->backBuffer));
}

TEST_F(Presenting, NothingWhileTheDisplayIsClosed) {
    OpenChecked();
    Present(surface.get());
    // A copy is needed, since the display memory itself is what must be shown not to change.
    std::vector<uint8_t> shown(HeadlessDisplayMemory(), HeadlessDisplayMemory() + FRAME_BYTES);

    CloseDisplay(surface.get());
    EXPECT_FALSE(HeadlessDisplayOpen());
    // The back buffer now differs from the screen, so a present that went through would be
    // noticed.
    std::fill(surface->backBuffer, surface->backBuffer + FRAME_BYTES, 0x5A);
    // A closed display is not an error: the call returns 1, copies nothing and is not counted.
    EXPECT_EQ(Present(surface.get()), 1);
    EXPECT_EQ(surface->frameBuffer, nullptr);
    EXPECT_EQ(HeadlessPresentCount(), 1u);
    EXPECT_TRUE(FramesMatch(HeadlessDisplayMemory(), shown.data()));

    // Taken again, the unchanged back buffer comes back with one present.
    OpenDisplay(surface.get(), window);
    // Reopening alone does not refresh the screen; it takes this present to bring the 0x5A pattern
    // to the display.
    Present(surface.get());
    EXPECT_EQ(HeadlessPresentCount(), 2u);
    EXPECT_TRUE(FramesMatch(HeadlessDisplayMemory(), surface->backBuffer));
}

} // namespace
