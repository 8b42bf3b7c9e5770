// expected_frames.cpp: plays the browser tests' scenes on the headless device and writes, for each
// step, the pen events a page must send and the frame the display shows once the program is idle.
//
// Usage: expected_frames SEED FOLDER. The program runs through its real message loop; each time
// it waits for input (after its paint) it is given the next event, and after a step's last event
// the frame is taken, so a page that sends the same events, each once the program is idle, must
// show the same frames. The game scene chooses its
// taps from the dealt board: it opens and closes the rules, deals a level, places blocks that
// join the board until the level is won (when that takes few enough taps), deals the next level,
// then completes a line and loses. FOLDER/script.json lists the scenes; each frame is
// FOLDER/<scene>/<step>.565, 153600 bytes of 5-6-5 pixels, low byte first.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "interface/controls.h"
#include "interface/game_flow.h"
#include "platform/device.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "rules/rules.h"
#include "shell/app_state.h"

namespace {

constexpr uint32_t DISPLAY_BYTES = 240 * 320 * 2;
// A scene that has not won within this many block taps stops trying and loses instead.
constexpr int32_t MOST_JOINING_TAPS = 40;
constexpr int32_t MOST_TAPS = 80;

enum EventKind : uint32_t { EVENT_DOWN, EVENT_UP, EVENT_HIDE, EVENT_RESUME };
constexpr const char* EVENT_NAMES[] = {"down", "up", "hide", "resume"};

// Pen events in device pixels; `outside` marks a pen-up a page must make off the canvas, to the
// right of it, whose nearest device pixel is (x, y). A page plays a hide by showing another tab
// and a resume by coming back and tapping. An `implied` event is one the page makes itself: the
// pen-up it gives a press when the page is hidden.
struct PenEvent {
    EventKind kind;
    int32_t x;
    int32_t y;
    bool outside;
    bool implied = false;
};

// `ends`: the program ends after this step, so no frame follows it. Once it is played: the
// counters' values and, while a game runs with no panel open, the board as the player sees it,
// row by row from the top ('e'mpty, 'b'lock, 'o'bstacle), for a page's words about it.
struct Step {
    std::string name;
    std::vector<PenEvent> events;
    bool ends = false;
    int32_t level = 0;
    int32_t score = 0;
    std::string board = {};
};

struct Point {
    int32_t x;
    int32_t y;
};

// What the scene does next, given the program's state; false when the scene is over.
using Planner = bool (*)(Step* step);

struct SceneRun {
    Planner planner;
    std::vector<Step> steps;
    std::vector<std::vector<uint8_t>> frames;
    size_t nextEvent; // of the last step's events, the next to give
    bool started;
    uint32_t seed;
};

SceneRun* current = nullptr;

Point Middle(const Rect& rect) {
    return Point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

std::vector<PenEvent> TapAt(Point point) {
    return {PenEvent{EVENT_DOWN, point.x, point.y, false},
            PenEvent{EVENT_UP, point.x, point.y, false}};
}

// The buttons and panel answers as a player finds them on the screen.
constexpr Rect START_STOP = {5, 245, 105, 269};
constexpr Rect HELP = {5, 270, 105, 294};
constexpr Rect RULES_CLOSE_MARK = {180, 220, 230, 240};
constexpr Rect MINIMISE = {182, 295, 206, 319};
constexpr Rect CLOSE = {211, 295, 235, 319};

Point CellMiddle(int32_t col, int32_t row) {
    return Point{col * CELL_SIZE + CELL_SIZE / 2, row * CELL_SIZE + CELL_SIZE / 2};
}

// The next block on a shortest way, through empty cells, from the largest group to another
// group, when placing it completes no line.
bool JoiningCell(Point* point) {
    constexpr int32_t CELLS = BOARD_SIZE * BOARD_SIZE;
    // The largest group, found by flooding from each block.
    std::vector<int32_t> group(CELLS, -1);
    int32_t groups = 0;
    int32_t largest = -1;
    int32_t largestSize = 0;
    const int32_t steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int32_t start = 0; start < CELLS; ++start) {
        if (board[start] != CELL_BLOCK || group[start] >= 0) {
            continue;
        }
        int32_t size = 0;
        std::vector<int32_t> stack{start};
        group[start] = groups;
        while (!stack.empty()) {
            const int32_t cell = stack.back();
            stack.pop_back();
            ++size;
            for (const auto& step : steps) {
                const int32_t c = cell / BOARD_SIZE + step[0];
                const int32_t r = cell % BOARD_SIZE + step[1];
                const int32_t next = c * BOARD_SIZE + r;
                if (c >= 0 && r >= 0 && c < BOARD_SIZE && r < BOARD_SIZE &&
                    board[next] == CELL_BLOCK && group[next] < 0) {
                    group[next] = groups;
                    stack.push_back(next);
                }
            }
        }
        if (size > largestSize) {
            largestSize = size;
            largest = groups;
        }
        ++groups;
    }
    if (groups < 2) {
        return false;
    }
    // Breadth first through empty cells that take a block without completing a line.
    std::vector<int32_t> from(CELLS, -2);
    std::vector<int32_t> queue;
    for (int32_t cell = 0; cell < CELLS; ++cell) {
        if (group[cell] == largest) {
            from[cell] = -1;
            queue.push_back(cell);
        }
    }
    for (size_t head = 0; head < queue.size(); ++head) {
        const int32_t cell = queue[head];
        for (const auto& step : steps) {
            const int32_t c = cell / BOARD_SIZE + step[0];
            const int32_t r = cell % BOARD_SIZE + step[1];
            if (c < 0 || r < 0 || c >= BOARD_SIZE || r >= BOARD_SIZE) {
                continue;
            }
            const int32_t next = c * BOARD_SIZE + r;
            if (from[next] != -2) {
                continue;
            }
            if (board[next] == CELL_BLOCK && group[next] != largest && group[cell] != largest) {
                // Another group reached: walk back to the first empty cell of the way.
                int32_t first = cell;
                while (from[first] >= 0 && group[from[first]] != largest) {
                    first = from[first];
                }
                *point = CellMiddle(first / BOARD_SIZE, first % BOARD_SIZE);
                return true;
            }
            if (board[next] != CELL_EMPTY) {
                continue;
            }
            board[next] = CELL_BLOCK;
            const bool noLine = FindLine(c, r) <= LINE_LENGTH;
            board[next] = CELL_EMPTY;
            if (noLine) {
                from[next] = cell;
                queue.push_back(next);
            }
        }
    }
    return false;
}

// A block that completes a line if there is one; otherwise one that lengthens the longest run
// without winning the level, so that a line comes within reach.
bool LosingCell(Point* point) {
    int32_t best = -1;
    int32_t bestLength = -1;
    for (int32_t cell = 0; cell < BOARD_SIZE * BOARD_SIZE; ++cell) {
        if (board[cell] != CELL_EMPTY) {
            continue;
        }
        const int32_t col = cell / BOARD_SIZE;
        const int32_t row = cell % BOARD_SIZE;
        board[cell] = CELL_BLOCK;
        if (FindLine(col, row) > LINE_LENGTH) {
            board[cell] = CELL_EMPTY;
            *point = CellMiddle(col, row);
            return true;
        }
        int32_t longest = 0;
        for (const LineDirection& direction : LINE_DIRECTIONS) {
            int32_t length = 1;
            for (int32_t sign = -1; sign <= 1; sign += 2) {
                int32_t c = col + sign * direction.dcol;
                int32_t r = row + sign * direction.drow;
                while (CellIs(c, r, CELL_BLOCK) != 0) {
                    ++length;
                    c += sign * direction.dcol;
                    r += sign * direction.drow;
                }
            }
            longest = length > longest ? length : longest;
        }
        const bool wins = AllConnected() != 0;
        board[cell] = CELL_EMPTY;
        if (!wins && longest > bestLength) {
            best = cell;
            bestLength = longest;
        }
    }
    if (best < 0) {
        return false;
    }
    *point = CellMiddle(best / BOARD_SIZE, best % BOARD_SIZE);
    return true;
}

// The game: rules opened and closed, a level dealt, joined and won, the next one dealt, a line
// completed and the lost panel answered.
struct GameScene {
    int32_t taps;
    int32_t levelsWon;
    bool lost;
};
GameScene gameScene{};

bool PlanGame(Step* step) {
    // The start-up is the first step.
    const size_t done = current->steps.size();
    if (done == 1) {
        *step = Step{"rules-opened", TapAt(Middle(HELP))};
        return true;
    }
    if (done == 2) {
        *step = Step{"rules-closed", TapAt(Middle(RULES_CLOSE_MARK))};
        return true;
    }
    if (done == 3) {
        *step = Step{"level-dealt", TapAt(Middle(START_STOP))};
        return true;
    }
    if (uiState.panelOpen) {
        // The panel that is open answers through its only button.
        const Point answer = Middle(uiState.yesRect);
        if (gameScene.lost) {
            *step = Step{"lost-answered", TapAt(answer)};
            gameScene.lost = false;
            return true;
        }
        if (!gameState.running) {
            return false;
        }
        ++gameScene.levelsWon;
        *step = Step{"next-level-dealt", TapAt(answer)};
        return true;
    }
    if (!gameState.running || gameScene.taps >= MOST_TAPS) {
        return false;
    }
    Point point{};
    const bool join = gameScene.levelsWon == 0 && gameScene.taps < MOST_JOINING_TAPS;
    // Where no way joins the groups any more, the scene goes on to lose.
    if (!(join && JoiningCell(&point)) && !LosingCell(&point)) {
        return false;
    }
    ++gameScene.taps;
    // What the block does, for the step's name and for answering the panel it opens.
    const int32_t cell = (point.x / CELL_SIZE) * BOARD_SIZE + point.y / CELL_SIZE;
    board[cell] = CELL_BLOCK;
    const bool completesLine = FindLine(point.x / CELL_SIZE, point.y / CELL_SIZE) > LINE_LENGTH;
    const bool wins = !completesLine && AllConnected() != 0;
    board[cell] = CELL_EMPTY;
    gameScene.lost = completesLine;
    const char* what = completesLine ? "line-removed-" : wins ? "level-won-" : "block-placed-";
    *step = Step{what + std::to_string(gameScene.taps), TapAt(point)};
    return true;
}

// A press on Help whose release comes off the canvas: the button comes up and nothing opens.
bool PlanReleaseOutside(Step* step) {
    const Point help = Middle(HELP);
    switch (current->steps.size()) {
    case 1:
        *step = Step{"help-pressed", {PenEvent{EVENT_DOWN, help.x, help.y, false}}};
        return true;
    case 2:
        *step = Step{"released-outside", {PenEvent{EVENT_UP, 239, help.y, true}}};
        return true;
    default:
        return false;
    }
}

// Suspended by another program with a panel open and resumed; minimised and resumed; hidden
// while Start/Stop is pressed, which deals a level on the release, and resumed.
bool PlanSuspend(Step* step) {
    const Point start = Middle(START_STOP);
    switch (current->steps.size()) {
    case 1:
        *step = Step{"rules-opened", TapAt(Middle(HELP))};
        return true;
    case 2:
        *step = Step{"hidden", {PenEvent{EVENT_HIDE, 0, 0, false}}};
        return true;
    case 3:
        *step = Step{"resumed", {PenEvent{EVENT_RESUME, 0, 0, false}}};
        return true;
    case 4:
        *step = Step{"rules-closed", TapAt(Middle(RULES_CLOSE_MARK))};
        return true;
    case 5:
        *step = Step{"minimised", TapAt(Middle(MINIMISE))};
        return true;
    case 6:
        *step = Step{"resumed-again", {PenEvent{EVENT_RESUME, 0, 0, false}}};
        return true;
    case 7:
        *step = Step{"start-pressed", {PenEvent{EVENT_DOWN, start.x, start.y, false}}};
        return true;
    case 8:
        // Hidden while pressed: the press still gets its release, then the game steps aside.
        *step = Step{
            "hidden-while-pressed",
            {PenEvent{EVENT_UP, start.x, start.y, false, true}, PenEvent{EVENT_HIDE, 0, 0, false}}};
        return true;
    case 9:
        *step = Step{"resumed-dealt", {PenEvent{EVENT_RESUME, 0, 0, false}}};
        return true;
    default:
        return false;
    }
}

// The close button's question answered with Yes: the program ends.
bool PlanExit(Step* step) {
    switch (current->steps.size()) {
    case 1:
        *step = Step{"exit-asked", TapAt(Middle(CLOSE))};
        return true;
    case 2:
        *step = Step{"ended", TapAt(Middle(uiState.yesRect))};
        step->ends = true;
        return true;
    default:
        return false;
    }
}

void Give(const PenEvent& event) {
    switch (event.kind) {
    case EVENT_DOWN:
        CoreInput(INPUT_PEN_DOWN, event.x, event.y);
        break;
    case EVENT_UP:
        CoreInput(INPUT_PEN_UP, event.x, event.y);
        break;
    case EVENT_HIDE:
        CoreInput(INPUT_FOCUS_LOST, 0, 0);
        break;
    case EVENT_RESUME:
        CoreInput(INPUT_RESUME, 0, 0);
        break;
    }
}

// Called each time the program waits for input, after its paint. A step's events are given one
// at a time, each once the program is idle again, as a player's pen-down and pen-up come apart;
// after the last, the frame of the step is taken and the next step planned.
void OnIdle(void*) {
    SceneRun& run = *current;
    if (!run.started) {
        run.started = true;
        // The page seeds the generator at this same moment: once the start is done, before
        // the first input.
        SeedRandom(run.seed);
        run.steps.push_back(Step{"startup", {}});
    } else if (run.nextEvent < run.steps.back().events.size()) {
        Give(run.steps.back().events[run.nextEvent++]);
        return;
    }
    run.frames.emplace_back(HeadlessDisplayMemory(), HeadlessDisplayMemory() + DISPLAY_BYTES);
    Step& played = run.steps.back();
    played.level = gameState.level;
    played.score = gameState.shownScore;
    if (gameState.running && !uiState.panelOpen) {
        for (int32_t row = 0; row < BOARD_SIZE; ++row) {
            for (int32_t col = 0; col < BOARD_SIZE; ++col) {
                const uint8_t cell = board[col * BOARD_SIZE + row];
                played.board += cell == CELL_BLOCK ? 'b' : cell == CELL_OBSTACLE ? 'o' : 'e';
            }
        }
    }
    Step next;
    if (!run.planner(&next) || next.events.empty()) {
        return; // nothing given: the loop ends
    }
    run.steps.push_back(next);
    run.nextEvent = 1;
    Give(next.events[0]);
}

void AppendEvents(const Step& step, std::string* json) {
    for (size_t e = 0; e < step.events.size(); ++e) {
        const PenEvent& event = step.events[e];
        *json += std::string(e == 0 ? "" : ", ") + "{\"type\": \"" + EVENT_NAMES[event.kind] +
                 "\", \"x\": " + std::to_string(event.x) + ", \"y\": " + std::to_string(event.y) +
                 (event.outside ? ", \"outside\": true" : "") +
                 (event.implied ? ", \"implied\": true" : "") + "}";
    }
}

bool PlayScene(const std::string& folder, const std::string& name, Planner planner, uint32_t seed,
               std::string* json) {
    SceneRun run{planner, {}, {}, 0, false, seed};
    current = &run;
    gameScene = GameScene{};
    HeadlessReset();
    // Every scene is a fresh start of the program, as a page load is: its records all zero.
    gameState = {};
    uiState = {};
    appState = {};
    std::fill(std::begin(board), std::end(board), CELL_EMPTY);
    animateRemoval = 0;
    HeadlessSetIdleHandler(OnIdle, nullptr);
    CoreRunProgram("");
    HeadlessSetIdleHandler(nullptr, nullptr);
    current = nullptr;
    const size_t framed = run.steps.size() - (!run.steps.empty() && run.steps.back().ends ? 1 : 0);
    if (run.frames.size() != framed) {
        std::fprintf(stderr, "expected_frames: scene %s took %zu frames for %zu steps\n",
                     name.c_str(), run.frames.size(), run.steps.size());
        return false;
    }
    const std::filesystem::path sceneFolder = std::filesystem::path(folder) / name;
    std::filesystem::create_directories(sceneFolder);
    *json += "    \"" + name + "\": [\n";
    for (size_t i = 0; i < run.steps.size(); ++i) {
        const Step& step = run.steps[i];
        if (step.ends) {
            *json += "      {\"name\": \"" + step.name + "\", \"ends\": true, \"events\": [";
            AppendEvents(step, json);
            *json += "]}\n";
            break;
        }
        const std::string file = std::to_string(i) + "-" + step.name + ".565";
        std::ofstream out(sceneFolder / file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(run.frames[i].data()),
                  static_cast<std::streamsize>(run.frames[i].size()));
        if (!out) {
            std::fprintf(stderr, "expected_frames: cannot write %s\n", file.c_str());
            return false;
        }
        *json += "      {\"name\": \"" + step.name + "\", \"frame\": \"" + name + "/" + file +
                 "\", \"level\": " + std::to_string(step.level) +
                 ", \"score\": " + std::to_string(step.score) +
                 (step.board.empty() ? "" : ", \"board\": \"" + step.board + "\"") +
                 ", \"events\": [";
        AppendEvents(step, json);
        *json += std::string("]}") + (i + 1 < run.steps.size() ? ",\n" : "\n");
    }
    *json += "    ]";
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: expected_frames SEED FOLDER\n");
        return 2;
    }
    const uint32_t seed = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const std::string folder = argv[2];
    const Point minimise = Middle(MINIMISE);
    std::string json = "{\n  \"seed\": " + std::to_string(seed) +
                       ",\n  \"minimise\": {\"x\": " + std::to_string(minimise.x) +
                       ", \"y\": " + std::to_string(minimise.y) + "},\n  \"scenes\": {\n";
    const struct {
        const char* name;
        Planner planner;
    } scenes[] = {{"game", PlanGame},
                  {"release-outside", PlanReleaseOutside},
                  {"suspend", PlanSuspend},
                  {"exit", PlanExit}};
    bool ok = true;
    for (const auto& scene : scenes) {
        if (&scene != &scenes[0]) {
            json += ",\n";
        }
        ok = ok && PlayScene(folder, scene.name, scene.planner, seed, &json);
    }
    json += "\n  }\n}\n";
    if (!ok) {
        return 1;
    }
    std::ofstream out(std::filesystem::path(folder) / "script.json");
    out << json;
    if (!out) {
        std::fprintf(stderr, "expected_frames: cannot write script.json\n");
        return 1;
    }
    return 0;
}
