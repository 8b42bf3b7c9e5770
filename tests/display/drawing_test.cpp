// drawing_test.cpp: sprites with their transparent key, animation strips and digit counters.
#include "display_fixture.h"
#include "tests/support/frames.h"

namespace {

// Draws sprites, animation strips, counters and a panel from small letter pictures and checks the
// pixels, presents, sleeps and pixel writer calls that result. The set-up opens the display over a
// patterned back buffer and keeps a copy in `before`. The frame comparisons start from that copy,
// place the expected picture on it and compare the whole screen, so a stray pixel outside the
// picture fails as well. The copy must be taken after OpenChecked, which is what puts the pattern
// into the back buffer.
class Drawing : public SurfaceTest {
  protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        OpenChecked();
        before = BackBuffer();
    }
    std::vector<uint8_t> before;
};

TEST_F(Drawing, SpriteLandsUprightAndSkipsOnlyTheKey) {
    // The key is all three colour bytes 0xFF whatever byte 0 holds; one step short of white in any
    // channel is drawn.
    TestImage sprite = MakeImage({
        "RGBWx",
        "wbYCE",
        "KWMWG",
    });
    struct Place {
        int32_t x, y;
    };
    // The last place is the tightest fit on a 240 x 320 screen: 5 columns from 235 end at 239 and
    // 3 rows from 317 end at 319.
    const Place places[] = {{0, 0}, {17, 41}, {235, 317}};
    for (const Place& place : places) {
        SCOPED_TRACE(testing::Message() << place.x << ", " << place.y);
        // The keyed pixels are expected to show the backdrop, so the sprite from the previous
        // place has to be gone first.
        std::memcpy(surface->backBuffer, before.data(), FRAME_BYTES);
        uint32_t presents = HeadlessPresentCount();
        EXPECT_EQ(DrawSprite(surface.get(), place.x, place.y, sprite.pixels.data(), sprite.width,
                             sprite.height),
                  1);
        std::vector<uint8_t> expected = before;
        PlaceUpright(expected, place.x, place.y, sprite, true);
        EXPECT_TRUE(FramesMatch(surface->backBuffer, expected.data()));
        // A sprite goes to the back buffer only; showing it is left to a later present.
        EXPECT_EQ(HeadlessPresentCount(), presents);
    }
}

TEST_F(Drawing, EmptySpriteDrawsNothing) {
    TestImage sprite = MakeImage({"RG", "BY"});
    // A zero width or height is a valid request that still returns 1, even though the pixel data
    // is there.
    EXPECT_EQ(DrawSprite(surface.get(), 10, 10, sprite.pixels.data(), 0, 2), 1);
    EXPECT_EQ(DrawSprite(surface.get(), 10, 10, sprite.pixels.data(), 2, 0), 1);
    EXPECT_TRUE(FramesMatch(surface->backBuffer, before.data()));
}

TEST_F(Drawing, SpriteIn555) {
    HeadlessConfig config;
    config.display.format = kfDirect555;
    // This replaces the device and surface that SetUp made, so the new surface must be checked and
    // opened again before it has a writer for 5-5-5.
    StartDevice(config);
    OpenChecked();
    TestImage sprite = MakeImage({"wR"});
    DrawSprite(surface.get(), 3, 4, sprite.pixels.data(), sprite.width, sprite.height);
    // The palette holds 5-6-5 values only, so these are written out. Red 0xFE keeps its top five
    // bits, 31, and 'w' becomes 0x7FFF like true white; red 0xF8 alone gives 31 << 10 = 0x7C00.
    EXPECT_EQ(ValueAt(surface->backBuffer, 3, 4), 0x7FFF);
    EXPECT_EQ(ValueAt(surface->backBuffer, 4, 4), 0x7C00);
}

// Every drawing goes through the selected slot once per drawn pixel; a counting writer in the
// table shows it.
uint32_t writerCalls = 0;
// Passes the pixel on to the 5-6-5 writer, so the drawing under test behaves as usual while it is
// counted. The table takes a plain function pointer, which is why the count is a global that the
// test zeroes before each operation.
int32_t CountingWriter(ScreenSurface* surface, uint8_t* destination, const uint8_t* source) {
    writerCalls++;
    return WritePixel565(surface, destination, source);
}

TEST_F(Drawing, OneWriterCallPerDrawnPixel) {
    // Slot 2 and the index are set after OpenChecked, because CheckSurface selects a slot itself
    // and would undo the choice.
    surface->writers[2] = CountingWriter;
    surface->writerIndex = 2;
    TestImage sprite = MakeImage({"RWG", "xBY"}); // 4 drawn, 2 keyed
    TestImage frame = MakeImage({"RW", "WG"});
    TestImage tile = MakeImage({"KK", "KK"});
    std::vector<uint8_t> strip = Concatenate({frame, frame, frame});
    TestImage glyph = MakeImage({"RG", "BY", "KE"});
    std::vector<uint8_t> glyphs = Concatenate(std::vector<TestImage>(11, glyph));

    struct Count {
        const char* operation;
        uint32_t calls;
    };
    std::vector<Count> counts;
    writerCalls = 0;
    DrawSprite(surface.get(), 0, 0, sprite.pixels.data(), sprite.width, sprite.height);
    counts.push_back({"DrawSprite", writerCalls});
    writerCalls = 0;
    PlayStrip(surface.get(), 0, 0, strip.data(), tile.pixels.data(), 2, 2, 3);
    counts.push_back({"PlayStrip", writerCalls});
    writerCalls = 0;
    DrawCounter(surface.get(), 0, 0, glyphs.data(), 2, 3, 42);
    counts.push_back({"DrawCounter", writerCalls});
    writerCalls = 0;
    ShowPanel(surface.get(), 0, 10, sprite.pixels.data(), sprite.width, sprite.height);
    HidePanel(surface.get());
    counts.push_back({"ShowPanel and HidePanel", writerCalls});

    // The strip costs 3 frames of 2 x 2 pixels, 12 calls: tile and frame are merged before
    // writing, not drawn over each other. The counter draws 4 blanks and then the 2 digits of 42,
    // 6 glyphs of 6 pixels, 36 calls. The panel pair costs 3 x 2 = 6, its white pixels included,
    // because a panel has no key and its later movement needs no writer.
    const Count expected[] = {
        {"DrawSprite", 4}, {"PlayStrip", 12}, {"DrawCounter", 36}, {"ShowPanel and HidePanel", 6}};
    ASSERT_EQ(counts.size(), std::size(expected));
    for (size_t i = 0; i < counts.size(); i++) {
        EXPECT_EQ(counts[i].calls, expected[i].calls) << expected[i].operation;
    }
}

TEST_F(Drawing, StripComposesEveryFrameAfreshOnTheTile) {
    // Capturing has to be on before the strip plays, since only the last frame can be read from
    // the back buffer afterwards.
    HeadlessSettings().captureFrames = true;
    // The tile's white is drawn; a frame's white shows the tile; nothing of an earlier frame
    // shows through a later one.
    TestImage tile = MakeImage({
        "WEE",
        "EEK",
    });
    // The all-red first frame would show through the white of the later ones if they were drawn
    // over it. The third leaves just its blue corner: over the tile it must read WEE above EEB.
    const std::vector<TestImage> frames = {
        MakeImage({"RRR", "RRR"}),
        MakeImage({"GWx", "WGW"}),
        MakeImage({"WWW", "WWB"}),
    };
    std::vector<uint8_t> strip = Concatenate(frames);
    const int32_t x = 100;
    const int32_t y = 200;
    EXPECT_EQ(PlayStrip(surface.get(), x, y, strip.data(), tile.pixels.data(), 3, 2, 3), 1);

    ASSERT_EQ(HeadlessFrames().size(), 3u);
    for (size_t f = 0; f < frames.size(); f++) {
        SCOPED_TRACE(testing::Message() << "frame " << f);
        std::vector<uint8_t> expected = before;
        PlaceUpright(expected, x, y, tile, false);
        // The order matters: the tile goes down whole, then the frame's white pixels let it
        // through.
        PlaceUpright(expected, x, y, frames[f], true);
        EXPECT_TRUE(
            FramesMatch(HeadlessFrames()[f].data(), expected.data(), "frame " + std::to_string(f)));
        if (f + 1 == frames.size()) {
            // The last frame stays in the back buffer.
            EXPECT_TRUE(FramesMatch(surface->backBuffer, expected.data(), "back buffer"));
        }
    }
    // The pause follows the last frame too, so three frames give three sleeps.
    EXPECT_EQ(HeadlessSleeps(), (std::vector<uint32_t>{20, 20, 20}));
}

TEST_F(Drawing, FifteenFrameStripTakesFifteenPresentsAndThreeHundredMilliseconds) {
    std::vector<TestImage> frames;
    // Fifteen letters, one per frame, none of them white, so each frame hides the tile completely.
    const char letters[] = "RGBYCMEOPNLDKRG";
    for (int32_t f = 0; f < 15; f++) {
        frames.push_back(MakeImage(std::vector<std::string>(20, std::string(20, letters[f]))));
    }
    TestImage tile = MakeImage(std::vector<std::string>(20, std::string(20, 'K')));
    std::vector<uint8_t> strip = Concatenate(frames);
    uint32_t clock = HeadlessClock();
    PlayStrip(surface.get(), 40, 60, strip.data(), tile.pixels.data(), 20, 20, 300 / 20);
    // Opening the display presents nothing, so the count belongs to the strip alone. Drawing and
    // presenting take no time on the headless clock, which leaves 15 x 20 = 300.
    EXPECT_EQ(HeadlessPresentCount(), 15u);
    EXPECT_EQ(HeadlessClock() - clock, 300u);
    EXPECT_EQ(HeadlessSleeps(), std::vector<uint32_t>(15, STRIP_FRAME_MS));
    std::vector<uint8_t> expected = before;
    PlaceUpright(expected, 40, 60, frames.back(), false);
    EXPECT_TRUE(FramesMatch(HeadlessDisplayMemory(), expected.data()));
}

TEST_F(Drawing, StripOfNoFramesDoesNothing) {
    TestImage tile = MakeImage({"RR", "RR"});
    // With a count of 0 the tile can serve as the strip argument as well.
    EXPECT_EQ(PlayStrip(surface.get(), 0, 0, tile.pixels.data(), tile.pixels.data(), 2, 2, 0), 1);
    EXPECT_EQ(HeadlessPresentCount(), 0u);
    EXPECT_TRUE(HeadlessSleeps().empty());
    EXPECT_TRUE(FramesMatch(surface->backBuffer, before.data()));
}

// Eleven 3 x 4 glyphs, each its own colour with a white (drawn, not keyed) bottom-left corner and
// a black top-right one, so a glyph drawn upside down or mirrored shows. The blank has its white
// at the bottom right instead, so that a digit's white left out over it would show the blank.
std::vector<TestImage> GlyphImages() {
    const char colours[] = "RGBYCMEOPNL"; // digits 0 to 9, then the blank
    std::vector<TestImage> glyphs;
    for (int32_t g = 0; g < 11; g++) {
        std::string fill(3, colours[g]);
        // For digit 0 the rows are RRK, RRR, RRR, WRR; the blank ends in LLW.
        std::string bottom = g == GLYPH_BLANK ? fill.substr(0, 2) + "W" : "W" + fill.substr(0, 2);
        glyphs.push_back(MakeImage({fill.substr(0, 2) + "K", fill, fill, bottom}));
    }
    return glyphs;
}

class Counters : public Drawing {};

TEST_F(Counters, ShowRightAlignedDigitsOnBlanks) {
    struct CounterCase {
        std::vector<int32_t> values; // drawn in turn; the last one is checked
        const char* cells;           // '_' for the blank glyph
    };
    // Zero shows no digit at all. A value too long for the four cells keeps its leading
    // characters, and a minus sign takes up a cell but stays blank: -12345 is cut to -123 and
    // shows _123. The cases with two values check that the shorter number leaves nothing of the
    // longer one behind.
    const CounterCase cases[] = {
        {{0}, "____"},      {{7}, "___7"},         {{10}, "__10"},      {{9999}, "9999"},
        {{12345}, "1234"},  {{100, 99}, "__99"},   {{9999, 0}, "____"}, {{-5}, "___5"},
        {{-12345}, "_123"}, {{INT32_MIN}, "_214"},
    };
    std::vector<TestImage> glyphs = GlyphImages();
    std::vector<uint8_t> strip = Concatenate(glyphs);
    const int32_t x = 177;
    const int32_t y = 268;
    for (const CounterCase& c : cases) {
        SCOPED_TRACE(c.cells);
        std::memcpy(surface->backBuffer, before.data(), FRAME_BYTES);
        uint32_t presents = HeadlessPresentCount();
        for (int32_t value : c.values) {
            EXPECT_EQ(DrawCounter(surface.get(), x, y, strip.data(), 3, 4, value), 1);
        }
        // Each counter update makes exactly one present, however many glyphs it draws.
        EXPECT_EQ(HeadlessPresentCount() - presents, c.values.size());
        std::vector<uint8_t> expected = before;
        for (int32_t cell = 0; cell < COUNTER_CELLS; cell++) {
            char shown = c.cells[cell];
            int32_t glyph = shown == '_' ? GLYPH_BLANK : shown - '0';
            // Counter glyphs have no key, so their white corners are expected on the screen. Cells
            // are one glyph width apart: 177, 180, 183 and 186.
            PlaceUpright(expected, x + cell * 3, y, glyphs[glyph], false);
        }
        EXPECT_TRUE(FramesMatch(surface->backBuffer, expected.data(), c.cells));
        EXPECT_TRUE(FramesMatch(HeadlessDisplayMemory(), expected.data(), c.cells));
    }
}

} // namespace
