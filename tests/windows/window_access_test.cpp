// window_access_test.cpp: the Windows game as a screen reader's client reads it under Wine,
// through Active Accessibility from another process: the tree of the board, the buttons, the
// status and the news, the focus followed through the system's events while a game is played by
// keys, a placed block's cell and where it is on the screen, a button pressed through its default
// action, and the panel it opens as a dialog with its text and its answer. Every name is checked
// against the headless device's description after the same keys.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/headless.h"
#include "platform/words/access_words.h"
#include "tests/interface/game_driver.h"
#include "tests/windows/wine_fixture.h"

namespace {

using namespace wine_fixture;

// Active Accessibility's roles and state as the client prints them.
constexpr long ROLE_CLIENT = 0x0A;
constexpr long ROLE_DIALOG = 0x12;
constexpr long ROLE_TABLE = 0x18;
constexpr long ROLE_CELL = 0x1D;
constexpr long ROLE_STATIC_TEXT = 0x29;
constexpr long ROLE_PUSH_BUTTON = 0x2B;
constexpr long STATE_UNAVAILABLE = 0x1;

// The handheld's virtual keys the window hands to the game beside the access actions.
constexpr uint32_t VK_TAB_KEY = 0x09;
constexpr uint32_t VK_RETURN_KEY = 0x0D;
constexpr uint32_t VK_ESCAPE_KEY = 0x1B;
constexpr uint32_t NO_KEY = 0;

struct Node {
    int depth;
    long role;
    long state;
    std::string location; // "left top width height" on the screen, or "-"
    std::string action;   // the default action, or "-"
    std::string name;
};

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', from)) {
        parts.push_back(line.substr(from, tab - from));
        from = tab + 1;
    }
    parts.push_back(line.substr(from));
    return parts;
}

// What a reader is told of one element, the focus left out: it moves on its own.
std::string Key(int depth, long role, bool unavailable, const std::string& action,
                const std::string& name) {
    return std::to_string(depth) + " role " + std::to_string(role) +
           (unavailable ? " unavailable " : " ") + action + " '" + name + "'";
}

std::string Key(const Node& node) {
    return Key(node.depth, node.role, (node.state & STATE_UNAVAILABLE) != 0, node.action,
               node.name);
}

// The tree a reader must find for a description: the client; the board's table while there
// are cells; the buttons; an open panel's dialog with its text and answers; the status; the news.
std::vector<std::string> Expected(const DeviceTargets& targets, const std::string& news) {
    std::vector<std::string> keys{Key(0, ROLE_CLIENT, false, "-", TITLE)};
    auto target = [&](const DeviceTarget& t, int depth) {
        keys.push_back(Key(depth, t.kind == TARGET_CELL ? ROLE_CELL : ROLE_PUSH_BUTTON, !t.answers,
                           t.answers ? PressWords() : "-", TargetWords(t)));
    };
    bool cells = false;
    for (int32_t i = 0; i < targets.count; ++i) {
        cells = cells || targets.targets[i].kind == TARGET_CELL;
    }
    if (cells) {
        keys.push_back(Key(1, ROLE_TABLE, false, "-", BoardNameWords()));
    }
    for (int32_t i = 0; i < targets.count; ++i) {
        if (targets.targets[i].kind == TARGET_CELL) {
            target(targets.targets[i], 2);
        }
    }
    for (int32_t i = 0; i < targets.count; ++i) {
        if (targets.targets[i].kind == TARGET_BUTTON) {
            target(targets.targets[i], 1);
        }
    }
    if (targets.panel != DEVICE_PANEL_NONE) {
        keys.push_back(Key(1, ROLE_DIALOG, false, "-", PanelNameWords(targets.panel)));
        if (!PanelWords(targets.panelText).empty()) {
            keys.push_back(Key(2, ROLE_STATIC_TEXT, false, "-", PanelWords(targets.panelText)));
        }
        for (int32_t i = 0; i < targets.count; ++i) {
            if (targets.targets[i].kind == TARGET_ANSWER) {
                target(targets.targets[i], 2);
            }
        }
    }
    keys.push_back(Key(1, ROLE_STATIC_TEXT, false, "-", StatusWords(targets)));
    keys.push_back(Key(1, ROLE_STATIC_TEXT, false, "-", news));
    return keys;
}

// A key on the headless device as the window hands it over: the key to the game, the action
// beside it.
void PressHeadless(uint32_t virtualKey, DeviceAccessAction action) {
    if (virtualKey != NO_KEY) {
        CoreInput(INPUT_KEY_DOWN, static_cast<int32_t>(virtualKey), 0);
    }
    CoreAccess(action);
    if (virtualKey != NO_KEY) {
        CoreInput(INPUT_KEY_UP, static_cast<int32_t>(virtualKey), 0);
    }
    HeadlessPump();
}

int32_t IndexOf(DeviceTargetWhat what) {
    const DeviceTargets* targets = CoreTargets();
    for (int32_t i = 0; i < targets->count; ++i) {
        if (targets->targets[i].kind != TARGET_CELL && targets->targets[i].what == what) {
            return i;
        }
    }
    return -1;
}

std::string FocusWords() {
    int32_t focus = CoreFocus();
    return focus >= 0 ? TargetWords(CoreTargets()->targets[focus]) : "(hidden)";
}

class WindowsAccessTest : public WineWindowTest {
  protected:
    // The client once, its lines until it ends; false when it failed.
    bool Peer(const std::vector<std::string>& arguments, std::vector<std::string>* lines) {
        std::vector<std::string> command{TOVRIN_WINE_RUN, TOVRIN_WINE_PREFIX,
                                         TOVRIN_WINDOWS_ACCESS_PEER, "TOVRIN", TITLE};
        command.insert(command.end(), arguments.begin(), arguments.end());
        XTestChild peer = XTestSpawn(*display, command, {});
        lines->clear();
        std::string line;
        while (ReadLine(&peer, &line)) {
            lines->push_back(line);
        }
        if (!XTestWaitExit(&peer, WAIT_MS)) {
            XTestKill(&peer);
            return false;
        }
        return ExitedWith(peer, 0);
    }

    bool ReadTree(std::vector<Node>* nodes) {
        std::vector<std::string> lines;
        nodes->clear();
        if (!Peer({"tree"}, &lines) || lines.empty() || lines.back() != "end") {
            return false;
        }
        lines.pop_back();
        for (const std::string& line : lines) {
            std::vector<std::string> parts = Split(line);
            if (parts.size() != 6) {
                return false;
            }
            nodes->push_back(Node{std::stoi(parts[0]), std::stol(parts[1]), std::stol(parts[2]),
                                  parts[3], parts[4], parts[5]});
        }
        return true;
    }

    // Reads the tree until a reader would find what `expected` says; the last one read, by key.
    bool WaitForTree(const std::vector<std::string>& expected, std::vector<Node>* nodes,
                     std::vector<std::string>* keys) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        while (std::chrono::steady_clock::now() < deadline) {
            keys->clear();
            if (ReadTree(nodes)) {
                for (const Node& node : *nodes) {
                    keys->push_back(Key(node));
                }
                if (*keys == expected) {
                    return true;
                }
            }
        }
        return false;
    }

    // The watcher's lines until one of this event names this element; the lines skipped on the
    // way are kept for a failure's message.
    bool WaitForEvent(XTestChild* watcher, const std::string& event, const std::string& name,
                      std::string* seen) {
        std::string line;
        while (ReadLine(watcher, &line)) {
            *seen += line + "\n";
            std::vector<std::string> parts = Split(line);
            if (parts.size() == 4 && parts[0] == event && parts[3] == name) {
                return true;
            }
        }
        return false;
    }

    void Type(const char* symbol) {
        ASSERT_TRUE(XTestKey(display, symbol, true));
        ASSERT_TRUE(XTestKey(display, symbol, false));
    }
};

std::string Joined(const std::vector<std::string>& keys) {
    std::string joined;
    for (const std::string& key : keys) {
        joined += key + "\n";
    }
    return joined;
}

// A game of a known seed played by keys on the headless device and on the window alike: the
// reader's tree and the events it is sent follow it step by step, and Help pressed through its
// default action opens the rules as a dialog.
TEST_F(WindowsAccessTest, AReaderFollowsAGamePlayedByKeysAndPressesAButton) {
    constexpr uint32_t SEED = 5;
    StartProgram(SEED);
    const Frame first = Screen();
    const DeviceTargets startup = *CoreTargets();
    PressHeadless(VK_TAB_KEY, ACCESS_NEXT); // the first key only shows the focus
    const std::string shownOn = FocusWords();
    ASSERT_EQ(CoreFocus(), IndexOf(TARGET_START_STOP)) << shownOn;
    const DeviceTargets beforeDeal = *CoreTargets();
    PressHeadless(VK_RETURN_KEY, ACCESS_TAP);
    const DeviceTargets dealt = *CoreTargets();
    ASSERT_EQ(dealt.phase, DEVICE_PLAYING);
    const std::string dealtNews = NewsWords(beforeDeal, dealt);
    // Up to the board's bottom row, then right to the first empty cell there.
    std::vector<std::pair<const char*, std::string>> moves;
    PressHeadless(NO_KEY, ACCESS_UP);
    moves.push_back({"Up", FocusWords()});
    while (CoreFocus() >= 0 && CoreTargets()->targets[CoreFocus()].what != TARGET_EMPTY &&
           moves.size() < 13) {
        PressHeadless(NO_KEY, ACCESS_RIGHT);
        moves.push_back({"Right", FocusWords()});
    }
    ASSERT_GE(CoreFocus(), 0);
    const int32_t cellIndex = CoreFocus();
    ASSERT_EQ(CoreTargets()->targets[cellIndex].what, TARGET_EMPTY);
    const DeviceTargets beforePlace = *CoreTargets();
    PressHeadless(VK_RETURN_KEY, ACCESS_TAP);
    const DeviceTargets placed = *CoreTargets();
    const DeviceTarget placedCell = placed.targets[cellIndex];
    ASSERT_EQ(placedCell.what, TARGET_BLOCK);
    const std::string placedNews = NewsWords(beforePlace, placed);
    ASSERT_EQ(placedNews.rfind("Block placed at ", 0), 0u) << placedNews;
    CoreFocusTarget(IndexOf(TARGET_HELP));
    CoreAccess(ACCESS_TAP);
    HeadlessPump();
    const DeviceTargets rules = *CoreTargets();
    ASSERT_EQ(rules.panel, DEVICE_PANEL_RULES);
    const std::string rulesNews = NewsWords(placed, rules);
    const Frame rulesOpen = Screen();
    const DeviceRect closeMark = rules.targets[IndexOf(TARGET_CLOSE_MARK)].rect;
    PressHeadless(VK_ESCAPE_KEY, ACCESS_ESCAPE);
    const DeviceTargets closed = *CoreTargets();
    ASSERT_EQ(closed.panel, DEVICE_PANEL_NONE);
    EndProgram();

    XTestChild& game = StartGame({"--seed", std::to_string(SEED)});
    int32_t factor = 0;
    uint64_t window = WaitForGameWindow(&game, &factor);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(WaitForFrame(window, factor, first, "access-startup"), 0);
    XTestChild& watcher = Start({TOVRIN_WINDOWS_ACCESS_PEER, "TOVRIN", TITLE, "watch"});
    std::string line;
    ASSERT_TRUE(ReadLine(&watcher, &line)) << XTestReadErrors(&watcher);
    ASSERT_EQ(line, "ready");
    std::vector<Node> nodes;
    std::vector<std::string> keys;
    ASSERT_TRUE(WaitForTree(Expected(startup, ""), &nodes, &keys)) << Joined(keys);

    ASSERT_TRUE(XTestMovePointer(display, window, 1, 1));
    ASSERT_TRUE(XTestFocus(display, window));
    std::string seen;
    Type("Tab");
    ASSERT_TRUE(WaitForEvent(&watcher, "focus", shownOn, &seen)) << seen;
    Type("Return");
    ASSERT_TRUE(WaitForEvent(&watcher, "live", dealtNews, &seen)) << seen;
    ASSERT_TRUE(WaitForTree(Expected(dealt, dealtNews), &nodes, &keys)) << Joined(keys);
    for (const auto& [symbol, words] : moves) {
        Type(symbol);
        ASSERT_TRUE(WaitForEvent(&watcher, "focus", words, &seen)) << symbol << "\n" << seen;
    }
    std::vector<std::string> focus;
    ASSERT_TRUE(Peer({"focus"}, &focus));
    EXPECT_EQ(focus, std::vector<std::string>{moves.back().second});

    // The block: its cell is named anew, then the news is told by the live element.
    Type("Return");
    ASSERT_TRUE(WaitForEvent(&watcher, "name", TargetWords(placedCell), &seen)) << seen;
    ASSERT_TRUE(WaitForEvent(&watcher, "live", placedNews, &seen)) << seen;
    ASSERT_TRUE(WaitForTree(Expected(placed, placedNews), &nodes, &keys)) << Joined(keys);
    // Where the cell is on the screen: the window's place and the picture's scale.
    XTestGeometry g = XTestWindowGeometry(display, window);
    const DeviceRect& r = placedCell.rect;
    std::string at = std::to_string(g.x + r.left * factor) + " " +
                     std::to_string(g.y + r.top * factor) + " " +
                     std::to_string((r.right - r.left) * factor) + " " +
                     std::to_string((r.bottom - r.top) * factor);
    bool found = false;
    for (const Node& node : nodes) {
        if (node.name == TargetWords(placedCell)) {
            found = true;
            EXPECT_EQ(node.location, at);
        }
    }
    EXPECT_TRUE(found);

    // Help's default action taps it: the rules open as a dialog with their text and answer.
    std::vector<std::string> pressed;
    ASSERT_TRUE(Peer({"press", "Help"}, &pressed));
    EXPECT_EQ(pressed, std::vector<std::string>{PressWords()});
    ASSERT_TRUE(WaitForEvent(&watcher, "reorder", TITLE, &seen)) << seen;
    ASSERT_TRUE(WaitForEvent(&watcher, "live", rulesNews, &seen)) << seen;
    ASSERT_TRUE(WaitForTree(Expected(rules, rulesNews), &nodes, &keys)) << Joined(keys);
    // Escape answers a panel only once it stands open; the focus ring may be on its answer.
    ASSERT_EQ(WaitForFrame(window, factor, rulesOpen, "access-rules",
                           Rect{closeMark.left, closeMark.top, closeMark.right, closeMark.bottom}),
              0);
    Type("Escape");
    ASSERT_TRUE(WaitForEvent(&watcher, "reorder", TITLE, &seen)) << seen;
    // Closing the rules says nothing: the news keeps what was said last.
    ASSERT_TRUE(WaitForTree(Expected(closed, rulesNews), &nodes, &keys)) << Joined(keys);

    ASSERT_TRUE(XTestCloseWindow(display, window));
    ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS));
    EXPECT_TRUE(ExitedWith(game, 0));
}

} // namespace
