// controls.cpp: arming and releasing the five buttons, and answering the open message panel.
#include "interface/controls.h"

#include "display/display.h"
#include "images/images.h"
#include "interface/layout.h"
#include "interface/targets.h"
#include "shell/app_state.h"

UiState uiState;

namespace {

uint16_t lastPanelImage = 0;

struct Button {
    Rect hit; // exactly the area of the button's image
    ScreenPlace place;
    uint16_t downImage;
    uint16_t upImage;
    bool UiState::*pressed;
    bool opensPanel; // the press sets the hot rectangles of the panel its release opens
    Rect yes;
    Rect no;
};

constexpr Button BUTTONS[BUTTON_COUNT] = {
    {START_STOP_HIT, START_STOP_PLACE, IMAGE_START_STOP_DOWN, IMAGE_START_STOP_UP,
     &UiState::startStopDown, true, QUESTION_YES, QUESTION_NO},
    {CLOSE_HIT, CLOSE_PLACE, IMAGE_CLOSE_DOWN, IMAGE_CLOSE_UP, &UiState::exitDown, true,
     QUESTION_YES, QUESTION_NO},
    {HELP_HIT, HELP_PLACE, IMAGE_HELP_DOWN, IMAGE_HELP_UP, &UiState::helpDown, true, CLOSE_MARK,
     CLOSE_MARK},
    {ABOUT_HIT, ABOUT_PLACE, IMAGE_ABOUT_DOWN, IMAGE_ABOUT_UP, &UiState::aboutDown, true,
     CLOSE_MARK, CLOSE_MARK},
    {MINIMIZE_HIT,
     MINIMIZE_PLACE,
     IMAGE_MINIMIZE_DOWN,
     IMAGE_MINIMIZE_UP,
     &UiState::minimizeDown,
     false,
     {},
     {}},
};

void DrawButtonImage(const Button& button, uint16_t id) {
    Sprite sprite{};
    LoadSprite(appState.instance, id, &sprite);
    DrawSprite(appState.surface, button.place.x, button.place.y, sprite.pixels, sprite.width,
               sprite.height);
}

bool PressButton(ButtonId id, int32_t x, int32_t y) {
    const Button& button = BUTTONS[id];
    if (!PointInRect(&button.hit, x, y)) {
        return false;
    }
    if (button.opensPanel) {
        uiState.yesRect = button.yes;
        uiState.noRect = button.no;
    }
    uiState.*button.pressed = true;
    DrawButtonImage(button, button.downImage);
    return true;
}

} // namespace

bool DisarmButton(ButtonId id) {
    const Button& button = BUTTONS[id];
    if (!(uiState.*button.pressed)) {
        return false;
    }
    uiState.*button.pressed = false;
    DrawButtonImage(button, button.upImage);
    return true;
}

void OpenButtonPanel(ButtonId id, uint16_t image) {
    // The press set these too, but after a lost pen-up another button's press, or a panel the
    // turn opened, may have set others since.
    uiState.yesRect = BUTTONS[id].yes;
    uiState.noRect = BUTTONS[id].no;
    OpenPanel(image);
}

uint16_t LastPanelImage() {
    return lastPanelImage;
}

void OpenPanel(uint16_t id) {
    lastPanelImage = id;
    Sprite panel{};
    LoadPackedSprite(appState.instance, id, &panel);
    // A panel without width, or one that would reach past the screen's right edge or above its
    // top row, slides in as an empty one: the screen is saved and the panel answers as usual,
    // but nothing is drawn.
    const bool fits = panel.width > 0 && PANEL_X + panel.width <= SCREEN_WIDTH &&
                      panel.height <= PANEL_BOTTOM + 1;
    // Open from its first step: the panel takes no message while it slides in, and a reader
    // told of it now says it as it starts to show rather than once it stands still.
    uiState.panelOpen = true;
    PublishGameTargets();
    ShowPanel(appState.surface, PANEL_X, PANEL_BOTTOM, panel.pixels, fits ? panel.width : 0,
              fits ? panel.height : 0);
}

void AnswerPanel(int32_t x, int32_t y) {
    const bool inYes = PointInRect(&uiState.yesRect, x, y) != 0;
    const bool inNo = PointInRect(&uiState.noRect, x, y) != 0;
    if (!inYes && !inNo) {
        return;
    }
    uiState.panelOpen = false;
    HidePanel(appState.surface);
    if (inYes) {
        uiState.answerYes = true;
    }
    // Tested last so that a panel whose two rectangles coincide always closes with "No".
    if (inNo) {
        uiState.answerYes = false;
    }
}

bool PressStartStop(int32_t x, int32_t y) {
    return PressButton(BUTTON_START_STOP, x, y);
}
bool PressExit(int32_t x, int32_t y) {
    return PressButton(BUTTON_EXIT, x, y);
}
bool PressHelp(int32_t x, int32_t y) {
    return PressButton(BUTTON_HELP, x, y);
}
bool PressAbout(int32_t x, int32_t y) {
    return PressButton(BUTTON_ABOUT, x, y);
}
bool PressMinimize(int32_t x, int32_t y) {
    return PressButton(BUTTON_MINIMIZE, x, y);
}

void ReleaseExit() {
    if (!DisarmButton(BUTTON_EXIT)) {
        return;
    }
    OpenButtonPanel(BUTTON_EXIT, IMAGE_EXIT_PANEL);
    uiState.pendingExit = true;
}

void ReleaseHelp() {
    if (DisarmButton(BUTTON_HELP)) {
        OpenButtonPanel(BUTTON_HELP, IMAGE_RULES_PANEL);
    }
}

void ReleaseAbout() {
    if (DisarmButton(BUTTON_ABOUT)) {
        OpenButtonPanel(BUTTON_ABOUT, IMAGE_ABOUT_PANEL);
    }
}

void ReleaseMinimize() {
    if (!DisarmButton(BUTTON_MINIMIZE)) {
        return;
    }
    // The focus loss that hiding causes must not close the display a second time.
    appState.expectFocusLoss = true;
    CloseDisplay(appState.surface);
    SetWindowPos(appState.mainWindow, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_HIDEWINDOW);
}
