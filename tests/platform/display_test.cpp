// display_test.cpp: display memory, presents and uploads, frame capture, display settings.
#include <cstring>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/platform/platform_fixture.h"

using fixture::MakeMainWindow;
using fixture::PlatformTest;

namespace {

// Drives the display calls against the headless platform and checks what reached the screen
// through its counters and its copy of display memory. Most tests open the display on a fixture
// window, copy a whole frame between GXBeginDraw and GXEndDraw, then read the counts, the changed
// band or the pixels. Presents and uploads are counted apart, since a present whose bytes match
// the shown frame uploads nothing. The orientation tests need no window: they set a starting
// orientation through HeadlessReset and look at it afterwards. FRAME is 240 x 320 pixels of 2
// bytes, 153600.
constexpr size_t FRAME = 153600;

using DisplayTest = PlatformTest;

// One present the way the game's surface does it: the whole frame in one copy.
bool PresentFrame(const std::vector<uint8_t>& frame) {
    // Null means the display is not open; returning here keeps the copy from writing through it.
    // The frame must hold at least FRAME bytes.
    void* memory = GXBeginDraw();
    if (memory == nullptr) {
        return false;
    }
    std::memcpy(memory, frame.data(), FRAME);
    return GXEndDraw() != 0;
}

TEST_F(DisplayTest, MemoryIsThereOnlyWhileTheDisplayIsOpen) {
    WindowHandle window = MakeMainWindow();
    EXPECT_EQ(GXBeginDraw(), nullptr);
    EXPECT_EQ(GXEndDraw(), 0);
    EXPECT_FALSE(HeadlessDisplayOpen());

    ASSERT_NE(GXOpenDisplay(window, GX_FULLSCREEN), 0);
    EXPECT_TRUE(HeadlessDisplayOpen());
    void* memory = GXBeginDraw();
    ASSERT_NE(memory, nullptr);
    std::memset(memory, 0x5A, FRAME); // all of it is writable
    EXPECT_EQ(GXEndDraw(), 1);
    EXPECT_EQ(HeadlessPresentCount(), 1u);

    GXCloseDisplay();
    EXPECT_FALSE(HeadlessDisplayOpen());
    EXPECT_EQ(GXBeginDraw(), nullptr);
    // The refused GXBeginDraw did not count as a present, and closing did not reset the count.
    EXPECT_EQ(HeadlessPresentCount(), 1u);
    // What was shown stays on the screen while the display is away.
    EXPECT_EQ(HeadlessDisplayMemory()[FRAME - 1], 0x5A);

    ASSERT_NE(GXOpenDisplay(window, GX_FULLSCREEN), 0);
    EXPECT_NE(GXBeginDraw(), nullptr);
}

TEST_F(DisplayTest, OpeningNeedsAWindowOfThisProgram) {
    // The address of a local gives a handle that is not null yet belongs to no window, so more
    // than a null check is needed to refuse it.
    int other = 0;
    EXPECT_EQ(GXOpenDisplay(reinterpret_cast<WindowHandle>(&other), GX_FULLSCREEN), 0);
    EXPECT_EQ(GXBeginDraw(), nullptr);
}

TEST_F(DisplayTest, UnchangedFramesAreNotUploadedAgain) {
    WindowHandle window = MakeMainWindow();
    GXOpenDisplay(window, GX_FULLSCREEN);
    std::vector<uint8_t> frame(FRAME, 0);
    frame[0] = 1;
    ASSERT_TRUE(PresentFrame(frame));
    ASSERT_TRUE(PresentFrame(frame));
    ASSERT_TRUE(PresentFrame(frame));
    EXPECT_EQ(HeadlessPresentCount(), 3u);
    EXPECT_EQ(HeadlessUploadCount(), 1u);

    frame[FRAME - 1] = 7; // one byte at the far end is a change
    ASSERT_TRUE(PresentFrame(frame));
    EXPECT_EQ(HeadlessUploadCount(), 2u);
    EXPECT_EQ(std::memcmp(HeadlessDisplayMemory(), frame.data(), FRAME), 0);

    // The shown frame survives closing and opening: presenting it again costs nothing.
    GXCloseDisplay();
    GXOpenDisplay(window, GX_FULLSCREEN);
    ASSERT_TRUE(PresentFrame(frame));
    EXPECT_EQ(HeadlessUploadCount(), 2u);
}

// The band holds the differing pixels' rows and columns, however far apart they lie.
TEST_F(DisplayTest, UploadsComeWithTheBandThatChanged) {
    WindowHandle window = MakeMainWindow();
    ASSERT_EQ(GXOpenDisplay(window, GX_FULLSCREEN), 1);
    std::vector<uint8_t> frame(FRAME, 0);
    ASSERT_TRUE(PresentFrame(frame));
    // The first upload reports the whole screen. Right and bottom are exclusive, hence 240 and 320
    // rather than 239 and 319.
    DeviceRect first = HeadlessLastChange();
    EXPECT_EQ(first.left, 0);
    EXPECT_EQ(first.top, 0);
    EXPECT_EQ(first.right, 240);
    EXPECT_EQ(first.bottom, 320);

    struct Pixel {
        int32_t x, y;
        size_t byte; // the low or the high byte of the pixel
    };
    struct Case {
        const char* what;
        std::vector<Pixel> changed;
        DeviceRect band;
    };
    // Each band is the smallest rectangle around the changed pixels. For (30, 5) and (12, 40),
    // left is 12, top 5, right 30 + 1 = 31 and bottom 40 + 1 = 41. The frame is carried from case
    // to case, so a band is measured against the previous case's frame, not a blank one.
    const std::vector<Case> cases = {
        {"one pixel, high byte", {{10, 20, 1}}, {10, 20, 11, 21}},
        {"two corners of a band", {{30, 5, 0}, {12, 40, 1}}, {12, 5, 31, 41}},
        {"the frame's corners", {{0, 0, 0}, {239, 319, 0}}, {0, 0, 240, 320}},
        {"one row, both ends", {{0, 100, 1}, {239, 100, 0}}, {0, 100, 240, 101}},
        {"inside the first four pixels", {{2, 7, 0}}, {2, 7, 3, 8}},
        {"inside the last four pixels", {{237, 9, 1}}, {237, 9, 238, 10}},
        {"a cell", {{120, 100, 0}, {139, 119, 1}}, {120, 100, 140, 120}},
    };
    for (const Case& c : cases) {
        for (const Pixel& pixel : c.changed) {
            // Rows are 240 pixels of 2 bytes: pixel (10, 20), high byte, is (20 * 240 + 10) * 2 +
            // 1 = 9621. XOR with a nonzero value changes the byte whatever it held.
            frame[(pixel.y * 240 + pixel.x) * 2 + pixel.byte] ^= 0x5A;
        }
        uint32_t uploads = HeadlessUploadCount();
        ASSERT_TRUE(PresentFrame(frame));
        // Stops here when nothing was uploaded, as the band read next would then belong to an
        // earlier present.
        ASSERT_EQ(HeadlessUploadCount(), uploads + 1) << c.what;
        DeviceRect band = HeadlessLastChange();
        EXPECT_EQ(band.left, c.band.left) << c.what;
        EXPECT_EQ(band.top, c.band.top) << c.what;
        EXPECT_EQ(band.right, c.band.right) << c.what;
        EXPECT_EQ(band.bottom, c.band.bottom) << c.what;
        // What the core keeps as shown is the whole new frame, not only the band.
        EXPECT_EQ(std::memcmp(CoreShownFrame(), frame.data(), FRAME), 0) << c.what;
    }
}

TEST_F(DisplayTest, FirstPresentIsUploadedEvenWhenItMatchesTheBlankScreen) {
    WindowHandle window = MakeMainWindow();
    GXOpenDisplay(window, GX_FULLSCREEN);
    // Display memory is zero after a reset, so comparing bytes alone would find no change and skip
    // this upload.
    ASSERT_TRUE(PresentFrame(std::vector<uint8_t>(FRAME, 0)));
    EXPECT_EQ(HeadlessUploadCount(), 1u);
}

TEST_F(DisplayTest, CapturedFramesKeepEveryPresent) {
    HeadlessConfig config;
    config.captureFrames = true;
    // Comes before the display is opened, because a reset closes it.
    HeadlessReset(config);
    WindowHandle window = MakeMainWindow();
    GXOpenDisplay(window, GX_FULLSCREEN);
    std::vector<uint8_t> frame(FRAME, 0);
    // The repeated 2 is an unchanged frame, which must still be captured although it needs no
    // upload.
    for (uint8_t value : {1, 2, 2}) {
        frame[100] = value;
        ASSERT_TRUE(PresentFrame(frame));
    }
    ASSERT_EQ(HeadlessFrames().size(), 3u);
    EXPECT_EQ(HeadlessFrames()[0][100], 1);
    EXPECT_EQ(HeadlessFrames()[2][100], 2);
    EXPECT_EQ(HeadlessFrames()[2].size(), FRAME);
    HeadlessClearFrames();
    EXPECT_TRUE(HeadlessFrames().empty());
}

TEST_F(DisplayTest, ResetClearsTheDisplay) {
    WindowHandle window = MakeMainWindow();
    GXOpenDisplay(window, GX_FULLSCREEN);
    // A nonzero fill, so that the zero read after the reset proves the memory was cleared.
    ASSERT_TRUE(PresentFrame(std::vector<uint8_t>(FRAME, 0xEE)));
    HeadlessReset();
    EXPECT_FALSE(HeadlessDisplayOpen());
    EXPECT_EQ(HeadlessPresentCount(), 0u);
    EXPECT_EQ(HeadlessDisplayMemory()[0], 0);
}

TEST_F(DisplayTest, PropertiesAreTheConfiguredOnes) {
    GXDisplayProperties standard = GXGetDisplayProperties();
    EXPECT_EQ(standard.width, 240u);
    EXPECT_EQ(standard.height, 320u);
    // Pitches are in bytes: 2 to the next pixel, 240 * 2 = 480 to the next row.
    EXPECT_EQ(standard.xPitch, 2);
    EXPECT_EQ(standard.yPitch, 480);
    EXPECT_EQ(standard.bitsPerPixel, 16);
    EXPECT_EQ(standard.format, kfDirect565);

    HeadlessConfig config;
    // A layout unlike the standard one, with a negative x pitch, must be reported just as
    // configured.
    config.display = GXDisplayProperties{320, 240, -480, 2, 8, kfDirect555};
    HeadlessReset(config);
    GXDisplayProperties odd = GXGetDisplayProperties();
    EXPECT_EQ(odd.width, 320u);
    EXPECT_EQ(odd.xPitch, -480);
    EXPECT_EQ(odd.bitsPerPixel, 8);
    EXPECT_EQ(odd.format, kfDirect555);
}

// Zeroing leaves the orientation at DMDO_0, so a test that starts from another orientation can
// tell whether the call filled it in.
DisplayMode OrientationQuery() {
    DisplayMode mode;
    std::memset(&mode, 0, sizeof(mode));
    mode.size = sizeof(mode);
    mode.fields = DM_DISPLAYORIENTATION;
    return mode;
}

TEST_F(DisplayTest, TestModeOnlyReportsTheOrientation) {
    HeadlessConfig config;
    config.orientation = DMDO_90;
    HeadlessReset(config);
    DisplayMode mode = OrientationQuery();
    // With CDS_TEST the orientation travels out of the call: the zero in the structure is
    // overwritten with DMDO_90 and not applied.
    EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr),
              DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(mode.orientation, DMDO_90);
    EXPECT_EQ(HeadlessCurrentOrientation(), DMDO_90);
}

TEST_F(DisplayTest, EnumeratedModeAppliedUndoesARotation) {
    HeadlessConfig config;
    config.orientation = DMDO_270;
    HeadlessReset(config);
    DisplayMode mode = OrientationQuery();
    ASSERT_NE(EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &mode), 0);
    EXPECT_EQ(mode.size, 192u);
    EXPECT_EQ(mode.pixelsWidth, 240u);
    EXPECT_EQ(mode.pixelsHeight, 320u);
    // Set again after the enumeration, so the change names the orientation alone whatever the
    // enumeration left in this field.
    mode.fields = DM_DISPLAYORIENTATION;
    EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(HeadlessCurrentOrientation(), DMDO_0);

    std::vector<WindowCallKind> kinds;
    for (const RecordedCall& call : HeadlessCalls()) {
        kinds.push_back(call.kind);
    }
    // The lists must match exactly, so an extra recorded call or a different order fails too.
    EXPECT_EQ(kinds, (std::vector<WindowCallKind>{CALL_ENUM_DISPLAY_SETTINGS,
                                                  CALL_CHANGE_DISPLAY_SETTINGS}));
}

TEST_F(DisplayTest, BadSettingsChangeNothing) {
    HeadlessConfig config;
    // Starting away from DMDO_0 makes it show if a refused call changed the orientation.
    config.orientation = DMDO_180;
    HeadlessReset(config);
    DisplayMode mode = OrientationQuery();
    mode.orientation = 3;
    EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr), DISP_CHANGE_BADMODE);
    EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, nullptr, nullptr, CDS_TEST, nullptr),
              DISP_CHANGE_BADPARAM);
    // Covers a mode number other than ENUM_CURRENT_SETTINGS, then a null structure; both return 0.
    EXPECT_EQ(EnumDisplaySettings(nullptr, 5, &mode), 0);
    EXPECT_EQ(EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, nullptr), 0);
    EXPECT_EQ(HeadlessCurrentOrientation(), DMDO_180);
}

} // namespace
