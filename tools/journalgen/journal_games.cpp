// journal_games.cpp: the player of the fixture games: a script of steps, carried out one at a
// time whenever the program waits for input, choosing cells from the board as a player would.
#include "tools/journalgen/journal_games.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "interface/controls.h"
#include "interface/game_flow.h"
#include "interface/layout.h"
#include "platform/device.h"
#include "platform/headless.h"
#include "platform/journal.h"
#include "rules/rules.h"
#include "shell/app_state.h"
#include "shell/shell.h"

namespace {

enum StepKind {
    STEP_TAP,     // the pen at (x, y)
    STEP_GROW,    // `count` taps that each grow the largest group, winning nothing
    STEP_WIN,     // taps until the level is won
    STEP_LOSE,    // taps until a line of five is made
    STEP_CONTROL, // Ctrl and the key `x`
    STEP_ESCAPE,  // the access layer's Escape
    STEP_RESUME,  // the player brings the hidden game back
    STEP_LONG,    // game after game until the player has made `count` taps in all
};

struct Step {
    StepKind kind;
    int32_t x;
    int32_t y;
    uint32_t count;
};

// Where each button and answer is tapped: inside its hit rectangle.
constexpr Step START_STOP{STEP_TAP, 55, 257, 0};
constexpr Step HELP{STEP_TAP, 55, 282, 0};
constexpr Step ABOUT{STEP_TAP, 55, 307, 0};
constexpr Step MINIMIZE{STEP_TAP, 194, 307, 0};
constexpr Step EXIT{STEP_TAP, 223, 307, 0};
constexpr Step YES{STEP_TAP, 68, 203, 0};
constexpr Step NO{STEP_TAP, 176, 203, 0};
constexpr Step CLOSE_MARK_TAP{STEP_TAP, 205, 230, 0};
constexpr Step LOST_OK_TAP{STEP_TAP, 112, 212, 0};
constexpr Step NEW_LEVEL_OK_TAP{STEP_TAP, 116, 204, 0};

// A game gives up rather than play on for ever when the board leaves no way to its goal.
constexpr uint32_t MOST_TAPS_FOR_A_GOAL = 400;

struct Player {
    std::vector<Step> steps;
    size_t at = 0;
    uint32_t stepTaps = 0; // taps made for the current step
    uint32_t taps = 0;     // in all
    bool gaveUp = false;
};

void Tap(Player* player, int32_t x, int32_t y) {
    HeadlessTap(x, y);
    player->stepTaps++;
    player->taps++;
}

void TapCell(Player* player, int32_t col, int32_t row) {
    Tap(player, col * CELL_SIZE + CELL_SIZE / 2, row * CELL_SIZE + CELL_SIZE / 2);
}

enum Aim { AIM_GROW, AIM_WIN, AIM_LOSE };

// The cell a player with this aim taps, tried on the board and taken back at once: one that
// completes a line to lose; otherwise one that joins the most blocks, a winning one first when
// winning is the aim and never one when it is not. False when no cell will do.
bool ChooseCell(Aim aim, int32_t* bestCol, int32_t* bestRow) {
    const int32_t before = LargestGroup();
    int32_t best = -1;
    for (int32_t c = 0; c < BOARD_SIZE; ++c) {
        for (int32_t r = 0; r < BOARD_SIZE; ++r) {
            int32_t& cell = board[c * BOARD_SIZE + r];
            if (cell != CELL_EMPTY) {
                continue;
            }
            cell = CELL_BLOCK;
            const bool line = FindLine(c, r) > LINE_LENGTH;
            const bool wins = !line && AllConnected() != 0;
            const int32_t group = LargestGroup();
            cell = CELL_EMPTY;
            int32_t value = -1;
            if (aim == AIM_LOSE) {
                value = line ? 1 : -1;
            } else if (!line && !(wins && aim == AIM_GROW)) {
                value = wins ? 1000 : group - before;
            }
            if (value > best) {
                best = value;
                *bestCol = c;
                *bestRow = r;
            }
        }
    }
    return aim == AIM_LOSE ? best > 0 : best >= 0;
}

bool TapChosen(Player* player, Aim aim) {
    int32_t col = 0;
    int32_t row = 0;
    if (!ChooseCell(aim, &col, &row) && !(aim == AIM_LOSE && ChooseCell(AIM_GROW, &col, &row))) {
        return false;
    }
    TapCell(player, col, row);
    return true;
}

// One tap of a long run of games: answer a panel, start a game, or play the board.
bool TapOnward(Player* player) {
    if (uiState.panelOpen) {
        const Step answer = uiState.pendingNextLevel ? NEW_LEVEL_OK_TAP : LOST_OK_TAP;
        Tap(player, answer.x, answer.y);
        return true;
    }
    if (!gameState.running) {
        Tap(player, START_STOP.x, START_STOP.y);
        return true;
    }
    return TapChosen(player, AIM_WIN) || TapChosen(player, AIM_LOSE);
}

void Next(Player* player) {
    player->at++;
    player->stepTaps = 0;
}

// The program waits for input: carry out the script's next step. Injecting nothing ends the run.
void Idle(void* context) {
    Player* player = static_cast<Player*>(context);
    while (player->at < player->steps.size() && !player->gaveUp) {
        const Step& step = player->steps[player->at];
        if (step.kind != STEP_LONG && player->stepTaps >= MOST_TAPS_FOR_A_GOAL) {
            player->gaveUp = true;
            return;
        }
        switch (step.kind) {
        case STEP_TAP:
            Tap(player, step.x, step.y);
            Next(player);
            return;
        case STEP_CONTROL:
            HeadlessKey(static_cast<uint32_t>(step.x), true);
            Next(player);
            return;
        case STEP_ESCAPE:
            CoreAccess(ACCESS_ESCAPE);
            Next(player);
            return;
        case STEP_RESUME:
            CoreInput(INPUT_RESUME, 0, 0);
            Next(player);
            return;
        case STEP_GROW:
            if (player->stepTaps < step.count && TapChosen(player, AIM_GROW)) {
                return;
            }
            Next(player);
            break;
        case STEP_WIN:
        case STEP_LOSE:
            if (uiState.panelOpen) {
                Next(player);
                break;
            }
            if (!TapChosen(player, step.kind == STEP_WIN ? AIM_WIN : AIM_LOSE)) {
                player->gaveUp = true;
                return;
            }
            return;
        case STEP_LONG:
            if (player->taps < step.count && TapOnward(player)) {
                return;
            }
            Next(player);
            break;
        }
    }
}

// Plays the script from a fresh start with the clock (and so the seed) at `clockStart` and
// records it. False when the player had to give up.
bool Record(const std::vector<Step>& steps, uint32_t clockStart, JournalGame* game) {
    Player player;
    player.steps = steps;
    game->bytes.clear();
    ResetProgram(clockStart);
    JournalStartRecording(JournalSink{[](void* context, const uint8_t* bytes, size_t size) {
                                          auto* out = static_cast<std::vector<uint8_t>*>(context);
                                          out->insert(out->end(), bytes, bytes + size);
                                      },
                                      &game->bytes});
    HeadlessSetIdleHandler(Idle, &player);
    WinMain(&PROGRAM_MODULE, nullptr, "", SW_SHOW);
    JournalStopRecording();
    ReleaseProgram();
    game->taps = player.taps;
    return !player.gaveUp && player.at == player.steps.size();
}

// The first seed from `clockStart` on whose game the script can be played through.
bool RecordFirstPlayable(const char* name, const std::vector<Step>& steps, uint32_t clockStart,
                         std::vector<JournalGame>* games) {
    constexpr uint32_t SEEDS_TRIED = 64;
    for (uint32_t clock = clockStart; clock < clockStart + SEEDS_TRIED; ++clock) {
        JournalGame game{name, {}, 0};
        if (Record(steps, clock, &game)) {
            games->push_back(std::move(game));
            return true;
        }
    }
    std::fprintf(stderr, "journal games: no seed from %u lets the %s game be played\n", clockStart,
                 name);
    return false;
}

} // namespace

void ReleaseProgram() {
    if (appState.surface != nullptr) {
        FreeMemory(appState.surface);
        appState.surface = nullptr;
    }
}

void ResetProgram(uint32_t clockStart) {
    ReleaseProgram();
    HeadlessConfig config;
    config.clockStart = clockStart;
    HeadlessReset(config);
    appState = AppState{};
    gameState = GameState{};
    uiState = UiState{};
    std::fill(std::begin(board), std::end(board), CELL_EMPTY);
    animateRemoval = 0;
    blockSprite = Sprite{};
    appearFrames = Sprite{};
    removalFrames = Sprite{};
    digitSprite = Sprite{};
    obstacleSprite = Sprite{};
    tileSprite = Sprite{};
}

std::vector<JournalGame> PlayJournalGames() {
    std::vector<JournalGame> games;
    bool played = true;
    played =
        RecordFirstPlayable(
            "won",
            {START_STOP, {STEP_WIN, 0, 0, 0}, NEW_LEVEL_OK_TAP, {STEP_GROW, 0, 0, 3}, EXIT, YES},
            1003, &games) &&
        played;
    played = RecordFirstPlayable(
                 "lost",
                 {START_STOP, {STEP_GROW, 0, 0, 4}, {STEP_LOSE, 0, 0, 0}, LOST_OK_TAP, EXIT, YES},
                 2002, &games) &&
             played;
    played = RecordFirstPlayable("panels",
                                 {HELP,
                                  CLOSE_MARK_TAP,
                                  ABOUT,
                                  {STEP_CONTROL, 'A', 0, 0},
                                  {STEP_ESCAPE, 0, 0, 0},
                                  EXIT,
                                  NO,
                                  START_STOP,
                                  {STEP_GROW, 0, 0, 2},
                                  START_STOP,
                                  NO,
                                  MINIMIZE,
                                  {STEP_RESUME, 0, 0, 0},
                                  {STEP_GROW, 0, 0, 1},
                                  START_STOP,
                                  YES,
                                  EXIT,
                                  YES},
                                 3003, &games) &&
             played;
    // The player stops the game and goes away: the program ends when no more input comes.
    played = RecordFirstPlayable("stop", {START_STOP, {STEP_GROW, 0, 0, 5}, START_STOP, YES}, 4004,
                                 &games) &&
             played;
    played = RecordFirstPlayable("exit", {EXIT, YES}, 5005, &games) && played;
    if (!played) {
        games.clear();
    }
    return games;
}

JournalGame PlayLongGame(uint32_t taps, bool exits) {
    JournalGame game{"long", {}, 0};
    if (exits) {
        Record({{STEP_LONG, 0, 0, taps}, EXIT, YES}, 6006, &game);
        return game;
    }
    Record({{STEP_LONG, 0, 0, taps}}, 6006, &game);
    // The headless device's end of input is the quit a page never has: what is left is the game
    // as a page keeps it while it runs.
    Journal journal;
    if (JournalRead(game.bytes.data(), game.bytes.size(), &journal, nullptr)) {
        while (!journal.records.empty() && (journal.records.back().kind == JOURNAL_END ||
                                            journal.records.back().message == WM_QUIT)) {
            journal.records.pop_back();
        }
        game.bytes = JournalWrite(journal);
    }
    return game;
}
