// windows_access.cpp: the game's window as Active Accessibility shows it to a screen reader: the
// client with the board's table of cells, the buttons, an open panel's dialog with its text and
// answers, the counters' status and the news, the focus as the core moves it, and each change
// told as the readers of Windows expect it.
//
// Every element has one number of its own for the whole run (a cell by its place, a button or an
// answer by what it is), and every object answers for every number: a focus event names the
// element by that number on the client object, as readers look it up. The board and the dialog
// are objects of their own, since an element without an object cannot hold children; their
// children are listed through IEnumVARIANT, so that the numbers a reader is given are those
// numbers, not positions (Wine's and Windows' AccessibleChildren both ask for it first). The
// objects are plain records for the whole run with the system's own C layout of COM: a table of
// the free functions below.
//
// The news (what a change means: a block placed, a panel opened) goes out through UI
// Automation's notification where the system has it, else as a name change of a live status
// element. What the readers are told is built once, host-free, in platform/words.
#define CINTERFACE
#include <windows.h>

#include <oleacc.h>
#include <uiautomationcore.h>

#include <cstddef>
#include <string>

#include "platform/device.h"
#include "platform/windows/windows_access.h"
#include "platform/windows/windows_text.h"
#include "platform/words/access_words.h"

namespace {

// The elements' numbers. Cells 1 to 144 by place (row by row), the controls after them by what
// they are, then the parts the game does not describe as targets.
constexpr LONG FIRST_CONTROL_ID = DEVICE_BOARD_CELLS * DEVICE_BOARD_CELLS + 1;
constexpr LONG BOARD_ID = 160;
constexpr LONG DIALOG_ID = 161;
constexpr LONG PANEL_TEXT_ID = 162;
constexpr LONG STATUS_ID = 163;
constexpr LONG NEWS_ID = 164;
constexpr LONG MOST_CHILDREN = DEVICE_MAX_TARGETS + 8;
static_assert(FIRST_CONTROL_ID + (TARGET_CLOSE_MARK - TARGET_START_STOP) < BOARD_ID,
              "the controls' numbers stay below the parts'");

enum AccessObjectKind : uint8_t {
    OBJECT_CLIENT,
    OBJECT_BOARD,
    OBJECT_DIALOG,
};

// An object a reader's client holds: the system's tables first, as COM lays objects out.
struct AccessObject {
    IAccessible accessible;
    IEnumVARIANT enumerator;
    AccessObjectKind kind;
    ULONG listedUpTo; // the enumerator's place in the children
};

// UI Automation's calls, looked up once in the system's own uiautomationcore.dll: the
// notification came with Windows 10 1709, and Wine 8 lacks it.
using UiaNotifyCall = HRESULT(WINAPI*)(IRawElementProviderSimple*, int, int, BSTR, BSTR);
using UiaHostCall = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);

struct UiaCalls {
    bool lookedUp;
    HMODULE library;
    UiaNotifyCall notify;
    UiaHostCall host;
};

// UI Automation's numbers that MinGW-w64's headers leave out.
constexpr int NOTIFICATION_KIND_OTHER = 4;
// The one being said is finished, then only the latest of those that came meanwhile.
constexpr int NOTIFICATION_CURRENT_THEN_MOST_RECENT = 4;
constexpr PROPERTYID UIA_NAME = 30005;
constexpr PROPERTYID UIA_CONTROL_TYPE = 30003;
constexpr PROPERTYID UIA_LIVE_SETTING = 30135;
constexpr int UIA_TEXT_CONTROL = 50020;
constexpr int UIA_POLITE = 1;

HWND window = nullptr;
bool comStarted = false;
AccessObject objects[3]{};
IRawElementProviderSimple newsProvider{};
UiaCalls uia{};
// What the readers were last told of: the description, its focus, and the latest news.
DeviceTargets told{};
bool toldAny = false;
LONG toldFocus = 0;
std::wstring news;

AccessObject* Of(IAccessible* self) {
    return reinterpret_cast<AccessObject*>(self);
}

AccessObject* Of(IEnumVARIANT* self) {
    return reinterpret_cast<AccessObject*>(reinterpret_cast<char*>(self) -
                                           offsetof(AccessObject, enumerator));
}

IDispatch* Dispatch(AccessObjectKind kind) {
    return reinterpret_cast<IDispatch*>(&objects[kind].accessible);
}

LONG TargetId(const DeviceTarget& target) {
    if (target.kind == TARGET_CELL) {
        return target.row * DEVICE_BOARD_CELLS + target.column + 1;
    }
    return FIRST_CONTROL_ID + (target.what - TARGET_START_STOP);
}

int32_t Count(const DeviceTargets& targets) {
    return targets.count < DEVICE_MAX_TARGETS ? targets.count : DEVICE_MAX_TARGETS;
}

// The target an element number names in this description, or -1.
int32_t TargetIndex(const DeviceTargets& targets, LONG id) {
    if (id < 1 || id >= BOARD_ID) {
        return -1;
    }
    for (int32_t i = 0; i < Count(targets); ++i) {
        if (TargetId(targets.targets[i]) == id) {
            return i;
        }
    }
    return -1;
}

bool HasKind(const DeviceTargets& targets, DeviceTargetKind kind) {
    for (int32_t i = 0; i < Count(targets); ++i) {
        if (targets.targets[i].kind == kind) {
            return true;
        }
    }
    return false;
}

bool HasPanel(const DeviceTargets& targets) {
    return targets.panel != DEVICE_PANEL_NONE;
}

bool HasPanelText(const DeviceTargets& targets) {
    return HasPanel(targets) && targets.panelText != nullptr && targets.panelText[0] != '\0';
}

// An object's children in reading order, by number: the client holds the board (while there
// are cells), the buttons, the dialog (while a panel is open), the status and the news; the
// board its cells; the dialog the panel's text and its answers.
LONG Children(AccessObjectKind kind, const DeviceTargets& targets, LONG* ids) {
    LONG count = 0;
    if (kind == OBJECT_CLIENT && HasKind(targets, TARGET_CELL)) {
        ids[count++] = BOARD_ID;
    }
    if (kind == OBJECT_DIALOG && HasPanelText(targets)) {
        ids[count++] = PANEL_TEXT_ID;
    }
    const DeviceTargetKind held = kind == OBJECT_CLIENT  ? TARGET_BUTTON
                                  : kind == OBJECT_BOARD ? TARGET_CELL
                                                         : TARGET_ANSWER;
    for (int32_t i = 0; i < Count(targets); ++i) {
        if (targets.targets[i].kind == held) {
            ids[count++] = TargetId(targets.targets[i]);
        }
    }
    if (kind == OBJECT_CLIENT) {
        if (HasPanel(targets)) {
            ids[count++] = DIALOG_ID;
        }
        ids[count++] = STATUS_ID;
        ids[count++] = NEWS_ID;
    }
    return count;
}

// The object holding an element, by number, or false for one this description has not.
bool ParentOf(const DeviceTargets& targets, LONG id, AccessObjectKind* parent) {
    if (id == BOARD_ID || id == DIALOG_ID || id == STATUS_ID || id == NEWS_ID) {
        *parent = OBJECT_CLIENT;
        return id == STATUS_ID || id == NEWS_ID ||
               (id == BOARD_ID && HasKind(targets, TARGET_CELL)) ||
               (id == DIALOG_ID && HasPanel(targets));
    }
    if (id == PANEL_TEXT_ID) {
        *parent = OBJECT_DIALOG;
        return HasPanelText(targets);
    }
    int32_t index = TargetIndex(targets, id);
    if (index < 0) {
        return false;
    }
    DeviceTargetKind kind = targets.targets[index].kind;
    *parent = kind == TARGET_CELL     ? OBJECT_BOARD
              : kind == TARGET_ANSWER ? OBJECT_DIALOG
                                      : OBJECT_CLIENT;
    return true;
}

LONG ObjectId(AccessObjectKind kind) {
    return kind == OBJECT_BOARD ? BOARD_ID : kind == OBJECT_DIALOG ? DIALOG_ID : CHILDID_SELF;
}

// The element a call is about: CHILDID_SELF is the object itself. False for a number this
// description has nothing for, or a child that is not a number.
bool Element(AccessObject* object, const VARIANT& child, LONG* id) {
    if (child.vt != VT_I4) {
        return false;
    }
    *id = child.lVal == CHILDID_SELF ? ObjectId(object->kind) : child.lVal;
    AccessObjectKind parent{};
    return *id == CHILDID_SELF || ParentOf(*CoreTargets(), *id, &parent);
}

// The element the core's focus is on, or CHILDID_SELF while the focus is hidden.
LONG FocusedId(const DeviceTargets& targets) {
    int32_t focus = CoreFocus();
    return focus >= 0 && focus < Count(targets) ? TargetId(targets.targets[focus]) : CHILDID_SELF;
}

std::wstring WindowTitle() {
    wchar_t title[128] = {};
    GetWindowTextW(window, title, 128);
    return title;
}

std::wstring Name(const DeviceTargets& targets, LONG id) {
    switch (id) {
    case CHILDID_SELF:
        return WindowTitle();
    case BOARD_ID:
        return Wide(BoardNameWords());
    case DIALOG_ID:
        return Wide(PanelNameWords(targets.panel));
    case PANEL_TEXT_ID:
        return Wide(PanelWords(targets.panelText).c_str());
    case STATUS_ID:
        return Wide(StatusWords(targets).c_str());
    case NEWS_ID:
        return news;
    default: {
        int32_t index = TargetIndex(targets, id);
        return index >= 0 ? Wide(TargetWords(targets.targets[index]).c_str()) : std::wstring();
    }
    }
}

LONG Role(LONG id) {
    switch (id) {
    case CHILDID_SELF:
        return ROLE_SYSTEM_CLIENT;
    case BOARD_ID:
        return ROLE_SYSTEM_TABLE;
    case DIALOG_ID:
        return ROLE_SYSTEM_DIALOG;
    case PANEL_TEXT_ID:
    case STATUS_ID:
    case NEWS_ID:
        return ROLE_SYSTEM_STATICTEXT;
    default:
        return id < FIRST_CONTROL_ID ? ROLE_SYSTEM_CELL : ROLE_SYSTEM_PUSHBUTTON;
    }
}

LONG State(const DeviceTargets& targets, LONG id) {
    if (id == CHILDID_SELF) {
        bool ownFocus = GetFocus() == window && FocusedId(targets) == CHILDID_SELF;
        return STATE_SYSTEM_FOCUSABLE | (ownFocus ? STATE_SYSTEM_FOCUSED : 0);
    }
    int32_t index = TargetIndex(targets, id);
    if (index < 0) {
        return id == PANEL_TEXT_ID || id == STATUS_ID || id == NEWS_ID ? STATE_SYSTEM_READONLY : 0;
    }
    if (!targets.targets[index].answers) {
        return STATE_SYSTEM_UNAVAILABLE;
    }
    return STATE_SYSTEM_FOCUSABLE | (CoreFocus() == index ? STATE_SYSTEM_FOCUSED : 0);
}

RECT OnScreen(DeviceRect band) {
    return WindowsDeviceToScreen(band);
}

// Where an element is on the screen; false for the parts the game draws nowhere of their own.
bool Location(const DeviceTargets& targets, LONG id, RECT* at) {
    if (id == CHILDID_SELF) {
        GetClientRect(window, at);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(at), 2);
        return true;
    }
    if (id == BOARD_ID || id == DIALOG_ID) {
        // Around what it holds.
        DeviceTargetKind held = id == BOARD_ID ? TARGET_CELL : TARGET_ANSWER;
        DeviceRect around{DEVICE_WIDTH, DEVICE_HEIGHT, 0, 0};
        for (int32_t i = 0; i < Count(targets); ++i) {
            const DeviceRect& r = targets.targets[i].rect;
            if (targets.targets[i].kind == held) {
                around = DeviceRect{r.left < around.left ? r.left : around.left,
                                    r.top < around.top ? r.top : around.top,
                                    r.right > around.right ? r.right : around.right,
                                    r.bottom > around.bottom ? r.bottom : around.bottom};
            }
        }
        if (around.right <= around.left) {
            return false;
        }
        *at = OnScreen(around);
        return true;
    }
    int32_t index = TargetIndex(targets, id);
    if (index < 0) {
        return false;
    }
    *at = OnScreen(targets.targets[index].rect);
    return true;
}

BSTR Text(const std::wstring& text) {
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

void SetChild(VARIANT* out, LONG id, const DeviceTargets& targets) {
    VariantInit(out);
    AccessObjectKind parent{};
    if ((id == BOARD_ID || id == DIALOG_ID) && ParentOf(targets, id, &parent)) {
        out->vt = VT_DISPATCH;
        out->pdispVal = Dispatch(id == BOARD_ID ? OBJECT_BOARD : OBJECT_DIALOG);
        out->pdispVal->lpVtbl->AddRef(out->pdispVal);
        return;
    }
    out->vt = VT_I4;
    out->lVal = id;
}

// ---------------------------------------------------------------------------------------------
// IUnknown and IDispatch: the objects live for the whole run, so their counts only say they are
// held.

HRESULT STDMETHODCALLTYPE QueryAccessible(IAccessible* self, REFIID iid, void** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, IID_IAccessible)) {
        *out = self;
    } else if (IsEqualIID(iid, IID_IEnumVARIANT)) {
        *out = &Of(self)->enumerator;
    } else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    return S_OK;
}

ULONG STDMETHODCALLTYPE Hold(IAccessible*) {
    return 2;
}

ULONG STDMETHODCALLTYPE Let(IAccessible*) {
    return 1;
}

HRESULT STDMETHODCALLTYPE TypeInfoCount(IAccessible*, UINT* count) {
    *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TypeInfo(IAccessible*, UINT, LCID, ITypeInfo** info) {
    *info = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE IdsOfNames(IAccessible*, REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE Invoke(IAccessible*, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                 EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
}

// ---------------------------------------------------------------------------------------------
// IAccessible.

HRESULT STDMETHODCALLTYPE AccParent(IAccessible* self, IDispatch** parent) {
    *parent = nullptr;
    if (Of(self)->kind != OBJECT_CLIENT) {
        *parent = Dispatch(OBJECT_CLIENT);
        return S_OK;
    }
    // The window's own object, the system's.
    return CreateStdAccessibleObject(window, OBJID_WINDOW, IID_IDispatch,
                                     reinterpret_cast<void**>(parent));
}

HRESULT STDMETHODCALLTYPE AccChildCount(IAccessible* self, LONG* count) {
    LONG ids[MOST_CHILDREN];
    *count = Children(Of(self)->kind, *CoreTargets(), ids);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AccChild(IAccessible* self, VARIANT child, IDispatch** out) {
    *out = nullptr;
    LONG id = 0;
    if (!Element(Of(self), child, &id)) {
        return E_INVALIDARG;
    }
    if (id == BOARD_ID || id == DIALOG_ID) {
        *out = Dispatch(id == BOARD_ID ? OBJECT_BOARD : OBJECT_DIALOG);
        return S_OK;
    }
    return S_FALSE; // an element without an object: asked about through its number
}

HRESULT STDMETHODCALLTYPE AccName(IAccessible* self, VARIANT child, BSTR* name) {
    *name = nullptr;
    LONG id = 0;
    if (!Element(Of(self), child, &id)) {
        return E_INVALIDARG;
    }
    *name = Text(Name(*CoreTargets(), id));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AccNothing(IAccessible* self, VARIANT child, BSTR* text) {
    *text = nullptr;
    LONG id = 0;
    return Element(Of(self), child, &id) ? S_FALSE : E_INVALIDARG;
}

HRESULT STDMETHODCALLTYPE AccRole(IAccessible* self, VARIANT child, VARIANT* role) {
    VariantInit(role);
    LONG id = 0;
    if (!Element(Of(self), child, &id)) {
        return E_INVALIDARG;
    }
    role->vt = VT_I4;
    role->lVal = Role(id);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AccState(IAccessible* self, VARIANT child, VARIANT* state) {
    VariantInit(state);
    LONG id = 0;
    if (!Element(Of(self), child, &id)) {
        return E_INVALIDARG;
    }
    state->vt = VT_I4;
    state->lVal = State(*CoreTargets(), id);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AccHelpTopic(IAccessible*, BSTR* file, VARIANT, LONG* topic) {
    *file = nullptr;
    *topic = 0;
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE AccFocus(IAccessible*, VARIANT* focus) {
    VariantInit(focus);
    if (GetFocus() != window) {
        return S_FALSE; // VT_EMPTY: the keyboard is elsewhere
    }
    focus->vt = VT_I4;
    focus->lVal = FocusedId(*CoreTargets());
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AccSelection(IAccessible*, VARIANT* selection) {
    VariantInit(selection);
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE AccDefaultAction(IAccessible* self, VARIANT child, BSTR* action) {
    *action = nullptr;
    LONG id = 0;
    if (!Element(Of(self), child, &id)) {
        return E_INVALIDARG;
    }
    int32_t index = TargetIndex(*CoreTargets(), id);
    if (index < 0 || !CoreTargets()->targets[index].answers) {
        return S_FALSE;
    }
    *action = Text(Wide(PressWords()));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AccSelect(IAccessible* self, LONG flags, VARIANT child) {
    LONG id = 0;
    if (!Element(Of(self), child, &id)) {
        return E_INVALIDARG;
    }
    int32_t index = TargetIndex(*CoreTargets(), id);
    if ((flags & SELFLAG_TAKEFOCUS) == 0 || index < 0) {
        return DISP_E_MEMBERNOTFOUND;
    }
    CoreFocusTarget(index);
    WindowsAccessActed();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AccLocation(IAccessible* self, LONG* left, LONG* top, LONG* width,
                                      LONG* height, VARIANT child) {
    *left = *top = *width = *height = 0;
    LONG id = 0;
    if (!Element(Of(self), child, &id)) {
        return E_INVALIDARG;
    }
    RECT at{};
    if (!Location(*CoreTargets(), id, &at)) {
        return DISP_E_MEMBERNOTFOUND;
    }
    *left = at.left;
    *top = at.top;
    *width = at.right - at.left;
    *height = at.bottom - at.top;
    return S_OK;
}

// Next and previous among the element's siblings, first and last among an object's children.
HRESULT STDMETHODCALLTYPE AccNavigate(IAccessible* self, LONG direction, VARIANT start,
                                      VARIANT* end) {
    VariantInit(end);
    LONG id = 0;
    if (!Element(Of(self), start, &id)) {
        return E_INVALIDARG;
    }
    const DeviceTargets& targets = *CoreTargets();
    LONG ids[MOST_CHILDREN];
    if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) {
        if (id != CHILDID_SELF && id != BOARD_ID && id != DIALOG_ID) {
            return S_FALSE;
        }
        AccessObjectKind kind = id == BOARD_ID    ? OBJECT_BOARD
                                : id == DIALOG_ID ? OBJECT_DIALOG
                                                  : OBJECT_CLIENT;
        LONG count = Children(kind, targets, ids);
        if (count == 0) {
            return S_FALSE;
        }
        SetChild(end, direction == NAVDIR_FIRSTCHILD ? ids[0] : ids[count - 1], targets);
        return S_OK;
    }
    AccessObjectKind parent{};
    if ((direction != NAVDIR_NEXT && direction != NAVDIR_PREVIOUS) || id == CHILDID_SELF ||
        !ParentOf(targets, id, &parent)) {
        return S_FALSE;
    }
    LONG count = Children(parent, targets, ids);
    for (LONG i = 0; i < count; ++i) {
        if (ids[i] == id) {
            LONG next = direction == NAVDIR_NEXT ? i + 1 : i - 1;
            if (next < 0 || next >= count) {
                return S_FALSE;
            }
            SetChild(end, ids[next], targets);
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE AccHitTest(IAccessible* self, LONG x, LONG y, VARIANT* found) {
    VariantInit(found);
    const DeviceTargets& targets = *CoreTargets();
    RECT own{};
    Location(targets, ObjectId(Of(self)->kind), &own);
    POINT at{x, y};
    if (!PtInRect(&own, at)) {
        return S_FALSE;
    }
    found->vt = VT_I4;
    found->lVal = CHILDID_SELF;
    for (int32_t i = 0; i < Count(targets); ++i) {
        RECT target = OnScreen(targets.targets[i].rect);
        AccessObjectKind parent{};
        LONG id = TargetId(targets.targets[i]);
        if (PtInRect(&target, at) && ParentOf(targets, id, &parent)) {
            // From the client, what holds a cell or an answer is the object found there.
            if (Of(self)->kind == OBJECT_CLIENT && parent != OBJECT_CLIENT) {
                SetChild(found, ObjectId(parent), targets);
            } else {
                found->lVal = id;
            }
            break;
        }
    }
    return S_OK;
}

// A press: the focus to the element, then the tap, as Enter would do it.
HRESULT STDMETHODCALLTYPE AccDoDefaultAction(IAccessible* self, VARIANT child) {
    LONG id = 0;
    if (!Element(Of(self), child, &id)) {
        return E_INVALIDARG;
    }
    int32_t index = TargetIndex(*CoreTargets(), id);
    if (index < 0 || !CoreTargets()->targets[index].answers) {
        return DISP_E_MEMBERNOTFOUND;
    }
    CoreFocusTarget(index);
    CoreAccess(ACCESS_TAP);
    WindowsAccessActed();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AccPut(IAccessible*, VARIANT, BSTR) {
    return E_NOTIMPL;
}

// ---------------------------------------------------------------------------------------------
// IEnumVARIANT: the children by their numbers, the board and the dialog as their objects.

HRESULT STDMETHODCALLTYPE QueryEnumerator(IEnumVARIANT* self, REFIID iid, void** out) {
    return QueryAccessible(&Of(self)->accessible, iid, out);
}

ULONG STDMETHODCALLTYPE HoldEnumerator(IEnumVARIANT*) {
    return 2;
}

ULONG STDMETHODCALLTYPE LetEnumerator(IEnumVARIANT*) {
    return 1;
}

HRESULT STDMETHODCALLTYPE NextChildren(IEnumVARIANT* self, ULONG wanted, VARIANT* children,
                                       ULONG* given) {
    AccessObject* object = Of(self);
    const DeviceTargets& targets = *CoreTargets();
    LONG ids[MOST_CHILDREN];
    ULONG count = static_cast<ULONG>(Children(object->kind, targets, ids));
    ULONG put = 0;
    while (put < wanted && object->listedUpTo < count) {
        SetChild(&children[put++], ids[object->listedUpTo++], targets);
    }
    if (given != nullptr) {
        *given = put;
    }
    return put == wanted ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE SkipChildren(IEnumVARIANT* self, ULONG skipped) {
    AccessObject* object = Of(self);
    LONG ids[MOST_CHILDREN];
    ULONG count = static_cast<ULONG>(Children(object->kind, *CoreTargets(), ids));
    object->listedUpTo += skipped;
    if (object->listedUpTo > count) {
        object->listedUpTo = count;
        return S_FALSE;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ResetChildren(IEnumVARIANT* self) {
    Of(self)->listedUpTo = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CloneChildren(IEnumVARIANT*, IEnumVARIANT** copy) {
    *copy = nullptr;
    return E_NOTIMPL;
}

IAccessibleVtbl accessibleCalls{
    .QueryInterface = QueryAccessible,
    .AddRef = Hold,
    .Release = Let,
    .GetTypeInfoCount = TypeInfoCount,
    .GetTypeInfo = TypeInfo,
    .GetIDsOfNames = IdsOfNames,
    .Invoke = Invoke,
    .get_accParent = AccParent,
    .get_accChildCount = AccChildCount,
    .get_accChild = AccChild,
    .get_accName = AccName,
    .get_accValue = AccNothing,
    .get_accDescription = AccNothing,
    .get_accRole = AccRole,
    .get_accState = AccState,
    .get_accHelp = AccNothing,
    .get_accHelpTopic = AccHelpTopic,
    .get_accKeyboardShortcut = AccNothing,
    .get_accFocus = AccFocus,
    .get_accSelection = AccSelection,
    .get_accDefaultAction = AccDefaultAction,
    .accSelect = AccSelect,
    .accLocation = AccLocation,
    .accNavigate = AccNavigate,
    .accHitTest = AccHitTest,
    .accDoDefaultAction = AccDoDefaultAction,
    .put_accName = AccPut,
    .put_accValue = AccPut,
};

IEnumVARIANTVtbl enumeratorCalls{
    .QueryInterface = QueryEnumerator,
    .AddRef = HoldEnumerator,
    .Release = LetEnumerator,
    .Next = NextChildren,
    .Skip = SkipChildren,
    .Reset = ResetChildren,
    .Clone = CloneChildren,
};

// ---------------------------------------------------------------------------------------------
// The news as UI Automation's notification: raised on an element of the window's own, which UI
// Automation places in the window through the system's provider for it.

HRESULT STDMETHODCALLTYPE QueryProvider(IRawElementProviderSimple* self, REFIID iid, void** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IRawElementProviderSimple)) {
        *out = self;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE HoldProvider(IRawElementProviderSimple*) {
    return 2;
}

ULONG STDMETHODCALLTYPE LetProvider(IRawElementProviderSimple*) {
    return 1;
}

HRESULT STDMETHODCALLTYPE ProviderOptions(IRawElementProviderSimple*,
                                          enum ProviderOptions* options) {
    *options = ProviderOptions_ServerSideProvider;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ProviderPattern(IRawElementProviderSimple*, PATTERNID, IUnknown** out) {
    *out = nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ProviderProperty(IRawElementProviderSimple*, PROPERTYID property,
                                           VARIANT* value) {
    VariantInit(value);
    if (property == UIA_NAME) {
        value->vt = VT_BSTR;
        value->bstrVal = Text(news);
    } else if (property == UIA_CONTROL_TYPE || property == UIA_LIVE_SETTING) {
        value->vt = VT_I4;
        value->lVal = property == UIA_CONTROL_TYPE ? UIA_TEXT_CONTROL : UIA_POLITE;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ProviderHost(IRawElementProviderSimple*,
                                       IRawElementProviderSimple** host) {
    *host = nullptr;
    return uia.host != nullptr ? uia.host(window, host) : E_FAIL;
}

IRawElementProviderSimpleVtbl providerCalls{
    .QueryInterface = QueryProvider,
    .AddRef = HoldProvider,
    .Release = LetProvider,
    .get_ProviderOptions = ProviderOptions,
    .GetPatternProvider = ProviderPattern,
    .GetPropertyValue = ProviderProperty,
    .get_HostRawElementProvider = ProviderHost,
};

// Only the system's own library: one planted beside the program is never loaded.
void LookUpUia() {
    uia.lookedUp = true;
    uia.library = LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (uia.library == nullptr) {
        return;
    }
    auto call = [](const char* name) {
        return reinterpret_cast<void (*)()>(GetProcAddress(uia.library, name));
    };
    uia.notify = reinterpret_cast<UiaNotifyCall>(call("UiaRaiseNotificationEvent"));
    uia.host = reinterpret_cast<UiaHostCall>(call("UiaHostProviderFromHwnd"));
    if (uia.notify == nullptr || uia.host == nullptr) {
        uia.notify = nullptr;
        uia.host = nullptr;
        FreeLibrary(uia.library);
        uia.library = nullptr;
    }
}

// The news said once: by UI Automation's notification where there is one, else by the live
// element's new name; the live element holds it either way, for a reader to read again.
void Announce(const std::string& words) {
    news = Wide(words.c_str());
    if (!uia.lookedUp) {
        LookUpUia();
    }
    if (uia.notify != nullptr) {
        BSTR text = Text(news);
        BSTR activity = SysAllocString(L"Tovrin.News");
        HRESULT result = uia.notify(&newsProvider, NOTIFICATION_KIND_OTHER,
                                    NOTIFICATION_CURRENT_THEN_MOST_RECENT, text, activity);
        SysFreeString(activity);
        SysFreeString(text);
        if (SUCCEEDED(result)) {
            return;
        }
    }
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, NEWS_ID);
    NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, window, OBJID_CLIENT, NEWS_ID);
}

// Whether the two descriptions hold other elements, or the same ones in another order.
bool ChildrenDiffer(const DeviceTargets& before, const DeviceTargets& after) {
    for (AccessObjectKind kind : {OBJECT_CLIENT, OBJECT_BOARD, OBJECT_DIALOG}) {
        LONG was[MOST_CHILDREN];
        LONG now[MOST_CHILDREN];
        LONG wasCount = Children(kind, before, was);
        LONG nowCount = Children(kind, after, now);
        if (wasCount != nowCount) {
            return true;
        }
        for (LONG i = 0; i < nowCount; ++i) {
            if (was[i] != now[i]) {
                return true;
            }
        }
    }
    return before.panel != after.panel;
}

// Each element whose name or state the change moved.
void TellChanges(const DeviceTargets& before, const DeviceTargets& after) {
    for (int32_t i = 0; i < Count(after); ++i) {
        const DeviceTarget& now = after.targets[i];
        int32_t was = TargetIndex(before, TargetId(now));
        if (was < 0) {
            continue;
        }
        LONG id = TargetId(now);
        if (TargetWords(before.targets[was]) != TargetWords(now)) {
            NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, id);
        }
        if (before.targets[was].answers != now.answers) {
            NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window, OBJID_CLIENT, id);
        }
    }
    if (PanelWords(before.panelText) != PanelWords(after.panelText)) {
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, PANEL_TEXT_ID);
    }
}

} // namespace

void WindowsAccessOpen(HWND opened) {
    window = opened;
    for (AccessObjectKind kind : {OBJECT_CLIENT, OBJECT_BOARD, OBJECT_DIALOG}) {
        objects[kind].accessible.lpVtbl = &accessibleCalls;
        objects[kind].enumerator.lpVtbl = &enumeratorCalls;
        objects[kind].kind = kind;
        objects[kind].listedUpTo = 0;
    }
    newsProvider.lpVtbl = &providerCalls;
    toldAny = false;
    toldFocus = CHILDID_SELF;
    news.clear();
}

LRESULT WindowsAccessObject(WPARAM wParam, LPARAM lParam) {
    if (window == nullptr || static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT)) {
        return 0;
    }
    // Only once a reader asks: a game no reader looks at starts nothing of COM's.
    if (!comStarted) {
        HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        comStarted = SUCCEEDED(started) || started == RPC_E_CHANGED_MODE;
        if (!comStarted) {
            return 0;
        }
    }
    return LresultFromObject(IID_IAccessible, wParam,
                             reinterpret_cast<IUnknown*>(&objects[OBJECT_CLIENT].accessible));
}

void WindowsAccessUpdate() {
    if (window == nullptr) {
        return;
    }
    const DeviceTargets& now = *CoreTargets();
    std::string said;
    if (!toldAny || now.serial != told.serial) {
        if (toldAny) {
            if (ChildrenDiffer(told, now)) {
                NotifyWinEvent(EVENT_OBJECT_REORDER, window, OBJID_CLIENT, CHILDID_SELF);
            } else {
                TellChanges(told, now);
            }
            if (StatusWords(told) != StatusWords(now)) {
                NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, STATUS_ID);
            }
            said = NewsWords(told, now);
        }
        told = now;
        toldAny = true;
    }
    // The focus first: a reader that hears of a new focus stops what it was saying, and the
    // news must not be cut short by it.
    LONG focus = FocusedId(now);
    if (focus != toldFocus) {
        toldFocus = focus;
        if (focus != CHILDID_SELF) {
            NotifyWinEvent(EVENT_OBJECT_FOCUS, window, OBJID_CLIENT, focus);
        }
    }
    if (!said.empty()) {
        Announce(said);
    }
}

void WindowsAccessClose() {
    if (comStarted) {
        for (AccessObject& object : objects) {
            CoDisconnectObject(reinterpret_cast<IUnknown*>(&object.accessible), 0);
        }
    }
    window = nullptr;
}
