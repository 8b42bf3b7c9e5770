// panels_test.cpp: the message panels rise out of their bottom line and sink back into it.
#include <new>

#include "display_fixture.h"
#include "tests/support/frames.h"

namespace {

// A panel whose every row differs from the next, white included.
TestImage PanelImage(int32_t width, int32_t height) {
    const char colours[] = "RGBYCMEOPNLDKW";
    std::vector<std::string> upright;
    for (int32_t i = 0; i < height; i++) {
        std::string row;
        for (int32_t j = 0; j < width; j++) {
            row += colours[(i * 5 + j / 7) % 14];
        }
        upright.push_back(row);
    }
    return MakeImage(upright);
}

class Panels : public SurfaceTest {
  protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        OpenChecked();
        HeadlessSettings().captureFrames = true;
        before = BackBuffer();
    }

    // The screen with the panel's upright rows 0..shown-1 on the rows ending at `lowest`.
    std::vector<uint8_t> WithPanelRows(const TestImage& panel, int32_t x, int32_t lowest,
                                       int32_t shown) const {
        std::vector<uint8_t> expected = before;
        if (shown > 0) {
            PlaceUpright(expected, x, lowest - shown + 1, panel, false, 0, shown - 1);
        }
        return expected;
    }

    std::vector<uint8_t> before;
};

constexpr int32_t X = 5;
constexpr int32_t BOTTOM = 240;

TEST_F(Panels, SlideInRisesOneRowPerStep) {
    TestImage panel = PanelImage(230, 153);
    ShowPanel(surface.get(), X, BOTTOM, panel.pixels.data(), panel.width, panel.height);

    EXPECT_EQ(surface->panelWidth, 230);
    EXPECT_EQ(surface->panelHeight, 153);
    EXPECT_EQ(surface->panelX, X);
    EXPECT_EQ(surface->panelBottom, BOTTOM);
    EXPECT_TRUE(FramesMatch(surface->savedScreen, before.data(), "saved screen"));

    const auto& frames = HeadlessFrames();
    ASSERT_EQ(frames.size(), 154u);
    // At step i the panel's top i + 1 rows stand on row 240 and above.
    for (int32_t i = 0; i < 153; i++) {
        std::vector<uint8_t> expected = WithPanelRows(panel, X, BOTTOM, i + 1);
        ASSERT_TRUE(FramesMatch(frames[i].data(), expected.data(), "step " + std::to_string(i)));
    }
    // At rest: rows 88 to 240, columns 5 to 234; every other pixel as before.
    std::vector<uint8_t> atRest = before;
    PlaceUpright(atRest, X, 88, panel, false);
    EXPECT_TRUE(FramesMatch(frames[153].data(), atRest.data(), "final present"));
    EXPECT_TRUE(FramesMatch(surface->backBuffer, atRest.data(), "back buffer"));
    EXPECT_EQ(HeadlessSleeps(), std::vector<uint32_t>(153, SLIDE_IN_STEP_MS));
}

TEST_F(Panels, SlideOutSinksOneRowPerStepAndRestoresEverything) {
    TestImage panel = PanelImage(230, 153);
    TestImage glyph = MakeImage({"RG", "BY"});
    std::vector<uint8_t> glyphs = Concatenate(std::vector<TestImage>(11, glyph));
    ShowPanel(surface.get(), X, BOTTOM, panel.pixels.data(), panel.width, panel.height);
    // Drawn while the panel is open: below its line as the game's counters are, on it, beside it
    // in the columns left of it, and above its top row. All gone afterwards; beside it each row
    // goes back to the saved screen when the sinking panel gives that row back, above it only at
    // the end.
    DrawCounter(surface.get(), 230, 268, glyphs.data(), 2, 2, 77);
    DrawSprite(surface.get(), 100, 100, glyph.pixels.data(), glyph.width, glyph.height);
    DrawSprite(surface.get(), 0, 150, glyph.pixels.data(), glyph.width, glyph.height);
    DrawSprite(surface.get(), 0, 40, glyph.pixels.data(), glyph.width, glyph.height);
    const std::vector<uint8_t> opened = BackBuffer();
    HeadlessClearFrames();
    uint32_t presents = HeadlessPresentCount();
    size_t sleeps = HeadlessSleeps().size();

    EXPECT_EQ(HidePanel(surface.get()), 1);

    const auto& frames = HeadlessFrames();
    ASSERT_EQ(frames.size(), 154u);
    EXPECT_EQ(HeadlessPresentCount() - presents, 154u);
    // At step s the panel is s rows lower, cut off below row 240, and the rows from just above
    // its place at rest down to just above its shifted top row are the saved screen again, over
    // the whole screen width. Everything else is as it was when the slide-out began.
    const int32_t top = BOTTOM - 153 + 1;
    for (int32_t s = 0; s < 153; s++) {
        std::vector<uint8_t> expected = opened;
        for (int32_t y = top - 1; y <= top - 1 + s; y++) {
            for (int32_t x = 0; x < SCREEN_WIDTH; x++) {
                SetValue(expected, x, y, ValueAt(before.data(), x, y));
            }
        }
        PlaceUpright(expected, X, BOTTOM - (153 - s) + 1, panel, false, 0, 152 - s);
        ASSERT_TRUE(FramesMatch(frames[s].data(), expected.data(), "step " + std::to_string(s)));
    }
    EXPECT_TRUE(FramesMatch(frames[153].data(), before.data(), "final present"));
    EXPECT_TRUE(FramesMatch(surface->backBuffer, surface->savedScreen, "back buffer"));
    EXPECT_TRUE(FramesMatch(surface->backBuffer, before.data(), "back buffer"));
    EXPECT_EQ(surface->panelBottom, BOTTOM + 153);
    std::vector<uint32_t> slept = HeadlessSleeps();
    EXPECT_EQ(std::vector<uint32_t>(slept.begin() + static_cast<ptrdiff_t>(sleeps), slept.end()),
              std::vector<uint32_t>(153, SLIDE_OUT_STEP_MS));
}

TEST_F(Panels, SlideOutStepZeroChangesNothing) {
    TestImage panel = PanelImage(230, 234);
    ShowPanel(surface.get(), X, BOTTOM, panel.pixels.data(), panel.width, panel.height);
    std::vector<uint8_t> open(HeadlessDisplayMemory(), HeadlessDisplayMemory() + FRAME_BYTES);
    HeadlessClearFrames();
    HidePanel(surface.get());
    EXPECT_TRUE(FramesMatch(HeadlessFrames()[0].data(), open.data()));
    EXPECT_TRUE(FramesMatch(HeadlessFrames()[233].data(), WithPanelRows(panel, X, BOTTOM, 1).data(),
                            "last step"));
    EXPECT_EQ(HeadlessSleepTotal(), 234u * SLIDE_IN_STEP_MS + 234u * SLIDE_OUT_STEP_MS);
    EXPECT_EQ(HeadlessSleepTotal(), 1404u + 936u);
}

TEST_F(Panels, EmptyPanelOnlySavesAndRestores) {
    TestImage panel = PanelImage(230, 1);
    ShowPanel(surface.get(), X, BOTTOM, panel.pixels.data(), 230, 0);
    EXPECT_EQ(HeadlessPresentCount(), 1u);
    EXPECT_TRUE(FramesMatch(surface->savedScreen, before.data(), "saved"));
    EXPECT_TRUE(FramesMatch(HeadlessDisplayMemory(), before.data(), "shown"));
    std::memset(surface->backBuffer, 0, FRAME_BYTES);
    EXPECT_EQ(HidePanel(surface.get()), 1);
    EXPECT_EQ(HeadlessPresentCount(), 2u);
    EXPECT_TRUE(HeadlessSleeps().empty());
    EXPECT_TRUE(FramesMatch(surface->backBuffer, before.data(), "restored"));
}

// A panel reaching the screen's first row has no row above it at the slide-out's first step; the
// memory in front of the back buffer must stay untouched.
TEST_F(Panels, PanelAtTheTopStaysInsideTheBuffers) {
    constexpr size_t GUARD = 4096;
    constexpr uint8_t SENTINEL = 0xA5;
    std::vector<uint8_t> block(GUARD + sizeof(ScreenSurface) + alignof(ScreenSurface));
    std::memset(block.data(), SENTINEL, block.size());
    uint8_t* place = block.data() + GUARD;
    place +=
        (alignof(ScreenSurface) - reinterpret_cast<uintptr_t>(place) % alignof(ScreenSurface)) %
        alignof(ScreenSurface);
    ScreenSurface* guarded = new (place) ScreenSurface(*surface);
    const size_t guardBytes = static_cast<size_t>(place - block.data());

    TestImage panel = PanelImage(240, 12);
    ShowPanel(guarded, 0, 11, panel.pixels.data(), panel.width, panel.height);
    EXPECT_EQ(HidePanel(guarded), 1);
    EXPECT_TRUE(FramesMatch(guarded->backBuffer, before.data()));
    size_t touched = 0;
    for (size_t i = 0; i < guardBytes; i++) {
        touched += block[i] != SENTINEL ? 1 : 0;
    }
    EXPECT_EQ(touched, 0u);
    EXPECT_EQ(guarded->writers[1], &WritePixel565);
}

} // namespace
