// message_log.cpp: linked into a test build of the Windows program, it writes one line for each
// message the program's windows pass on to DefWindowProcW, and for each menu-loop message they
// are sent, to the file TOVRIN_MESSAGE_LOG names: what Wine's own defaults would hide from the
// screen (the system-menu loop, the error beep's path, the session's end) shows there.
//
// Lines: "def MESSAGE WPARAM LPARAM" (decimal) for a message handed to DefWindowProcW, and
// "sent MESSAGE WPARAM LPARAM" for WM_ENTERMENULOOP, WM_INITMENU and WM_INITMENUPOPUP as the
// window receives them. Without the variable the program runs unchanged.
//
// With TOVRIN_TEST_DPI_CHANGE=DPI as well, half a second after the game's window shows, the
// window is told what the system tells it when it moves to a monitor of that DPI: WM_DPICHANGED
// with a suggested rectangle 100 pixels narrower and 60 lower (a pointer, which only a thread
// of the program's own can hand it), and "dpichanged DPI WIDTH HEIGHT" follows with the client
// area's size once it has been answered, after "windowdpi DPI 0 0" with the window's DPI before.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

using WindowCall = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);

// The import table's slot for DefWindowProcW, which every call of the program goes through.
extern "C" WindowCall __imp_DefWindowProcW;

namespace {

WindowCall systemDefault = nullptr;
FILE* logFile = nullptr;
HHOOK menuHook = nullptr;

void Log(const char* what, UINT message, WPARAM wParam, LPARAM lParam) {
    std::fprintf(logFile, "%s %u %llu %lld\n", what, message,
                 static_cast<unsigned long long>(wParam), static_cast<long long>(lParam));
    std::fflush(logFile);
}

LRESULT WINAPI LoggedDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The ordinary traffic of a window says nothing here.
    switch (message) {
    case WM_NCHITTEST:
    case WM_SETCURSOR:
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
    case WM_GETICON:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_GETOBJECT:
        break;
    default:
        Log("def", message, wParam, lParam);
    }
    return systemDefault(window, message, wParam, lParam);
}

LRESULT CALLBACK MenuMessages(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (sent->message == WM_ENTERMENULOOP || sent->message == WM_INITMENU ||
            sent->message == WM_INITMENUPOPUP) {
            Log("sent", sent->message, sent->wParam, sent->lParam);
        }
    }
    return CallNextHookEx(menuHook, code, wParam, lParam);
}

DWORD WINAPI ChangeDpi(LPVOID) {
    HWND window = nullptr;
    for (int i = 0; i < 400 && (window == nullptr || !IsWindowVisible(window)); ++i) {
        Sleep(50);
        window = FindWindowW(L"TOVRIN", nullptr);
    }
    if (window == nullptr) {
        return 0;
    }
    Sleep(500);
    UINT dpi = static_cast<UINT>(std::atoi(std::getenv("TOVRIN_TEST_DPI_CHANGE")));
    Log("windowdpi", GetDpiForWindow(window), 0, 0);
    RECT now{};
    GetWindowRect(window, &now);
    RECT suggested{now.left, now.top, now.right - 100, now.bottom - 60};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    RECT client{};
    GetClientRect(window, &client);
    Log("dpichanged", dpi, static_cast<WPARAM>(client.right), client.bottom);
    return 0;
}

// Before main(): the program's start runs with the log in place.
bool Install() {
    const char* path = std::getenv("TOVRIN_MESSAGE_LOG");
    if (path == nullptr || *path == '\0' || (logFile = std::fopen(path, "w")) == nullptr) {
        return false;
    }
    DWORD old = 0;
    VirtualProtect(&__imp_DefWindowProcW, sizeof(WindowCall), PAGE_READWRITE, &old);
    systemDefault = __imp_DefWindowProcW;
    __imp_DefWindowProcW = LoggedDefault;
    VirtualProtect(&__imp_DefWindowProcW, sizeof(WindowCall), old, &old);
    menuHook = SetWindowsHookExW(WH_CALLWNDPROC, MenuMessages, nullptr, GetCurrentThreadId());
    Log("ready", 0, 0, 0);
    if (std::getenv("TOVRIN_TEST_DPI_CHANGE") != nullptr) {
        CloseHandle(CreateThread(nullptr, 0, ChangeDpi, nullptr, 0, nullptr));
    }
    return true;
}

const bool installed = Install();

} // namespace
