// access_real_window_test.cpp: the game in a real window under openbox, played without a
// pointer: the focus ring comes with a key and goes with a click, and keys alone win a level.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "interface/game_flow.h"
#include "platform/headless.h"
#include "rules/rules.h"
#include "tests/interface/board_solver.h"
#include "tests/interface/game_driver.h"
#include "tests/platform/desktop/x_test_client.h"
#include "tests/support/frames.h"

namespace {

constexpr int32_t WAIT_MS = 15000;

// The box around every pixel where two frames differ; right <= left when none does.
Rect Differences(const Frame& a, const Frame& b) {
    Rect box{FRAME_WIDTH, FRAME_HEIGHT, 0, 0};
    for (int32_t y = 0; y < FRAME_HEIGHT; ++y) {
        for (int32_t x = 0; x < FRAME_WIDTH; ++x) {
            const size_t at = 2 * (static_cast<size_t>(y) * FRAME_WIDTH + x);
            if (a[at] != b[at] || a[at + 1] != b[at + 1]) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
            }
        }
    }
    return box;
}

bool Empty(const Rect& box) {
    return box.right <= box.left;
}

// The middle of a cell: clear of any focus ring along its edges.
Rect CellMiddle(int32_t col, int32_t row) {
    return Rect{col * 20 + 5, row * 20 + 5, col * 20 + 15, row * 20 + 15};
}

class AccessRealWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The frames the window must show, drawn on the headless device.
        StartProgram(1);
        startup = Screen();
        for (int32_t value : {CELL_EMPTY, CELL_BLOCK, CELL_OBSTACLE}) {
            Frame cell = startup;
            DrawReferenceCell(cell, 0, 0, value);
            references.push_back(Region(cell, CellMiddle(0, 0)));
        }
        EndProgram();

        ASSERT_TRUE(XTestStart(&x, 800, 768)) << x.error;
        ASSERT_TRUE(XTestStartWindowManager(&x)) << x.error;
        char pattern[] = "/tmp/tovrin-access-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtimeDirectory = pattern;
        chmod(runtimeDirectory.c_str(), 0700);
    }

    // Starts the program and waits for its first screen, with the keyboard focus on it.
    void Launch(const char* program, const std::vector<std::string>& environment = {}) {
        std::vector<std::string> settings = {"XDG_RUNTIME_DIR=" + runtimeDirectory,
                                             "SDL_AUDIODRIVER=dummy",
                                             "ASAN_OPTIONS=detect_leaks=0"};
        settings.insert(settings.end(), environment.begin(), environment.end());
        game = XTestSpawn(x, {program}, settings);
        window = XTestWaitForWindow(&x, "Tovrin", WAIT_MS);
        ASSERT_NE(window, 0u) << XTestReadErrors(&game);
        ASSERT_TRUE(WaitFor([&](const Frame& shown) { return Empty(Differences(shown, startup)); }))
            << "the first screen never showed";
        ASSERT_TRUE(XTestFocus(&x, window));
    }

    void TearDown() override {
        if (game.exitStatus < 0) {
            XTestKill(&game);
        }
        XTestStop(&x);
        if (!runtimeDirectory.empty()) {
            std::string command = "rm -rf '" + runtimeDirectory + "'";
            EXPECT_EQ(std::system(command.c_str()), 0);
        }
    }

    // The window's picture at device resolution; false while the window has no whole scale.
    bool Shown(Frame* frame) {
        XTestImage shot;
        if (!XTestScreenshot(&x, window, &shot) || shot.width % FRAME_WIDTH != 0 ||
            shot.width / FRAME_WIDTH * FRAME_HEIGHT != shot.height) {
            return false;
        }
        factor = shot.width / FRAME_WIDTH;
        *frame = RgbToFrame(shot.rgb.data(), shot.width, factor);
        return true;
    }

    template <typename Condition> bool WaitFor(Condition condition) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        Frame frame;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Shown(&frame) && condition(frame)) {
                last = frame;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        if (Shown(&frame)) {
            WriteFramePng(TestOutputDirectory() + "/shown-at-timeout.png", frame.data());
        }
        return false;
    }

    // A key pressed and let go as a person does: a press that follows a release at once is
    // taken by SDL for the key's own repeat.
    void Key(const char* symbol) {
        ASSERT_TRUE(XTestKey(&x, symbol, true));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(XTestKey(&x, symbol, false));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // The board as the window shows it, each cell told by its middle; false while a cell shows
    // none of the three (the start-up picture, a cell being drawn).
    bool ReadBoard(const Frame& frame, std::vector<int32_t>* cells) {
        const int32_t values[3] = {CELL_EMPTY, CELL_BLOCK, CELL_OBSTACLE};
        cells->assign(144, -1);
        for (int32_t col = 0; col < 12; ++col) {
            for (int32_t row = 0; row < 12; ++row) {
                const Frame middle = Region(frame, CellMiddle(col, row));
                for (int32_t k = 0; k < 3; ++k) {
                    if (middle == references[static_cast<size_t>(k)]) {
                        (*cells)[static_cast<size_t>(col * 12 + row)] = values[k];
                    }
                }
                if ((*cells)[static_cast<size_t>(col * 12 + row)] < 0) {
                    return false;
                }
            }
        }
        return true;
    }

    XTestDisplay x;
    XTestChild game;
    uint64_t window = 0;
    std::string runtimeDirectory;
    int32_t factor = 1;
    Frame startup;
    Frame last;
    std::vector<Frame> references; // the middles of an empty, a block and an obstacle cell
};

TEST_F(AccessRealWindowTest, TheRingComesWithAKeyAndGoesWithAClick) {
    Launch(TOVRIN_PROGRAM);
    Key("Tab"); // the first key shows the focus where it is: on Start/Stop
    ASSERT_TRUE(WaitFor([&](const Frame& shown) { return !Empty(Differences(shown, startup)); }));
    const Rect ring = Differences(last, startup);
    EXPECT_EQ(ring.left, START_STOP_BUTTON.left);
    EXPECT_EQ(ring.top, START_STOP_BUTTON.top);
    EXPECT_EQ(ring.right, START_STOP_BUTTON.right);
    EXPECT_EQ(ring.bottom, START_STOP_BUTTON.bottom);
    // Only a ring: the button's middle is the game's own.
    const Rect middle{20, 252, 90, 262};
    EXPECT_TRUE(Region(last, middle) == Region(startup, middle));

    Key("Down");
    ASSERT_TRUE(WaitFor([&](const Frame& shown) {
        const Rect moved = Differences(shown, startup);
        return moved.top == HELP_BUTTON.top && moved.bottom == HELP_BUTTON.bottom;
    })) << "the ring did not move to Help";

    // A click where nothing answers takes the ring away; the picture is the game's alone.
    const int32_t px = 2 * factor;
    const int32_t py = 242 * factor;
    ASSERT_TRUE(XTestClick(&x, window, px, py));
    EXPECT_TRUE(WaitFor([&](const Frame& shown) { return Empty(Differences(shown, startup)); }))
        << "the ring stayed after a click";
}

TEST_F(AccessRealWindowTest, KeysAloneWinALevel) {
    Launch(TOVRIN_PROGRAM);
    Key("Tab");
    Key("Return"); // Start/Stop: a level is dealt
    // Each deal is the game's own; one that this player cannot win is stopped and dealt anew.
    std::vector<int32_t> cells;
    std::vector<std::pair<int32_t, int32_t>> moves;
    for (int deal = 0; deal < 12; ++deal) {
        std::vector<int32_t> previous;
        ASSERT_TRUE(WaitFor([&](const Frame& shown) {
            std::vector<int32_t> read;
            if (!ReadBoard(shown, &read)) {
                return false;
            }
            const bool settled = read == previous;
            previous = read;
            return settled;
        })) << "no board was dealt";
        cells = previous;
        moves.clear();
        std::vector<int32_t> played = cells;
        int32_t col = 0;
        int32_t row = 0;
        while (moves.size() < 144 && NextWinningMove(played, &col, &row)) {
            played[static_cast<size_t>(col * 12 + row)] = CELL_BLOCK;
            moves.emplace_back(col, row);
        }
        if (LargestGroupOf(played) == std::count(played.begin(), played.end(), CELL_BLOCK)) {
            break;
        }
        moves.clear();
        // Start/Stop asks whether to stop, the focus on "Yes". A key pressed while the question
        // still slides in never answers it, so the answer waits until the panel stands still
        // over the board.
        Key("Return");
        Frame before;
        ASSERT_TRUE(WaitFor([&](const Frame& shown) {
            std::vector<int32_t> read;
            const bool settled = !ReadBoard(shown, &read) && shown == before;
            before = shown;
            return settled;
        })) << "the stop question did not open";
        Key("Return");
        Key("Return"); // and Start/Stop again deals a new level
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ASSERT_FALSE(moves.empty()) << "no deal could be won";

    // From Start/Stop up to the board's bottom row, then cell by cell.
    Key("Up");
    int32_t atCol = 2;
    int32_t atRow = 11;
    for (const auto& [col, row] : moves) {
        for (; atCol < col; ++atCol) {
            Key("Right");
        }
        for (; atCol > col; --atCol) {
            Key("Left");
        }
        for (; atRow < row; ++atRow) {
            Key("Down");
        }
        for (; atRow > row; --atRow) {
            Key("Up");
        }
        Key("space");
    }
    Frame won = last;
    DrawPanel(won, NEW_LEVEL_PANEL);
    // Above its "OK", where the focus ring now is.
    const Rect panel{5, 241 - 153, 235, 190};
    EXPECT_TRUE(WaitFor([&](const Frame& shown) {
        return Region(shown, panel) == Region(won, panel);
    })) << "the new-level panel never showed after "
        << moves.size() << " blocks";

    Key("Return"); // "OK": level 2 is dealt
    EXPECT_TRUE(WaitFor([&](const Frame& shown) {
        return LevelCounterOn(shown) == CounterPixels(2);
    })) << "level 2 never came";

    ASSERT_TRUE(XTestCloseWindow(&x, window));
    ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
}

// The ring's outer band, in the display's 5-6-5.
constexpr uint16_t RING_OUTER = (20 >> 3) << 11 | (30 >> 2) << 5 | (110 >> 3);

uint16_t PixelAt(const Frame& frame, int32_t x, int32_t y) {
    return PixelValue(&frame[2 * (static_cast<size_t>(y) * FRAME_WIDTH + x)]);
}

TEST_F(AccessRealWindowTest, AGamepadMovesTheFocusAndTaps) {
    const std::string pipe = runtimeDirectory + "/pad";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    Launch(GAMEPAD_PROBE, {"GAMEPAD_COMMANDS=" + pipe});
    std::ofstream pad(pipe);
    ASSERT_TRUE(pad.is_open());
    auto Do = [&](const char* command) {
        pad << command << std::endl;
        std::string line;
        ASSERT_TRUE(XTestReadLine(&game, WAIT_MS, &line)) << XTestReadErrors(&game);
        ASSERT_EQ(line, std::string("did ") + command);
    };
    auto RingOn = [&](const Rect& rect) {
        return [&, rect](const Frame& shown) {
            const Rect box = Differences(shown, startup);
            return box.left == rect.left && box.top == rect.top && box.right == rect.right &&
                   box.bottom == rect.bottom;
        };
    };
    Do("b"); // the first press shows the focus; without a panel B taps nothing
    EXPECT_TRUE(WaitFor(RingOn(START_STOP_BUTTON))) << "no ring on Start/Stop";
    Do("down");
    EXPECT_TRUE(WaitFor(RingOn(HELP_BUTTON))) << "the d-pad did not move the ring";
    Do("a"); // Help: the rules panel, the ring on its X mark
    Frame rules = startup;
    DrawPanel(rules, RULES_PANEL);
    EXPECT_TRUE(WaitFor([&](const Frame& shown) {
        const Rect box = Differences(shown, rules);
        return box.left == CLOSE_MARK.left && box.top == CLOSE_MARK.top &&
               box.right == CLOSE_MARK.right && box.bottom == CLOSE_MARK.bottom;
    })) << "A did not open the rules";
    Do("b"); // B closes them, and the ring is back on Help
    EXPECT_TRUE(WaitFor(RingOn(HELP_BUTTON))) << "B did not close the rules";
    Do("up");
    Do("a"); // Start/Stop: level 1
    EXPECT_TRUE(WaitFor([&](const Frame& shown) {
        return LevelCounterOn(shown) == CounterPixels(1);
    })) << "A did not start a game";
    Do("stick-up"); // the stick leaves Start/Stop for the board's bottom row
    EXPECT_TRUE(WaitFor([&](const Frame& shown) {
        return PixelAt(shown, 2 * 20, 11 * 20) == RING_OUTER &&
               PixelAt(shown, START_STOP_BUTTON.left, START_STOP_BUTTON.top) != RING_OUTER;
    })) << "the stick did not move the ring to the board";
    pad.close();
    ASSERT_TRUE(XTestCloseWindow(&x, window));
    ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
}

} // namespace
