// targets.cpp: the pen's targets in the plain terms of the access layer, with the game's own words.
#include "interface/targets.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "interface/board_view.h"
#include "interface/controls.h"
#include "interface/game_flow.h"
#include "interface/layout.h"
#include "platform/access.h"
#include "resources/texts.h"
#include "rules/rules.h"
#include "shell/app_state.h"

namespace {

// The panels' texts as the C strings the description carries, joined from the catalogue's lines
// when the program is compiled: nothing is built at the start and nothing is kept on the heap.
constexpr std::string_view LINE_BREAK = "\n";
constexpr std::string_view PARAGRAPH_BREAK = "\n\n";

template <size_t SIZE> struct Text {
    char chars[SIZE]; // the joined lines, then at least one NUL
};

template <const auto& LINES, const std::string_view& BETWEEN> constexpr size_t JoinedSize() {
    size_t size = 1;
    bool first = true;
    for (std::string_view line : LINES) {
        size += (first ? 0 : BETWEEN.size()) + line.size();
        first = false;
    }
    return size;
}

template <const auto& LINES, const std::string_view& BETWEEN>
constexpr Text<JoinedSize<LINES, BETWEEN>()> Joined() {
    Text<JoinedSize<LINES, BETWEEN>()> text{};
    size_t at = 0;
    bool first = true;
    for (std::string_view line : LINES) {
        if (!first) {
            for (char c : BETWEEN) {
                text.chars[at++] = c;
            }
        }
        for (char c : line) {
            text.chars[at++] = c;
        }
        first = false;
    }
    return text;
}

// The about panel says the game's name and version above its own lines.
constexpr auto ABOUT_PANEL_LINES = [] {
    std::array<std::string_view, std::size(ABOUT_LINES) + 2> lines{GAME_NAME, GAME_VERSION};
    for (size_t i = 0; i < std::size(ABOUT_LINES); ++i) {
        lines[i + 2] = ABOUT_LINES[i];
    }
    return lines;
}();

constexpr auto RULES_TEXT = Joined<RULES_PARAGRAPHS, PARAGRAPH_BREAK>();
constexpr auto ABOUT_PANEL_TEXT = Joined<ABOUT_PANEL_LINES, LINE_BREAK>();
constexpr auto LOST_TEXT = Joined<LOST_LINES, LINE_BREAK>();
constexpr auto NEW_LEVEL_TEXT = Joined<NEW_LEVEL_LINES, LINE_BREAK>();
constexpr auto EXIT_TEXT = Joined<EXIT_LINES, LINE_BREAK>();
constexpr auto STOP_TEXT = Joined<STOP_LINES, LINE_BREAK>();

DeviceRect ToDevice(const Rect& rect) {
    return DeviceRect{rect.left, rect.top, rect.right, rect.bottom};
}

void Add(DeviceTargets* targets, const DeviceTarget& target) {
    if (targets->count < DEVICE_MAX_TARGETS) {
        targets->targets[targets->count++] = target;
    }
}

void AddControl(DeviceTargets* targets, DeviceTargetKind kind, DeviceTargetWhat what,
                const Rect& rect, std::string_view name) {
    // The catalogue's single words are string literals: their views end where a NUL follows.
    Add(targets, DeviceTarget{ToDevice(rect), kind, what, -1, -1, true, name.data()});
}

DeviceTargetWhat CellWhat(ShownCell shown) {
    switch (shown) {
    case SHOWN_OBSTACLE:
        return TARGET_OBSTACLE;
    case SHOWN_BLOCK:
        return TARGET_BLOCK;
    case SHOWN_REMOVED:
        return TARGET_REMOVED;
    default:
        return TARGET_EMPTY;
    }
}

DevicePanel OpenPanelKind() {
    switch (LastPanelImage()) {
    case IMAGE_RULES_PANEL:
        return DEVICE_PANEL_RULES;
    case IMAGE_ABOUT_PANEL:
        return DEVICE_PANEL_ABOUT;
    case IMAGE_LOST_PANEL:
        return DEVICE_PANEL_LOST;
    case IMAGE_NEW_LEVEL_PANEL:
        return DEVICE_PANEL_NEW_LEVEL;
    case IMAGE_EXIT_PANEL:
        return DEVICE_PANEL_EXIT;
    case IMAGE_STOP_PANEL:
        return DEVICE_PANEL_STOP;
    default:
        return DEVICE_PANEL_NONE;
    }
}

const char* PanelText(DevicePanel panel) {
    switch (panel) {
    case DEVICE_PANEL_RULES:
        return RULES_TEXT.chars;
    case DEVICE_PANEL_ABOUT:
        return ABOUT_PANEL_TEXT.chars;
    case DEVICE_PANEL_LOST:
        return LOST_TEXT.chars;
    case DEVICE_PANEL_NEW_LEVEL:
        return NEW_LEVEL_TEXT.chars;
    case DEVICE_PANEL_EXIT:
        return EXIT_TEXT.chars;
    case DEVICE_PANEL_STOP:
        return STOP_TEXT.chars;
    default:
        return nullptr;
    }
}

// A panel answers through its two hot rectangles; on a one-button panel they are the same one.
void AddAnswers(DeviceTargets* targets, DevicePanel panel) {
    const Rect& yes = uiState.yesRect;
    const Rect& no = uiState.noRect;
    const bool single = yes.left == no.left && yes.top == no.top && yes.right == no.right &&
                        yes.bottom == no.bottom;
    if (!single) {
        AddControl(targets, TARGET_ANSWER, TARGET_YES, yes, YES_TEXT);
        AddControl(targets, TARGET_ANSWER, TARGET_NO, no, NO_TEXT);
    } else if (panel == DEVICE_PANEL_RULES || panel == DEVICE_PANEL_ABOUT) {
        AddControl(targets, TARGET_ANSWER, TARGET_CLOSE_MARK, yes, CLOSE_MARK_NAME);
    } else {
        AddControl(targets, TARGET_ANSWER, TARGET_OK, yes, OK_TEXT);
    }
}

} // namespace

void DescribeTargets(DeviceTargets* targets) {
    targets->count = 0;
    targets->panel = DEVICE_PANEL_NONE;
    targets->panelText = nullptr;
    const bool lost = uiState.pendingGameOver || (!gameState.running && gameState.level > 0);
    targets->phase = lost ? DEVICE_LOST : gameState.running ? DEVICE_PLAYING : DEVICE_NO_GAME;
    targets->level = gameState.level;
    targets->score = gameState.shownScore;
    if (appState.surface == nullptr) {
        return; // before the start and after the end nothing can be tapped
    }
    if (uiState.panelOpen) {
        targets->panel = OpenPanelKind();
        targets->panelText = PanelText(targets->panel);
        AddAnswers(targets, targets->panel);
        return;
    }
    // Before the first game and after a stopped one the board shows a picture: no cell is on
    // screen to be read. (Without a picture to show, its empty grid does not answer either.)
    const bool board = gameState.running || !BoardShowsPicture();
    for (int32_t row = 0; board && row < BOARD_SIZE; ++row) {
        for (int32_t col = 0; col < BOARD_SIZE; ++col) {
            const DeviceTargetWhat what =
                targets->phase == DEVICE_NO_GAME ? TARGET_EMPTY : CellWhat(CellShown(col, row));
            const Rect cell{col * CELL_SIZE, row * CELL_SIZE, (col + 1) * CELL_SIZE,
                            (row + 1) * CELL_SIZE};
            Add(targets, DeviceTarget{ToDevice(cell), TARGET_CELL, what, static_cast<int8_t>(row),
                                      static_cast<int8_t>(col), gameState.running, nullptr});
        }
    }
    AddControl(targets, TARGET_BUTTON, TARGET_START_STOP, START_STOP_HIT, START_STOP_TEXT);
    AddControl(targets, TARGET_BUTTON, TARGET_HELP, HELP_HIT, HELP_TEXT);
    AddControl(targets, TARGET_BUTTON, TARGET_ABOUT, ABOUT_HIT, ABOUT_TEXT);
    AddControl(targets, TARGET_BUTTON, TARGET_MINIMIZE, MINIMIZE_HIT, MINIMIZE_NAME);
    AddControl(targets, TARGET_BUTTON, TARGET_EXIT, CLOSE_HIT, EXIT_NAME);
}

namespace {

// Everything a description is made of; most messages (paints, keys) change none of it.
struct Inputs {
    bool surface;
    bool panelOpen;
    uint16_t panel;
    Rect yes;
    Rect no;
    bool running;
    bool pendingGameOver;
    int32_t level;
    int32_t score;
    uint32_t shown;
    bool picture;
};

bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool SameInputs(const Inputs& a, const Inputs& b) {
    return a.surface == b.surface && a.panelOpen == b.panelOpen && a.panel == b.panel &&
           SameRect(a.yes, b.yes) && SameRect(a.no, b.no) && a.running == b.running &&
           a.pendingGameOver == b.pendingGameOver && a.level == b.level && a.score == b.score &&
           a.shown == b.shown && a.picture == b.picture;
}

} // namespace

void PublishGameTargets() {
    static DeviceTargets targets{};
    static Inputs published{};
    const Inputs now{appState.surface != nullptr,
                     uiState.panelOpen,
                     LastPanelImage(),
                     uiState.yesRect,
                     uiState.noRect,
                     gameState.running,
                     uiState.pendingGameOver,
                     gameState.level,
                     gameState.shownScore,
                     ShownVersion(),
                     BoardShowsPicture()};
    // A platform started afresh (a test's reset) holds none: then it is published anyway.
    if (TargetsPublished() && SameInputs(now, published)) {
        return;
    }
    published = now;
    DescribeTargets(&targets);
    PublishTargets(&targets);
}
