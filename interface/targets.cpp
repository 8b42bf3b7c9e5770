// targets.cpp: the pen's targets in the plain terms of the access layer, with the game's own words.
#include "interface/targets.h"

#include <string>

#include "interface/board_view.h"
#include "interface/controls.h"
#include "interface/game_flow.h"
#include "interface/layout.h"
#include "platform/access.h"
#include "resources/texts.h"
#include "rules/rules.h"
#include "shell/app_state.h"

namespace {

// The catalogue's words as the C strings the description carries; built once, kept for the run.
struct Words {
    std::string startStop{START_STOP_TEXT};
    std::string help{HELP_TEXT};
    std::string about{ABOUT_TEXT};
    std::string minimize{MINIMIZE_NAME};
    std::string exit{EXIT_NAME};
    std::string yes{YES_TEXT};
    std::string no{NO_TEXT};
    std::string ok{OK_TEXT};
    std::string closeMark{CLOSE_MARK_NAME};
    std::string rules;
    std::string aboutPanel;
    std::string lost;
    std::string newLevel;
    std::string exitQuestion;
    std::string stopQuestion;
};

template <typename Lines> std::string Joined(const Lines& lines, const char* between) {
    std::string text;
    for (std::string_view line : lines) {
        if (!text.empty()) {
            text += between;
        }
        text += line;
    }
    return text;
}

const Words& TheWords() {
    static const Words words = [] {
        Words made;
        made.rules = Joined(RULES_PARAGRAPHS, "\n\n");
        made.aboutPanel = std::string(GAME_NAME) + "\n" + std::string(GAME_VERSION) + "\n" +
                          Joined(ABOUT_LINES, "\n");
        made.lost = Joined(LOST_LINES, "\n");
        made.newLevel = Joined(NEW_LEVEL_LINES, "\n");
        made.exitQuestion = Joined(EXIT_LINES, "\n");
        made.stopQuestion = Joined(STOP_LINES, "\n");
        return made;
    }();
    return words;
}

DeviceRect ToDevice(const Rect& rect) {
    return DeviceRect{rect.left, rect.top, rect.right, rect.bottom};
}

void Add(DeviceTargets* targets, const DeviceTarget& target) {
    if (targets->count < DEVICE_MAX_TARGETS) {
        targets->targets[targets->count++] = target;
    }
}

void AddControl(DeviceTargets* targets, DeviceTargetKind kind, DeviceTargetWhat what,
                const Rect& rect, const std::string& name) {
    Add(targets, DeviceTarget{ToDevice(rect), kind, what, -1, -1, true, name.c_str()});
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

const std::string* PanelText(DevicePanel panel) {
    const Words& words = TheWords();
    switch (panel) {
    case DEVICE_PANEL_RULES:
        return &words.rules;
    case DEVICE_PANEL_ABOUT:
        return &words.aboutPanel;
    case DEVICE_PANEL_LOST:
        return &words.lost;
    case DEVICE_PANEL_NEW_LEVEL:
        return &words.newLevel;
    case DEVICE_PANEL_EXIT:
        return &words.exitQuestion;
    case DEVICE_PANEL_STOP:
        return &words.stopQuestion;
    default:
        return nullptr;
    }
}

// A panel answers through its two hot rectangles; on a one-button panel they are the same one.
void AddAnswers(DeviceTargets* targets, DevicePanel panel) {
    const Words& words = TheWords();
    const Rect& yes = uiState.yesRect;
    const Rect& no = uiState.noRect;
    const bool single = yes.left == no.left && yes.top == no.top && yes.right == no.right &&
                        yes.bottom == no.bottom;
    if (!single) {
        AddControl(targets, TARGET_ANSWER, TARGET_YES, yes, words.yes);
        AddControl(targets, TARGET_ANSWER, TARGET_NO, no, words.no);
    } else if (panel == DEVICE_PANEL_RULES || panel == DEVICE_PANEL_ABOUT) {
        AddControl(targets, TARGET_ANSWER, TARGET_CLOSE_MARK, yes, words.closeMark);
    } else {
        AddControl(targets, TARGET_ANSWER, TARGET_OK, yes, words.ok);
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
        const std::string* text = PanelText(targets->panel);
        targets->panelText = text != nullptr ? text->c_str() : nullptr;
        AddAnswers(targets, targets->panel);
        return;
    }
    // Without a game the board shows a picture or an empty grid, and a tap on it does nothing.
    for (int32_t row = 0; row < BOARD_SIZE; ++row) {
        for (int32_t col = 0; col < BOARD_SIZE; ++col) {
            const DeviceTargetWhat what =
                targets->phase == DEVICE_NO_GAME ? TARGET_EMPTY : CellWhat(CellShown(col, row));
            const Rect cell{col * CELL_SIZE, row * CELL_SIZE, (col + 1) * CELL_SIZE,
                            (row + 1) * CELL_SIZE};
            Add(targets, DeviceTarget{ToDevice(cell), TARGET_CELL, what, static_cast<int8_t>(row),
                                      static_cast<int8_t>(col), gameState.running, nullptr});
        }
    }
    const Words& words = TheWords();
    AddControl(targets, TARGET_BUTTON, TARGET_START_STOP, START_STOP_HIT, words.startStop);
    AddControl(targets, TARGET_BUTTON, TARGET_HELP, HELP_HIT, words.help);
    AddControl(targets, TARGET_BUTTON, TARGET_ABOUT, ABOUT_HIT, words.about);
    AddControl(targets, TARGET_BUTTON, TARGET_MINIMIZE, MINIMIZE_HIT, words.minimize);
    AddControl(targets, TARGET_BUTTON, TARGET_EXIT, CLOSE_HIT, words.exit);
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
};

bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool SameInputs(const Inputs& a, const Inputs& b) {
    return a.surface == b.surface && a.panelOpen == b.panelOpen && a.panel == b.panel &&
           SameRect(a.yes, b.yes) && SameRect(a.no, b.no) && a.running == b.running &&
           a.pendingGameOver == b.pendingGameOver && a.level == b.level && a.score == b.score &&
           a.shown == b.shown;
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
                     ShownVersion()};
    // A platform started afresh (a test's reset) holds none: then it is published anyway.
    if (TargetsPublished() && SameInputs(now, published)) {
        return;
    }
    published = now;
    DescribeTargets(&targets);
    PublishTargets(&targets);
}
