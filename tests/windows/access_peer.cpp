// access_peer.cpp: a screen reader's client of the running game for the Windows window tests: it
// reads the game's window through Active Accessibility, from another process as a reader does.
// Usage: access_peer CLASS TITLE MODE [NAME], MODE one of
//   tree   the whole tree, one line per element: depth, role, state, location (left, top, width,
//          height, or "-"), default action ("-" for none) and name, apart by tabs; then "end";
//   focus  the focused element's name (get_accFocus on the client);
//   press  the default action of the first element named NAME; prints its action's name;
//   watch  prints "ready", then one line per event of the game's window (focus, name, live,
//          reorder, state) with the element's role and name, until it is ended.
// Exit code 0, 1 when there is no such window or element, 2 for a wrong use.
#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "platform/windows/windows_text.h"

namespace {

std::string Narrow(const wchar_t* text) {
    std::string narrow;
    if (text == nullptr) {
        return narrow;
    }
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length > 1) {
        narrow.resize(static_cast<size_t>(length - 1));
        WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
    }
    return narrow;
}

std::string Taken(BSTR text) {
    std::string narrow = Narrow(text);
    SysFreeString(text);
    return narrow;
}

VARIANT Child(LONG id) {
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

struct Described {
    long role;
    long state;
    std::string location;
    std::string action;
    std::string name;
};

Described Describe(IAccessible* object, LONG id) {
    VARIANT child = Child(id);
    Described d{-1, -1, "-", "-", ""};
    BSTR text = nullptr;
    if (object->get_accName(child, &text) == S_OK) {
        d.name = Taken(text);
    }
    VARIANT value;
    VariantInit(&value);
    if (object->get_accRole(child, &value) == S_OK && value.vt == VT_I4) {
        d.role = value.lVal;
    }
    VariantClear(&value);
    if (object->get_accState(child, &value) == S_OK && value.vt == VT_I4) {
        d.state = value.lVal;
    }
    VariantClear(&value);
    text = nullptr;
    if (object->get_accDefaultAction(child, &text) == S_OK && text != nullptr) {
        d.action = Taken(text);
    }
    LONG left = 0;
    LONG top = 0;
    LONG width = 0;
    LONG height = 0;
    if (object->accLocation(&left, &top, &width, &height, child) == S_OK) {
        d.location = std::to_string(left) + " " + std::to_string(top) + " " +
                     std::to_string(width) + " " + std::to_string(height);
    }
    return d;
}

void PrintLine(int depth, const Described& d) {
    std::printf("%d\t%ld\t%ld\t%s\t%s\t%s\n", depth, d.role, d.state, d.location.c_str(),
                d.action.c_str(), d.name.c_str());
}

// Calls `visit` for the object and each element under it, depth first; stops when it says so.
template <typename Visit> bool Walk(IAccessible* object, int depth, const Visit& visit) {
    if (!visit(object, CHILDID_SELF, depth)) {
        return false;
    }
    LONG count = 0;
    if (object->get_accChildCount(&count) != S_OK || count <= 0) {
        return true;
    }
    VARIANT children[256];
    LONG got = 0;
    if (FAILED(AccessibleChildren(object, 0, count < 256 ? count : 256, children, &got))) {
        return true;
    }
    bool going = true;
    for (LONG i = 0; i < got; ++i) {
        if (going && children[i].vt == VT_DISPATCH && children[i].pdispVal != nullptr) {
            IAccessible* inner = nullptr;
            if (SUCCEEDED(children[i].pdispVal->QueryInterface(IID_IAccessible,
                                                               reinterpret_cast<void**>(&inner)))) {
                going = Walk(inner, depth + 1, visit);
                inner->Release();
            }
        } else if (going && children[i].vt == VT_I4) {
            going = visit(object, children[i].lVal, depth + 1);
        }
        VariantClear(&children[i]);
    }
    return going;
}

// The events of the game's window, taken in order once the callback has returned: a callback
// that asked the game itself would let the next event in meanwhile.
struct Event {
    DWORD event;
    HWND window;
    LONG object;
    LONG child;
};
std::deque<Event> events;

void CALLBACK Hooked(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                     DWORD) {
    events.push_back(Event{event, window, object, child});
}

const char* EventName(DWORD event) {
    switch (event) {
    case EVENT_OBJECT_FOCUS:
        return "focus";
    case EVENT_OBJECT_NAMECHANGE:
        return "name";
    case EVENT_OBJECT_LIVEREGIONCHANGED:
        return "live";
    case EVENT_OBJECT_REORDER:
        return "reorder";
    case EVENT_OBJECT_STATECHANGE:
        return "state";
    default:
        return nullptr;
    }
}

// One event's line, with its element as the game describes it now.
void Print(const Event& e, HWND game) {
    const char* name = EventName(e.event);
    if (name == nullptr || e.window != game) {
        return;
    }
    IAccessible* object = nullptr;
    VARIANT child;
    VariantInit(&child);
    Described d{-1, -1, "-", "-", ""};
    if (AccessibleObjectFromEvent(e.window, static_cast<DWORD>(e.object),
                                  static_cast<DWORD>(e.child), &object, &child) == S_OK) {
        d = Describe(object, child.vt == VT_I4 ? child.lVal : CHILDID_SELF);
        object->Release();
    }
    std::printf("%s\t%ld\t%ld\t%s\n", name, static_cast<long>(e.child), d.role, d.name.c_str());
    std::fflush(stdout);
}

int Watch(HWND game) {
    DWORD process = 0;
    GetWindowThreadProcessId(game, &process);
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_LIVEREGIONCHANGED,
                                         nullptr, Hooked, process, 0, WINEVENT_OUTOFCONTEXT);
    if (hook == nullptr) {
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    // The system calls back from within the look at the queue, which returns nothing for it:
    // the events are taken after every look, and the wait is bounded in case one came with no
    // message to wake it.
    bool taking = false;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                UnhookWinEvent(hook);
                return 0;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (!taking) {
            taking = true;
            while (!events.empty()) {
                Event e = events.front();
                events.pop_front();
                Print(e, game);
            }
            taking = false;
        }
        if (!IsWindow(game)) {
            break;
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, 100, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    UnhookWinEvent(hook);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        return 2;
    }
    std::string mode = argv[3];
    if (mode == "press" && argc != 5) {
        return 2;
    }
    HWND game = FindWindowW(Wide(argv[1]).c_str(), Wide(argv[2]).c_str());
    if (game == nullptr) {
        return 1;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (mode == "watch") {
        return Watch(game);
    }
    IAccessible* client = nullptr;
    if (AccessibleObjectFromWindow(game, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                   reinterpret_cast<void**>(&client)) != S_OK) {
        return 1;
    }
    int code = 0;
    if (mode == "tree") {
        Walk(client, 0, [](IAccessible* object, LONG id, int depth) {
            PrintLine(depth, Describe(object, id));
            return true;
        });
        std::printf("end\n");
    } else if (mode == "focus") {
        VARIANT focus;
        VariantInit(&focus);
        code = 1;
        if (client->get_accFocus(&focus) == S_OK && focus.vt == VT_I4) {
            std::printf("%s\n", Describe(client, focus.lVal).name.c_str());
            code = 0;
        }
        VariantClear(&focus);
    } else if (mode == "press") {
        code = 1;
        Walk(client, 0, [&](IAccessible* object, LONG id, int) {
            Described d = Describe(object, id);
            if (d.name != argv[4]) {
                return true;
            }
            std::printf("%s\n", d.action.c_str());
            code = object->accDoDefaultAction(Child(id)) == S_OK ? 0 : 1;
            return false;
        });
    } else {
        code = 2;
    }
    std::fflush(stdout);
    client->Release();
    return code;
}
