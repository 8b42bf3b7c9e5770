// access.cpp: the access layer's core: the latest description of the pen's targets and a focus
// that moves over them and taps for a player without a pointer.
//
// The focus is remembered by what it is on (a cell by its place, a button or an answer by which
// one), not by its index, so it survives every new description. A panel that opens takes the
// focus to its first answer and gives it back when it closes; a target that stops answering
// hands the focus to Start/Stop.
//
// Two things keep a key from doing what the player did not aim at. A tap or an Escape that came
// in before the open panel had finished opening does not answer it: the player pressed it at
// what was there before. And while something the game draws lies over the focused target (a
// panel sliding over it, or away from under it), the focus is not shown until the game
// describes the screen again.
#include <cstdlib>
#include <cstring>

#include "platform/access.h"
#include "platform/core/core.h"

namespace {

// A target's identity across descriptions: a cell by its place, anything else by which it is.
using TargetKey = uint32_t;
constexpr TargetKey NO_KEY = 0;

struct AccessState {
    DeviceTargets targets;
    bool shown;         // the focus is on show: a key or a button was pressed since the last pen
    TargetKey focus;    // what the focus is on, or NO_KEY before the first description
    TargetKey resume;   // the focus before the open panel took it, or NO_KEY
    TargetKey cameFrom; // the target left by the last move between the board and the buttons,
    TargetKey cameTo;   // the one it led to, while the focus is still there,
    DeviceAccessAction cameBy; // and its direction
    uint32_t queued;           // actions handed to the queue and not yet taken
    // How often the program had taken all its input and waited for more: every action carries
    // the count of its arrival, and the open panel the count of its opening. An action that
    // arrived no later than the panel opened was pressed while it was still sliding in (devices
    // hand input over only when the program asks for it, which it does not while it animates).
    uint32_t quiet;
    uint32_t panelOpened;
    bool covered; // the focused target was drawn over since the last description
};

AccessState access{};

TargetKey KeyOf(const DeviceTarget& target) {
    uint32_t what = target.kind == TARGET_CELL ? 0u : static_cast<uint32_t>(target.what);
    return 1u << 31 | static_cast<uint32_t>(target.kind) << 24 | what << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(target.row)) << 8 |
           static_cast<uint8_t>(target.column);
}

int32_t IndexOf(TargetKey key) {
    if (key == NO_KEY) {
        return -1;
    }
    for (int32_t i = 0; i < access.targets.count; ++i) {
        if (KeyOf(access.targets.targets[i]) == key) {
            return i;
        }
    }
    return -1;
}

bool Answers(int32_t index) {
    return index >= 0 && index < access.targets.count && access.targets.targets[index].answers;
}

int32_t FirstAnswering() {
    for (int32_t i = 0; i < access.targets.count; ++i) {
        if (access.targets.targets[i].answers) {
            return i;
        }
    }
    return -1;
}

int32_t FindWhat(DeviceTargetWhat what) {
    for (int32_t i = 0; i < access.targets.count; ++i) {
        const DeviceTarget& target = access.targets.targets[i];
        if (target.kind != TARGET_CELL && target.what == what && target.answers) {
            return i;
        }
    }
    return -1;
}

TargetKey KeyAt(int32_t index) {
    return index >= 0 ? KeyOf(access.targets.targets[index]) : NO_KEY;
}

// After a new description: the focus stays on what it was on while that still answers.
void SettleFocus() {
    if (Answers(IndexOf(access.focus))) {
        return;
    }
    if (access.targets.panel != DEVICE_PANEL_NONE) {
        // Only the first panel of a run of them remembers the focus that went before.
        const int32_t before = IndexOf(access.focus);
        if (access.resume == NO_KEY &&
            (before < 0 || access.targets.targets[before].kind != TARGET_ANSWER)) {
            access.resume = access.focus;
        }
        access.focus = KeyAt(FirstAnswering());
        return;
    }
    if (Answers(IndexOf(access.resume))) {
        access.focus = access.resume;
    } else {
        const int32_t startStop = FindWhat(TARGET_START_STOP);
        access.focus = KeyAt(startStop >= 0 ? startStop : FirstAnswering());
    }
    access.resume = NO_KEY;
}

bool SameTarget(const DeviceTarget& a, const DeviceTarget& b) {
    return a.rect.left == b.rect.left && a.rect.top == b.rect.top && a.rect.right == b.rect.right &&
           a.rect.bottom == b.rect.bottom && a.kind == b.kind && a.what == b.what &&
           a.row == b.row && a.column == b.column && a.answers == b.answers && a.name == b.name;
}

bool SameDescription(const DeviceTargets& a, const DeviceTargets& b) {
    if (a.phase != b.phase || a.panel != b.panel || a.panelText != b.panelText ||
        a.level != b.level || a.score != b.score || a.count != b.count) {
        return false;
    }
    for (int32_t i = 0; i < a.count; ++i) {
        if (!SameTarget(a.targets[i], b.targets[i])) {
            return false;
        }
    }
    return true;
}

int32_t Opposite(DeviceAccessAction action) {
    switch (action) {
    case ACCESS_UP:
        return ACCESS_DOWN;
    case ACCESS_DOWN:
        return ACCESS_UP;
    case ACCESS_LEFT:
        return ACCESS_RIGHT;
    case ACCESS_RIGHT:
        return ACCESS_LEFT;
    default:
        return -1;
    }
}

// How far `to` lies beyond `from` in the direction (negative: not beyond it), how much of their
// sides face each other across it, and how far their centres lie apart along that side.
struct Approach {
    int32_t gap;
    int32_t overlap;
    int32_t offset;
};

Approach Measure(const DeviceRect& from, const DeviceRect& to, DeviceAccessAction direction) {
    const bool vertical = direction == ACCESS_UP || direction == ACCESS_DOWN;
    Approach approach{};
    switch (direction) {
    case ACCESS_UP:
        approach.gap = from.top - to.bottom;
        break;
    case ACCESS_DOWN:
        approach.gap = to.top - from.bottom;
        break;
    case ACCESS_LEFT:
        approach.gap = from.left - to.right;
        break;
    default:
        approach.gap = to.left - from.right;
        break;
    }
    const int32_t lowA = vertical ? from.left : from.top;
    const int32_t highA = vertical ? from.right : from.bottom;
    const int32_t lowB = vertical ? to.left : to.top;
    const int32_t highB = vertical ? to.right : to.bottom;
    approach.overlap = (highA < highB ? highA : highB) - (lowA > lowB ? lowA : lowB);
    approach.offset = std::abs((lowA + highA) - (lowB + highB));
    return approach;
}

// The answering target nearest in the direction: one facing this side first, then the
// nearest, then the best centred; -1 at an edge.
int32_t Neighbour(int32_t from, DeviceAccessAction direction) {
    const DeviceTarget& origin = access.targets.targets[from];
    // Back over the way just come between the board and the buttons.
    if (access.cameTo == KeyAt(from) &&
        Opposite(direction) == static_cast<int32_t>(access.cameBy)) {
        const int32_t back = IndexOf(access.cameFrom);
        if (Answers(back) &&
            Measure(origin.rect, access.targets.targets[back].rect, direction).gap >= 0) {
            return back;
        }
    }
    int32_t best = -1;
    Approach bestApproach{};
    for (int32_t i = 0; i < access.targets.count; ++i) {
        if (i == from || !access.targets.targets[i].answers) {
            continue;
        }
        const Approach approach = Measure(origin.rect, access.targets.targets[i].rect, direction);
        if (approach.gap < 0) {
            continue;
        }
        const bool faces = approach.overlap > 0;
        const bool bestFaces = bestApproach.overlap > 0;
        const bool better =
            best < 0 || (faces && !bestFaces) ||
            (faces == bestFaces &&
             (approach.gap < bestApproach.gap ||
              (approach.gap == bestApproach.gap && approach.offset < bestApproach.offset)));
        if (better) {
            best = i;
            bestApproach = approach;
        }
    }
    return best;
}

int32_t Cycle(int32_t from, int32_t step) {
    const int32_t count = access.targets.count;
    for (int32_t n = 1; n <= count; ++n) {
        const int32_t i = ((from + step * n) % count + count) % count;
        if (access.targets.targets[i].answers) {
            return i;
        }
    }
    return from;
}

void Move(int32_t to, DeviceAccessAction direction) {
    const int32_t from = IndexOf(access.focus);
    if (to < 0 || to == from) {
        return;
    }
    const bool crossing = from >= 0 && (access.targets.targets[from].kind == TARGET_CELL) !=
                                           (access.targets.targets[to].kind == TARGET_CELL);
    access.cameFrom = crossing ? access.focus : NO_KEY;
    access.cameTo = crossing ? KeyAt(to) : NO_KEY;
    access.cameBy = direction;
    access.focus = KeyAt(to);
}

bool TapAt(int32_t index, int32_t* x, int32_t* y) {
    if (!Answers(index)) {
        return false;
    }
    const DeviceRect& rect = access.targets.targets[index].rect;
    *x = (rect.left + rect.right) / 2;
    *y = (rect.top + rect.bottom) / 2;
    return true;
}

} // namespace

void PublishTargets(const DeviceTargets* targets) {
    if (targets == nullptr) {
        return;
    }
    access.covered = false;
    if (targets->panel != DEVICE_PANEL_NONE && targets->panel != access.targets.panel) {
        access.panelOpened = access.quiet;
    }
    if (!SameDescription(*targets, access.targets)) {
        const uint32_t serial = access.targets.serial + 1;
        access.targets = *targets;
        access.targets.serial = serial;
    }
    SettleFocus();
}

bool TargetsPublished() {
    return access.targets.serial != 0;
}

const DeviceTargets* CoreTargets() {
    return &access.targets;
}

int32_t CoreFocus() {
    if (!access.shown || access.covered) {
        return -1;
    }
    const int32_t index = IndexOf(access.focus);
    return Answers(index) ? index : -1;
}

void CoreAccess(DeviceAccessAction action) {
    access.queued++;
    CoreQueueAccess(static_cast<uint32_t>(action), static_cast<intptr_t>(access.quiet));
}

void CoreFocusTarget(int32_t index) {
    if (index < 0 || index >= access.targets.count) {
        return;
    }
    access.queued++;
    CoreQueueAccess(ACCESS_FOCUS_KEY, static_cast<intptr_t>(KeyAt(index)));
}

bool CoreAccessWanted() {
    return access.shown || access.queued > 0;
}

bool CoreTakeAccess(uint32_t action, intptr_t data, int32_t* x, int32_t* y) {
    if (action == ACCESS_HIDE) {
        access.shown = false;
        return false;
    }
    if (access.queued > 0) {
        access.queued--;
    }
    if (action == ACCESS_FOCUS_KEY) {
        const int32_t index = IndexOf(static_cast<TargetKey>(data));
        if (Answers(index)) {
            access.focus = KeyAt(index);
            access.cameTo = NO_KEY;
            access.shown = true;
        }
        return false;
    }
    const auto wanted = static_cast<DeviceAccessAction>(action);
    // Compared as a difference, so that the counts may wrap around.
    const bool beforePanel =
        access.targets.panel != DEVICE_PANEL_NONE &&
        static_cast<int32_t>(static_cast<uint32_t>(data) - access.panelOpened) <= 0;
    if (wanted == ACCESS_ESCAPE) {
        access.shown = true;
        if (access.targets.panel == DEVICE_PANEL_NONE || beforePanel) {
            return false;
        }
        // The safe answer where there is one; a one-answer panel's only one otherwise.
        int32_t answer = FindWhat(TARGET_CLOSE_MARK);
        answer = answer >= 0 ? answer : FindWhat(TARGET_NO);
        return TapAt(answer >= 0 ? answer : FindWhat(TARGET_OK), x, y);
    }
    // The first key only shows where the focus is.
    if (!access.shown) {
        access.shown = true;
        return false;
    }
    const int32_t focused = IndexOf(access.focus);
    if (!Answers(focused)) {
        return false;
    }
    switch (wanted) {
    case ACCESS_UP:
    case ACCESS_DOWN:
    case ACCESS_LEFT:
    case ACCESS_RIGHT:
        Move(Neighbour(focused, wanted), wanted);
        return false;
    case ACCESS_NEXT:
        Move(Cycle(focused, 1), wanted);
        access.cameTo = NO_KEY;
        return false;
    case ACCESS_PREVIOUS:
        Move(Cycle(focused, -1), wanted);
        access.cameTo = NO_KEY;
        return false;
    case ACCESS_TAP:
        return !beforePanel && TapAt(focused, x, y);
    default:
        return false;
    }
}

void CoreNoteQuiet() {
    access.quiet++;
}

void CoreAccessHandled() {
    access.covered = false;
}

void CoreNoteFrame(const uint8_t* before, const uint8_t* after, DeviceRect changed) {
    if (!access.shown || access.covered) {
        return;
    }
    const int32_t index = IndexOf(access.focus);
    if (!Answers(index)) {
        return;
    }
    const DeviceRect& rect = access.targets.targets[index].rect;
    const bool within = changed.left >= rect.left && changed.right <= rect.right &&
                        changed.top >= rect.top && changed.bottom <= rect.bottom;
    const bool apart = changed.right <= rect.left || rect.right <= changed.left ||
                       changed.bottom <= rect.top || rect.bottom <= changed.top;
    if (within || apart) {
        return; // the target redrawn on its own (a block appearing), or untouched
    }
    // A larger drawing reaches over the target; it is covered once its own pixels change.
    const int32_t left = rect.left < 0 ? 0 : rect.left;
    const int32_t right = rect.right > DEVICE_WIDTH ? DEVICE_WIDTH : rect.right;
    const int32_t top = rect.top < 0 ? 0 : rect.top;
    const int32_t bottom = rect.bottom > DEVICE_HEIGHT ? DEVICE_HEIGHT : rect.bottom;
    for (int32_t row = top; row < bottom && left < right; ++row) {
        const size_t at = (static_cast<size_t>(row) * DEVICE_WIDTH + left) * 2;
        if (std::memcmp(before + at, after + at, static_cast<size_t>(right - left) * 2) != 0) {
            access.covered = true;
            return;
        }
    }
}

void CoreResetAccess() {
    access = AccessState{};
}
