// game_flow.cpp: hands each pen message to the open panel, the board or the buttons, plays the
// turn, and carries out what an answered panel asked for at the pen-up that follows.
#include "interface/game_flow.h"

#include "display/display.h"
#include "images/images.h"
#include "interface/board_view.h"
#include "interface/controls.h"
#include "interface/layout.h"
#include "rules/rules.h"
#include "shell/app_state.h"

GameState gameState;

namespace {

// Each counter presents the frame. It reads GLYPH_COUNT glyphs of a fixed size from the digit
// strip, so a smaller strip draws no counter at all.
void DrawCounterAt(ScreenPlace place, int32_t value) {
    if (!SpriteCovers(digitSprite, GLYPH_WIDTH, GLYPH_COUNT * GLYPH_HEIGHT)) {
        return;
    }
    DrawCounter(appState.surface, place.x, place.y, digitSprite.pixels, GLYPH_WIDTH, GLYPH_HEIGHT,
                value);
}

void DrawLevelCounter() {
    DrawCounterAt(LEVEL_DIGITS_PLACE, gameState.level);
}

void DrawScoreCounter() {
    DrawCounterAt(SCORE_DIGITS_PLACE, gameState.shownScore);
}

void ClearBoard() {
    for (int32_t& cell : board) {
        cell = CELL_EMPTY;
    }
}

// The five releases in the order the pen-up visits them.
using Release = void (*)();
constexpr Release RELEASES[] = {ReleaseStartStop, ReleaseExit, ReleaseHelp, ReleaseAbout,
                                ReleaseMinimize};

// A one-button panel: both hot rectangles are its "OK".
void OpenMessage(uint16_t id, const Rect& ok) {
    uiState.yesRect = ok;
    uiState.noRect = ok;
    OpenPanel(id);
}

void RunPendingActions() {
    StartNextLevel();
    FinishExit();
    FinishStop();
    FinishGameOver();
}

} // namespace

void OnPenDown(int32_t x, int32_t y) {
    if (uiState.panelOpen) {
        AnswerPanel(x, y);
        return;
    }
    // Every target tests its own rectangle; none of them overlaps another.
    TapBoard(x, y);
    PressStartStop(x, y);
    PressExit(x, y);
    PressHelp(x, y);
    PressAbout(x, y);
    PressMinimize(x, y);
}

void OnPenUp(int32_t, int32_t) {
    // What an answered panel asked for is carried out before any button's release. A button
    // armed while the panel was open is one whose pen-up was lost (pressed before the panel
    // opened, or after the answer whose own pen-up was lost); releasing it first would open its
    // panel over the answer, and closing that panel would take over the answer.
    if (!uiState.panelOpen) {
        const bool leaving = uiState.pendingExit && uiState.answerYes;
        RunPendingActions();
        if (leaving) {
            return; // the program ends; an armed button has nothing left to do
        }
    }
    for (Release release : RELEASES) {
        if (!uiState.panelOpen) {
            release();
        }
    }
}

int32_t TapBoard(int32_t x, int32_t y) {
    if (!PointInRect(&BOARD_HIT, x, y)) {
        return 0;
    }
    if (gameState.running) {
        PlayTurn(x / CELL_SIZE, y / CELL_SIZE);
    }
    return 1;
}

void PlayTurn(int32_t col, int32_t row) {
    int32_t& cell = board[col * BOARD_SIZE + row];
    if (cell != CELL_EMPTY) {
        return;
    }
    cell = CELL_BLOCK;
    const int32_t removed = PlaceAndResolve(CELL_BLOCK, col, row);
    if (removed >= LINE_LENGTH) {
        // The line rule has already shown the line vanishing. Nothing is rescored or tested:
        // a lost turn never opens the new-level panel.
        // Set first, so that the panel is described as the lost game's from its first step.
        uiState.pendingGameOver = true;
        OpenMessage(IMAGE_LOST_PANEL, LOST_OK);
        return;
    }
    // The score changes on screen before the block does.
    gameState.shownScore = LargestGroup() + gameState.bankedScore;
    DrawScoreCounter();
    if (ANIMATIONS_ENABLED != 0) {
        AnimateAppear(col, row);
    } else {
        DrawBlock(col, row);
    }
    if (AllConnected() == 1) {
        uiState.yesRect = NEW_LEVEL_OK;
        uiState.noRect = NEW_LEVEL_OK;
        gameState.bankedScore = gameState.shownScore;
        OpenPanel(IMAGE_NEW_LEVEL_PANEL);
        uiState.pendingNextLevel = true;
    }
}

void ReleaseStartStop() {
    if (!DisarmButton(BUTTON_START_STOP)) {
        return;
    }
    if (gameState.running) {
        OpenButtonPanel(BUTTON_START_STOP, IMAGE_STOP_PANEL);
        uiState.pendingStop = true;
    } else {
        StartGame();
    }
}

void StartGame() {
    ClearBoard();
    gameState.level = 1;
    GenerateLevel(gameState.level);
    gameState.running = true;
    DrawLevelCounter();
    gameState.bankedScore = 0;
    gameState.shownScore = LargestGroup();
    DrawScoreCounter();
}

void StartNextLevel() {
    if (!uiState.pendingNextLevel) {
        return;
    }
    gameState.level += 1;
    GenerateLevel(gameState.level);
    uiState.pendingNextLevel = false;
    DrawLevelCounter();
    gameState.shownScore = LargestGroup() + gameState.bankedScore;
    DrawScoreCounter();
}

void FinishExit() {
    if (!uiState.pendingExit) {
        return;
    }
    uiState.pendingExit = false;
    if (uiState.answerYes) {
        uiState.answerYes = false;
        // The window procedure ends the program on the close message; the focus loss that
        // closing causes is the program's own.
        appState.expectFocusLoss = true;
        PostMessage(appState.mainWindow, WM_CLOSE, 0, 0);
    }
}

void FinishStop() {
    if (!uiState.pendingStop) {
        return;
    }
    uiState.pendingStop = false;
    if (!uiState.answerYes) {
        return;
    }
    uiState.answerYes = false;
    gameState.running = false;
    ClearBoard();
    // The grid and the idle picture are drawn unseen; the level counter presents them at once.
    LoadSprite(appState.instance, IMAGE_TILE, &tileSprite);
    for (int32_t row = 0; row < BOARD_SIZE; ++row) {
        for (int32_t col = 0; col < BOARD_SIZE; ++col) {
            DrawSprite(appState.surface, BOARD_PLACE.x + col * tileSprite.width,
                       BOARD_PLACE.y + row * tileSprite.height, tileSprite.pixels, tileSprite.width,
                       tileSprite.height);
        }
    }
    DrawBoardPicture(IMAGE_IDLE_PICTURE);
    gameState.level = 0;
    DrawLevelCounter();
    gameState.bankedScore = 0;
    gameState.shownScore = 0;
    DrawScoreCounter();
}

void FinishGameOver() {
    if (!uiState.pendingGameOver) {
        return;
    }
    uiState.pendingGameOver = false;
    gameState.running = false;
    // Nothing is drawn: the last position and the counters stay on screen until the next game.
    ClearBoard();
}
