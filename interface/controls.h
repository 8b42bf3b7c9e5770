// controls.h: the five buttons of the control panel and the modal message panels they open.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The controls' program-wide record; all false and zero when the program starts.
struct UiState {
    bool startStopDown; // armed by a pen-down, waiting for its pen-up
    bool exitDown;
    bool helpDown;
    bool aboutDown;
    bool minimizeDown;
    bool panelOpen;        // a message panel is on screen and takes every pen-down
    bool answerYes;        // the last panel closed through yesRect and not noRect
    bool pendingGameOver;  // reset the game once the lost panel has closed
    bool pendingStop;      // stop the game once the stop question was answered "Yes"
    bool pendingExit;      // end the program once the exit question was answered "Yes"
    bool pendingNextLevel; // deal the next level once the new-level panel has closed
    Rect yesRect;          // the open panel's "Yes" or only button
    Rect noRect;           // its "No" button; the same as yesRect on a one-button panel
};

extern UiState uiState;

// The buttons in the order both pen dispatchers visit them.
enum ButtonId : int32_t {
    BUTTON_START_STOP,
    BUTTON_EXIT,
    BUTTON_HELP,
    BUTTON_ABOUT,
    BUTTON_MINIMIZE,
    BUTTON_COUNT
};

// Every panel slides in with its bottom row on the control panel's first row.
constexpr int32_t PANEL_X = 5;
constexpr int32_t PANEL_BOTTOM = 240;

// Answers the open panel with a pen-down at (x, y): closes it when the point lies in one of its
// two hot rectangles, otherwise does nothing.
void AnswerPanel(int32_t x, int32_t y);

// Press operations: arm the button and draw it pressed (no present) when (x, y) lies on it.
bool PressStartStop(int32_t x, int32_t y);
bool PressExit(int32_t x, int32_t y);
bool PressHelp(int32_t x, int32_t y);
bool PressAbout(int32_t x, int32_t y);
bool PressMinimize(int32_t x, int32_t y);

// Release operations: complete an armed button's action wherever the pen lifts.
void ReleaseExit();
void ReleaseHelp();
void ReleaseAbout();
void ReleaseMinimize();

// The first half of every release: false when the button was not armed; otherwise disarms it
// and draws its up image into the back buffer without presenting.
bool DisarmButton(ButtonId button);

// Unpacks packed panel image `id`, slides it in and marks a panel open.
void OpenPanel(uint16_t id);
// The image of the panel opened last (0 before the first), which tells apart panels that
// answer alike, such as the rules and the about panel; for describing the screen.
uint16_t LastPanelImage();
// Opens the panel of a button's release, answering that button's own hot rectangles.
void OpenButtonPanel(ButtonId button, uint16_t image);
