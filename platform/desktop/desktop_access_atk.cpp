// desktop_access_atk.cpp: the game as an ATK tree for screen readers on the Linux desktop, with
// no toolkit: a frame holding the board as a 12 x 12 table, the buttons, an open panel as a
// dialog, the counters as a status bar and a notification that carries each announcement.
//
// The tree follows the access layer's description and focus (device.h); every word in it comes
// from platform/words. A reader's click taps through the core's focus, as a key does. GObject is
// ATK's own object model: the objects here are its instances, each a plain record (AccessNode)
// whose part says what it stands for. The bridge talks to the readers over D-Bus from GLib's
// main context, which the device serves from its own wait (DesktopAccessPrepare/Dispatch), so
// an idle game still never wakes.
#include <atk-bridge.h>
#include <atk/atk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/desktop.h"
#include "platform/desktop/desktop_access.h"
#include "platform/device.h"
#include "platform/words/access_words.h"

namespace {

enum AccessPart : int32_t {
    PART_APPLICATION,
    PART_FRAME,
    PART_BOARD,
    PART_CELL,
    PART_BUTTON, // a button of the control panel, or an answer of the open panel
    PART_PANEL,
    PART_PANEL_TEXT,
    PART_STATUS,
    PART_NEWS,
};

// One object of the tree. Made by GObject (zeroed, no constructor runs), kept for the whole run.
struct AccessNode {
    AtkObject object;
    int32_t part;
    int32_t target; // its index in the description taken last, -1 while it holds none
    int32_t row;    // a cell's place
    int32_t column;
    gboolean answers; // the game takes a tap on it now
    gboolean focused;
    gboolean shown; // in the tree now
};

constexpr int32_t CELLS = DEVICE_BOARD_CELLS * DEVICE_BOARD_CELLS;
constexpr int32_t BUTTON_KINDS = TARGET_EXIT - TARGET_START_STOP + 1;
constexpr int32_t ANSWER_KINDS = TARGET_CLOSE_MARK - TARGET_YES + 1;
// GLib's descriptors: the bridge's bus connections and a wake-up pipe; a few are plenty.
constexpr int32_t MOST_HANDLES = 32;

struct AccessTree {
    bool started = false;
    AccessNode* application = nullptr;
    AccessNode* frame = nullptr;
    AccessNode* board = nullptr;
    AccessNode* panel = nullptr;
    AccessNode* panelText = nullptr;
    AccessNode* status = nullptr;
    AccessNode* news = nullptr;
    AccessNode* cells[CELLS] = {};
    AccessNode* buttons[BUTTON_KINDS] = {};
    AccessNode* answers[ANSWER_KINDS] = {};
    std::vector<AccessNode*> applicationChildren;
    std::vector<AccessNode*> frameChildren;
    std::vector<AccessNode*> boardChildren;
    std::vector<AccessNode*> panelChildren;
    DeviceTargets seen{}; // the description the tree shows
    bool seenAny = false;
    int32_t seenFocus = -1;
    AccessNode* focusedNode = nullptr;
    bool windowActive = false;
    bool handed = false; // a reader's action went to the core during this dispatch
    std::vector<GPollFD> handles;
    gint priority = 0;
    gint queried = 0; // descriptors GLib gave for the wait under way
    bool prepared = false;
};

AccessTree tree;

AccessNode* NodeOf(gpointer object) {
    return reinterpret_cast<AccessNode*>(object);
}

AtkObject* ObjectOf(AccessNode* node) {
    return &node->object;
}

const std::vector<AccessNode*>* ChildrenOf(const AccessNode* node) {
    switch (node->part) {
    case PART_APPLICATION:
        return &tree.applicationChildren;
    case PART_FRAME:
        return &tree.frameChildren;
    case PART_BOARD:
        return &tree.boardChildren;
    case PART_PANEL:
        return &tree.panelChildren;
    default:
        return nullptr;
    }
}

// The object standing for a target of the description, or null.
AccessNode* NodeFor(const DeviceTarget& target) {
    switch (target.kind) {
    case TARGET_CELL:
        if (target.row < 0 || target.row >= DEVICE_BOARD_CELLS || target.column < 0 ||
            target.column >= DEVICE_BOARD_CELLS) {
            return nullptr;
        }
        return tree.cells[target.row * DEVICE_BOARD_CELLS + target.column];
    case TARGET_BUTTON:
        if (target.what < TARGET_START_STOP || target.what > TARGET_EXIT) {
            return nullptr;
        }
        return tree.buttons[target.what - TARGET_START_STOP];
    case TARGET_ANSWER:
        if (target.what < TARGET_YES || target.what > TARGET_CLOSE_MARK) {
            return nullptr;
        }
        return tree.answers[target.what - TARGET_YES];
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// What every object answers.

gint CountChildren(AtkObject* object) {
    const std::vector<AccessNode*>* children = ChildrenOf(NodeOf(object));
    return children != nullptr ? static_cast<gint>(children->size()) : 0;
}

AtkObject* RefChild(AtkObject* object, gint index) {
    const std::vector<AccessNode*>* children = ChildrenOf(NodeOf(object));
    if (children == nullptr || index < 0 || index >= static_cast<gint>(children->size())) {
        return nullptr;
    }
    return ATK_OBJECT(g_object_ref(ObjectOf((*children)[static_cast<size_t>(index)])));
}

gint IndexInParent(AtkObject* object) {
    AtkObject* parent = object->accessible_parent;
    if (parent == nullptr) {
        return -1;
    }
    const std::vector<AccessNode*>* siblings = ChildrenOf(NodeOf(parent));
    if (siblings == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < siblings->size(); ++i) {
        if (ObjectOf((*siblings)[i]) == object) {
            return static_cast<gint>(i);
        }
    }
    return -1;
}

AtkStateSet* RefStates(AtkObject* object) {
    AccessNode* node = NodeOf(object);
    AtkStateSet* states = atk_state_set_new();
    if (node->shown) {
        atk_state_set_add_state(states, ATK_STATE_VISIBLE);
        atk_state_set_add_state(states, ATK_STATE_SHOWING);
    }
    switch (node->part) {
    case PART_CELL:
    case PART_BUTTON:
        atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
        if (node->answers) {
            atk_state_set_add_state(states, ATK_STATE_ENABLED);
            atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
        }
        if (node->focused) {
            atk_state_set_add_state(states, ATK_STATE_FOCUSED);
        }
        break;
    case PART_FRAME:
        if (tree.windowActive) {
            atk_state_set_add_state(states, ATK_STATE_ACTIVE);
        }
        atk_state_set_add_state(states, ATK_STATE_ENABLED);
        atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
        atk_state_set_add_state(states, ATK_STATE_RESIZABLE);
        break;
    case PART_PANEL:
        atk_state_set_add_state(states, ATK_STATE_MODAL);
        atk_state_set_add_state(states, ATK_STATE_ENABLED);
        atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
        break;
    case PART_BOARD:
        atk_state_set_add_state(states, ATK_STATE_ENABLED);
        atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
        break;
    default:
        atk_state_set_add_state(states, ATK_STATE_ENABLED);
        break;
    }
    return states;
}

void NodeClassInit(gpointer klass, gpointer) {
    AtkObjectClass* objectClass = ATK_OBJECT_CLASS(klass);
    objectClass->get_n_children = CountChildren;
    objectClass->ref_child = RefChild;
    objectClass->get_index_in_parent = IndexInParent;
    objectClass->ref_state_set = RefStates;
}

// ---------------------------------------------------------------------------------------------
// Where an object lies, for a reader's mouse review and its highlight.

DeviceRect NodeRect(const AccessNode* node) {
    switch (node->part) {
    case PART_CELL:
    case PART_BUTTON:
        if (node->target >= 0 && node->target < tree.seen.count) {
            return tree.seen.targets[node->target].rect;
        }
        return DeviceRect{0, 0, 0, 0};
    case PART_BOARD:
        return DeviceRect{0, 0, DEVICE_BOARD_CELLS * 20, DEVICE_BOARD_CELLS * 20};
    default:
        return DeviceRect{0, 0, DEVICE_WIDTH, DEVICE_HEIGHT};
    }
}

void GetExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                AtkCoordType coordinates) {
    *x = *y = *width = *height = 0;
    PictureRect place = DesktopPicturePlace();
    int32_t drawableWidth = 0;
    int32_t drawableHeight = 0;
    if (desktopWindow == nullptr || place.width <= 0 ||
        !DesktopDrawableSize(&drawableWidth, &drawableHeight) || drawableWidth <= 0 ||
        drawableHeight <= 0) {
        return;
    }
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(desktopWindow, &windowWidth, &windowHeight);
    DeviceRect rect = NodeRect(NodeOf(component));
    // Device pixels to the window's drawable pixels, then to window points.
    auto across = [&](int32_t deviceX) {
        int64_t drawable = place.x + int64_t{deviceX} * place.width / DEVICE_WIDTH;
        return static_cast<gint>(drawable * windowWidth / drawableWidth);
    };
    auto down = [&](int32_t deviceY) {
        int64_t drawable = place.y + int64_t{deviceY} * place.height / DEVICE_HEIGHT;
        return static_cast<gint>(drawable * windowHeight / drawableHeight);
    };
    int originX = 0;
    int originY = 0;
    if (coordinates == ATK_XY_SCREEN) {
        SDL_GetWindowPosition(desktopWindow, &originX, &originY);
    }
    *x = originX + across(rect.left);
    *y = originY + down(rect.top);
    *width = across(rect.right) - across(rect.left);
    *height = down(rect.bottom) - down(rect.top);
}

gboolean GrabFocus(AtkComponent* component) {
    AccessNode* node = NodeOf(component);
    if ((node->part != PART_CELL && node->part != PART_BUTTON) || node->target < 0) {
        return FALSE;
    }
    CoreFocusTarget(node->target);
    tree.handed = true;
    return TRUE;
}

void ComponentInit(gpointer iface, gpointer) {
    auto* component = static_cast<AtkComponentIface*>(iface);
    component->get_extents = GetExtents;
    component->grab_focus = GrabFocus;
}

// ---------------------------------------------------------------------------------------------
// The one action of a cell, a button or an answer: the tap the keys give.

gint CountActions(AtkAction*) {
    return 1;
}

gboolean DoAction(AtkAction* action, gint index) {
    AccessNode* node = NodeOf(action);
    if (index != 0 || node->target < 0) {
        return FALSE;
    }
    CoreFocusTarget(node->target);
    CoreAccess(ACCESS_TAP);
    tree.handed = true;
    return TRUE;
}

const gchar* ActionName(AtkAction*, gint index) {
    return index == 0 ? "click" : nullptr;
}

const gchar* ActionDescription(AtkAction*, gint index) {
    return index == 0 ? "Taps it" : nullptr;
}

const gchar* ActionKeys(AtkAction*, gint index) {
    return index == 0 ? "Return" : nullptr;
}

void ActionInit(gpointer iface, gpointer) {
    auto* action = static_cast<AtkActionIface*>(iface);
    action->get_n_actions = CountActions;
    action->do_action = DoAction;
    action->get_name = ActionName;
    action->get_localized_name = ActionName;
    action->get_description = ActionDescription;
    action->get_keybinding = ActionKeys;
}

// ---------------------------------------------------------------------------------------------
// The board as a table: rows and columns only while the description holds its cells.

bool Holds(const std::vector<AccessNode*>& list, const AccessNode* node);

bool BoardFilled() {
    return Holds(tree.frameChildren, tree.board);
}

AtkObject* RefAt(AtkTable*, gint row, gint column) {
    if (!BoardFilled() || row < 0 || row >= DEVICE_BOARD_CELLS || column < 0 ||
        column >= DEVICE_BOARD_CELLS) {
        return nullptr;
    }
    return ATK_OBJECT(g_object_ref(ObjectOf(tree.cells[row * DEVICE_BOARD_CELLS + column])));
}

gint IndexAt(AtkTable*, gint row, gint column) {
    if (!BoardFilled() || row < 0 || row >= DEVICE_BOARD_CELLS || column < 0 ||
        column >= DEVICE_BOARD_CELLS) {
        return -1;
    }
    return row * DEVICE_BOARD_CELLS + column;
}

gint RowAtIndex(AtkTable*, gint index) {
    return BoardFilled() && index >= 0 && index < CELLS ? index / DEVICE_BOARD_CELLS : -1;
}

gint ColumnAtIndex(AtkTable*, gint index) {
    return BoardFilled() && index >= 0 && index < CELLS ? index % DEVICE_BOARD_CELLS : -1;
}

gint CountLines(AtkTable*) {
    return BoardFilled() ? DEVICE_BOARD_CELLS : 0;
}

gint OneSpan(AtkTable*, gint, gint) {
    return 1;
}

void TableInit(gpointer iface, gpointer) {
    auto* table = static_cast<AtkTableIface*>(iface);
    table->ref_at = RefAt;
    table->get_index_at = IndexAt;
    table->get_row_at_index = RowAtIndex;
    table->get_column_at_index = ColumnAtIndex;
    table->get_n_rows = CountLines;
    table->get_n_columns = CountLines;
    table->get_row_extent_at = OneSpan;
    table->get_column_extent_at = OneSpan;
}

gint CellSpan(AtkTableCell*) {
    return 1;
}

gboolean CellPosition(AtkTableCell* cell, gint* row, gint* column) {
    AccessNode* node = NodeOf(cell);
    *row = node->row;
    *column = node->column;
    return TRUE;
}

gboolean CellPlace(AtkTableCell* cell, gint* row, gint* column, gint* rowSpan, gint* columnSpan) {
    *rowSpan = 1;
    *columnSpan = 1;
    return CellPosition(cell, row, column);
}

// The board has no headers; an empty array, not null, is what the bridge expects.
GPtrArray* NoHeaders(AtkTableCell*) {
    return g_ptr_array_new_with_free_func(g_object_unref);
}

AtkObject* CellTable(AtkTableCell*) {
    return ATK_OBJECT(g_object_ref(ObjectOf(tree.board)));
}

void TableCellInit(gpointer iface, gpointer) {
    auto* cell = static_cast<AtkTableCellIface*>(iface);
    cell->get_column_span = CellSpan;
    cell->get_row_span = CellSpan;
    cell->get_position = CellPosition;
    cell->get_row_column_span = CellPlace;
    cell->get_row_header_cells = NoHeaders;
    cell->get_column_header_cells = NoHeaders;
    cell->get_table = CellTable;
}

// AtkWindow has only signals (activate, deactivate).
void WindowInit(gpointer, gpointer) {}

// ---------------------------------------------------------------------------------------------
// The types and the tree.

GType RegisterType(GType parent, const char* name, GClassInitFunc classInit,
                   std::initializer_list<std::pair<GType, GInterfaceInitFunc>> interfaces) {
    GTypeInfo info{};
    info.class_size = sizeof(AtkObjectClass);
    info.class_init = classInit;
    info.instance_size = sizeof(AccessNode);
    GType type = g_type_register_static(parent, name, &info, static_cast<GTypeFlags>(0));
    for (const auto& [interface, init] : interfaces) {
        GInterfaceInfo interfaceInfo{init, nullptr, nullptr};
        g_type_add_interface_static(type, interface, &interfaceInfo);
    }
    return type;
}

struct AccessTypes {
    GType node;
    GType frame;
    GType board;
    GType cell;
    GType button;
};

AccessTypes RegisterTypes() {
    AccessTypes types{};
    types.node = RegisterType(ATK_TYPE_OBJECT, "TovrinAccessNode", NodeClassInit, {});
    types.frame =
        RegisterType(types.node, "TovrinAccessFrame", nullptr,
                     {{ATK_TYPE_WINDOW, WindowInit}, {ATK_TYPE_COMPONENT, ComponentInit}});
    types.board = RegisterType(types.node, "TovrinAccessBoard", nullptr,
                               {{ATK_TYPE_TABLE, TableInit}, {ATK_TYPE_COMPONENT, ComponentInit}});
    types.cell = RegisterType(types.node, "TovrinAccessCell", nullptr,
                              {{ATK_TYPE_TABLE_CELL, TableCellInit},
                               {ATK_TYPE_COMPONENT, ComponentInit},
                               {ATK_TYPE_ACTION, ActionInit}});
    types.button =
        RegisterType(types.node, "TovrinAccessButton", nullptr,
                     {{ATK_TYPE_COMPONENT, ComponentInit}, {ATK_TYPE_ACTION, ActionInit}});
    return types;
}

AccessNode* MakeNode(GType type, AccessPart part, AtkRole role, AccessNode* parent,
                     const char* name) {
    AccessNode* node = NodeOf(g_object_new(type, nullptr));
    node->part = part;
    node->target = -1;
    node->row = -1;
    node->column = -1;
    atk_object_set_role(ObjectOf(node), role);
    if (parent != nullptr) {
        atk_object_set_parent(ObjectOf(node), ObjectOf(parent));
    }
    atk_object_set_name(ObjectOf(node), name);
    return node;
}

void BuildTree() {
    AccessTypes types = RegisterTypes();
    tree.application =
        MakeNode(types.node, PART_APPLICATION, ATK_ROLE_APPLICATION, nullptr, "Tovrin");
    tree.frame = MakeNode(types.frame, PART_FRAME, ATK_ROLE_FRAME, tree.application, "Tovrin");
    tree.board = MakeNode(types.board, PART_BOARD, ATK_ROLE_TABLE, tree.frame, "Board");
    for (int32_t i = 0; i < CELLS; ++i) {
        // Named and answering as an empty cell of a game: a deal then renames only the cells
        // that hold something, and sends a reader a few signals rather than hundreds.
        DeviceTarget empty{};
        empty.kind = TARGET_CELL;
        empty.what = TARGET_EMPTY;
        empty.row = static_cast<int8_t>(i / DEVICE_BOARD_CELLS);
        empty.column = static_cast<int8_t>(i % DEVICE_BOARD_CELLS);
        AccessNode* cell = MakeNode(types.cell, PART_CELL, ATK_ROLE_TABLE_CELL, tree.board,
                                    TargetWords(empty).c_str());
        cell->row = empty.row;
        cell->column = empty.column;
        cell->answers = TRUE;
        cell->shown = TRUE;
        tree.cells[i] = cell;
    }
    for (AccessNode*& button : tree.buttons) {
        button = MakeNode(types.button, PART_BUTTON, ATK_ROLE_PUSH_BUTTON, tree.frame, "");
    }
    tree.panel = MakeNode(types.node, PART_PANEL, ATK_ROLE_DIALOG, tree.frame, "");
    tree.panelText = MakeNode(types.node, PART_PANEL_TEXT, ATK_ROLE_LABEL, tree.panel, "");
    for (AccessNode*& answer : tree.answers) {
        answer = MakeNode(types.button, PART_BUTTON, ATK_ROLE_PUSH_BUTTON, tree.panel, "");
    }
    // The panel's text is said once, by the announcement, and is reachable as the dialog's
    // details: a reader speaks a dialog's description with it, and a label of the dialog that
    // nothing relates to, each a second time.
    atk_object_add_relationship(ObjectOf(tree.panel), ATK_RELATION_DETAILS,
                                ObjectOf(tree.panelText));
    atk_object_add_relationship(ObjectOf(tree.panelText), ATK_RELATION_DETAILS_FOR,
                                ObjectOf(tree.panel));
    tree.status = MakeNode(types.node, PART_STATUS, ATK_ROLE_STATUSBAR, tree.frame, "No game.");
    tree.news = MakeNode(types.node, PART_NEWS, ATK_ROLE_NOTIFICATION, tree.frame, "");
    tree.application->shown = TRUE;
    tree.frame->shown = TRUE;
    tree.status->shown = TRUE;
    tree.panelText->shown = TRUE;
    // Every object is in the tree when the bridge starts, so that it knows them all from then
    // on: one it meets first in an event it keeps alive on a timer of its own, which would wake
    // the idle game 15 s later. The first description then takes away what it does not hold.
    tree.applicationChildren = {tree.frame};
    tree.frameChildren = {tree.board};
    tree.frameChildren.insert(tree.frameChildren.end(), tree.buttons, tree.buttons + BUTTON_KINDS);
    tree.frameChildren.insert(tree.frameChildren.end(), {tree.panel, tree.status, tree.news});
    tree.boardChildren.assign(tree.cells, tree.cells + CELLS);
    tree.panelChildren = {tree.panelText};
    tree.panelChildren.insert(tree.panelChildren.end(), tree.answers, tree.answers + ANSWER_KINDS);
}

AtkObject* Root() {
    return ObjectOf(tree.application);
}

const gchar* ToolkitName() {
    return "Tovrin";
}

const gchar* ToolkitVersion() {
    return TOVRIN_VERSION;
}

// ---------------------------------------------------------------------------------------------
// Keeping the tree in step.

void SetName(AccessNode* node, const std::string& name) {
    const gchar* now = atk_object_get_name(ObjectOf(node));
    if (now == nullptr || name != now) {
        atk_object_set_name(ObjectOf(node), name.c_str());
    }
}

void SetShown(AccessNode* node, bool shown) {
    if (static_cast<bool>(node->shown) == shown) {
        return;
    }
    node->shown = shown;
    atk_object_notify_state_change(ObjectOf(node), ATK_STATE_SHOWING, shown);
}

bool Holds(const std::vector<AccessNode*>& list, const AccessNode* node) {
    for (const AccessNode* held : list) {
        if (held == node) {
            return true;
        }
    }
    return false;
}

// Gives `parent` the children `wanted`, telling the readers of each one that goes or comes.
void SetChildren(AccessNode* parent, std::vector<AccessNode*>* children,
                 const std::vector<AccessNode*>& wanted) {
    for (size_t i = children->size(); i-- > 0;) {
        AccessNode* child = (*children)[i];
        if (!Holds(wanted, child)) {
            children->erase(children->begin() + static_cast<std::ptrdiff_t>(i));
            SetShown(child, false);
            g_signal_emit_by_name(ObjectOf(parent), "children-changed::remove",
                                  static_cast<guint>(i), ObjectOf(child));
        }
    }
    std::vector<AccessNode*> kept = *children;
    *children = wanted;
    for (size_t i = 0; i < wanted.size(); ++i) {
        AccessNode* child = wanted[i];
        if (!Holds(kept, child)) {
            child->shown = child != tree.news;
            g_signal_emit_by_name(ObjectOf(parent), "children-changed::add", static_cast<guint>(i),
                                  ObjectOf(child));
        } else if (child != tree.news) {
            // Kept from the start, when the bridge met every object unshown.
            SetShown(child, true);
        }
    }
}

void SetAnswers(AccessNode* node, bool answers) {
    if (static_cast<bool>(node->answers) == answers) {
        return;
    }
    node->answers = answers;
    atk_object_notify_state_change(ObjectOf(node), ATK_STATE_ENABLED, answers);
    atk_object_notify_state_change(ObjectOf(node), ATK_STATE_SENSITIVE, answers);
}

// The notification's showing state turning on is what a reader speaks.
void Announce(const std::string& words) {
    SetShown(tree.news, false);
    SetName(tree.news, words);
    SetShown(tree.news, true);
}

char CellLetter(DeviceTargetWhat what) {
    switch (what) {
    case TARGET_BLOCK:
        return 'B';
    case TARGET_OBSTACLE:
        return 'O';
    case TARGET_REMOVED:
        return 'R';
    default:
        return '.';
    }
}

// The trace's account of the board the tree shows, for tests that compare a reader's view.
void TraceDescription(const DeviceTargets& targets) {
    if (!DesktopTracing()) {
        return;
    }
    char cells[CELLS + 1];
    std::memset(cells, '-', CELLS);
    cells[CELLS] = '\0';
    for (int32_t i = 0; i < targets.count && i < DEVICE_MAX_TARGETS; ++i) {
        const DeviceTarget& target = targets.targets[i];
        if (target.kind == TARGET_CELL && NodeFor(target) != nullptr) {
            cells[target.row * DEVICE_BOARD_CELLS + target.column] = CellLetter(target.what);
        }
    }
    DesktopTrace("access %u panel %d level %d score %d cells %s", targets.serial,
                 static_cast<int>(targets.panel), targets.level, targets.score, cells);
}

void TakeDescription(const DeviceTargets& now) {
    for (AccessNode* cell : tree.cells) {
        cell->target = -1;
    }
    for (AccessNode* button : tree.buttons) {
        button->target = -1;
    }
    for (AccessNode* answer : tree.answers) {
        answer->target = -1;
    }
    bool anyCell = false;
    std::vector<AccessNode*> frame;
    std::vector<AccessNode*> panel{tree.panelText};
    std::vector<AccessNode*> buttons;
    const int32_t count = now.count < DEVICE_MAX_TARGETS ? now.count : DEVICE_MAX_TARGETS;
    for (int32_t i = 0; i < count; ++i) {
        const DeviceTarget& target = now.targets[i];
        AccessNode* node = NodeFor(target);
        if (node == nullptr || node->target >= 0) {
            continue;
        }
        node->target = i;
        SetName(node, TargetWords(target));
        SetAnswers(node, target.answers);
        if (target.kind == TARGET_CELL) {
            anyCell = true;
        } else if (target.kind == TARGET_BUTTON) {
            buttons.push_back(node);
        } else {
            panel.push_back(node);
        }
    }
    if (anyCell) {
        frame.push_back(tree.board);
    }
    frame.insert(frame.end(), buttons.begin(), buttons.end());
    bool panelOpen = now.panel != DEVICE_PANEL_NONE;
    // One panel that follows another is a new dialog, not a renamed one.
    if (panelOpen && tree.seenAny && tree.seen.panel != DEVICE_PANEL_NONE &&
        tree.seen.panel != now.panel) {
        std::vector<AccessNode*> without = tree.frameChildren;
        for (size_t i = 0; i < without.size(); ++i) {
            if (without[i] == tree.panel) {
                without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        SetChildren(tree.frame, &tree.frameChildren, without);
    }
    if (panelOpen) {
        SetName(tree.panel, PanelNameWords(now.panel));
        SetName(tree.panelText, PanelWords(now.panelText));
        frame.push_back(tree.panel);
    }
    frame.push_back(tree.status);
    frame.push_back(tree.news);
    // The cells stay the table's children: the table alone comes and goes with the board, one
    // signal rather than one per cell (a reader that gets a flood of signals drops the
    // announcement that follows them, as Orca does past 50 waiting).
    SetChildren(tree.panel, &tree.panelChildren, panel);
    SetChildren(tree.frame, &tree.frameChildren, frame);
    SetName(tree.status, StatusWords(now));
    TraceDescription(now);
}

void MoveFocus(int32_t focus) {
    tree.seenFocus = focus;
    AccessNode* node = nullptr;
    if (focus >= 0 && focus < tree.seen.count) {
        node = NodeFor(tree.seen.targets[focus]);
    }
    if (node == tree.focusedNode) {
        return;
    }
    if (AccessNode* old = tree.focusedNode) {
        old->focused = FALSE;
        atk_object_notify_state_change(ObjectOf(old), ATK_STATE_FOCUSED, FALSE);
    }
    tree.focusedNode = node;
    if (node == nullptr) {
        return;
    }
    node->focused = TRUE;
    if (node->part == PART_CELL) {
        g_signal_emit_by_name(ObjectOf(tree.board), "active-descendant-changed", ObjectOf(node));
    }
    atk_object_notify_state_change(ObjectOf(node), ATK_STATE_FOCUSED, TRUE);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    atk_focus_tracker_notify(ObjectOf(node));
    G_GNUC_END_IGNORE_DEPRECATIONS
    DesktopTrace("access focus %d", focus);
}

bool WindowActive() {
    return desktopWindow != nullptr &&
           (SDL_GetWindowFlags(desktopWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

} // namespace

void DesktopAccessStart() {
    if (tree.started || desktopWindow == nullptr) {
        return;
    }
    const char* off = std::getenv("NO_AT_BRIDGE");
    if (off != nullptr && std::strcmp(off, "1") == 0) {
        return;
    }
    // No bus in the session (the device said so itself, DesktopAvoidBusAutolaunch): no reader
    // can be listening, and trying would only print the bridge's complaint.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus != nullptr && std::strcmp(bus, "disabled:") == 0) {
        return;
    }
    BuildTree();
    AtkUtilClass* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = Root;
    util->get_toolkit_name = ToolkitName;
    util->get_toolkit_version = ToolkitVersion;
    g_main_context_acquire(g_main_context_default());
    if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
        std::fprintf(stderr, "tovrin: screen readers cannot reach the game (no accessibility "
                             "bus)\n");
        return;
    }
    tree.started = true;
    tree.windowActive = false;
    DesktopAccessUpdate();
}

void DesktopAccessUpdate() {
    if (!tree.started) {
        return;
    }
    bool active = WindowActive();
    if (active != tree.windowActive) {
        tree.windowActive = active;
        atk_object_notify_state_change(ObjectOf(tree.frame), ATK_STATE_ACTIVE, active);
        g_signal_emit_by_name(ObjectOf(tree.frame), active ? "activate" : "deactivate");
    }
    const DeviceTargets* now = CoreTargets();
    bool changed = !tree.seenAny || now->serial != tree.seen.serial;
    std::string news;
    if (changed) {
        TakeDescription(*now);
        news = tree.seenAny ? NewsWords(tree.seen, *now) : std::string();
        tree.seen = *now;
        tree.seenAny = true;
    }
    int32_t focus = CoreFocus();
    if (changed || focus != tree.seenFocus) {
        MoveFocus(focus);
    }
    // After the focus: a reader cuts short what it says when the focus moves.
    if (!news.empty()) {
        Announce(news);
        DesktopTrace("access news %s", news.c_str());
    }
}

void DesktopAccessFollow() {
    if (!tree.started) {
        return;
    }
    if (tree.seen.serial != CoreTargets()->serial || CoreFocus() != tree.seenFocus) {
        DesktopAccessUpdate();
    }
}

int32_t DesktopAccessPrepare(pollfd* handles, int32_t capacity, int32_t* timeoutMs) {
    if (!tree.started) {
        return 0;
    }
    GMainContext* context = g_main_context_default();
    g_main_context_prepare(context, &tree.priority);
    gint timeout = -1;
    if (tree.handles.size() < MOST_HANDLES) {
        tree.handles.resize(MOST_HANDLES);
    }
    gint count = g_main_context_query(context, tree.priority, &timeout, tree.handles.data(),
                                      static_cast<gint>(tree.handles.size()));
    if (count > static_cast<gint>(tree.handles.size())) {
        tree.handles.resize(static_cast<size_t>(count));
        count = g_main_context_query(context, tree.priority, &timeout, tree.handles.data(), count);
    }
    tree.prepared = true;
    if (timeout >= 0 && (*timeoutMs < 0 || timeout < *timeoutMs)) {
        *timeoutMs = timeout;
    }
    int32_t given = count < capacity ? count : capacity;
    for (int32_t i = 0; i < given; ++i) {
        handles[i].fd = tree.handles[static_cast<size_t>(i)].fd;
        handles[i].events = static_cast<short>(tree.handles[static_cast<size_t>(i)].events);
        handles[i].revents = 0;
    }
    // Any the wait cannot watch are looked at again next time round.
    if (given < count && (*timeoutMs < 0 || *timeoutMs > 10)) {
        *timeoutMs = 10;
    }
    tree.queried = count;
    return given;
}

bool DesktopAccessDispatch(const pollfd* handles, int32_t count) {
    if (!tree.started || !tree.prepared) {
        return false;
    }
    tree.prepared = false;
    for (gint i = 0; i < tree.queried; ++i) {
        tree.handles[static_cast<size_t>(i)].revents =
            i < count ? static_cast<gushort>(handles[i].revents) : 0;
    }
    GMainContext* context = g_main_context_default();
    tree.handed = false;
    if (g_main_context_check(context, tree.priority, tree.handles.data(), tree.queried)) {
        g_main_context_dispatch(context);
    }
    return tree.handed;
}

void DesktopAccessStop() {
    if (!tree.started) {
        return;
    }
    tree.started = false;
    atk_bridge_adaptor_cleanup();
}
