// link_windows.cpp: the single-copy link on Windows: a named mutex in the session's own
// namespace orders simultaneous starts, the running copy is its top-level window found by exact
// class and title, and the resume is one posted message.
//
// A start takes the mutex before it looks and keeps it until its own window exists (LinkPublish),
// so of any number of simultaneous starts exactly one finds nothing and every other one finds
// that one's window. "Local\" names and FindWindowW see only this session's objects and desktop:
// another user's session never meets ours.
#include <windows.h>

#include <string>

#include "platform/device.h"
#include "platform/link/link.h"
#include "platform/link/link_windows.h"
#include "platform/windows/windows_text.h"

namespace {

// How long a start waits for another start to make its window before it looks anyway.
constexpr DWORD CLAIM_WAIT_MS = 10000;

bool linkOff = false;
std::wstring scope = L"Tovrin"; // the mutex's name within the session's namespace
HANDLE claim = nullptr;         // the mutex, held while this copy has looked but not published

void LetGo() {
    if (claim != nullptr) {
        ReleaseMutex(claim);
        CloseHandle(claim);
        claim = nullptr;
    }
}

// The mutex that orders starts under these names. Backslashes are the namespace's separator, so
// the names stand in it with slashes instead.
std::wstring ClaimName(const char* className, const char* title) {
    std::wstring name = scope + L"." + Wide(className) + L"." + Wide(title);
    for (wchar_t& c : name) {
        if (c == L'\\') {
            c = L'/';
        }
    }
    return L"Local\\" + name.substr(0, MAX_PATH - 7);
}

// The other copy's window under exactly these names, or null.
HWND FindPeer(const char* className, const char* title) {
    HWND window = FindWindowW(Wide(className).c_str(), Wide(title).c_str());
    DWORD owner = 0;
    if (window == nullptr || GetWindowThreadProcessId(window, &owner) == 0 ||
        owner == GetCurrentProcessId()) {
        return nullptr;
    }
    return window;
}

} // namespace

bool LinkFind(const char* className, const char* title) {
    if (linkOff) {
        return false;
    }
    if (claim == nullptr) {
        claim = CreateMutexW(nullptr, FALSE, ClaimName(className, title).c_str());
        if (claim != nullptr) {
            // An abandoned mutex (a start that died holding it) is ours all the same.
            DWORD waited = WaitForSingleObject(claim, CLAIM_WAIT_MS);
            if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
                CloseHandle(claim);
                claim = nullptr;
            }
        }
    }
    if (FindPeer(className, title) == nullptr) {
        return false;
    }
    // This copy hands over and makes no window: the next start need not wait for it.
    LetGo();
    return true;
}

bool LinkResume(const char* className, const char* title) {
    if (linkOff) {
        return false;
    }
    HWND window = FindPeer(className, title);
    if (window == nullptr) {
        return false;
    }
    // The running copy may take the foreground when it comes forward at our asking.
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    AllowSetForegroundWindow(owner);
    return PostMessageW(window, LINK_RESUME_MESSAGE, 0, 0) != 0;
}

void LinkPublish(const char*, const char*) {
    // The window was made before this call, with these names: from now on it is found.
    LetGo();
}

void LinkShutdown() {
    LetGo();
}

int LinkWaitHandle() {
    // Peers reach this copy through its window's message queue, which the device waits on.
    return -1;
}

void LinkService() {}

void LinkConfigure(const char* directory, const char* display) {
    LetGo();
    linkOff = directory != nullptr && directory[0] == '\0';
    scope = L"Tovrin";
    if (directory != nullptr && directory[0] != '\0') {
        // Tests keep their starts apart from a game that runs beside them.
        scope += L"." + Wide(directory);
        if (display != nullptr && display[0] != '\0') {
            scope += L"." + Wide(display);
        }
    }
}

bool LinkTakeMessage(uintptr_t wParam, intptr_t lParam) {
    if (wParam != 0 || lParam != 0) {
        return false;
    }
    CoreInput(INPUT_RESUME, 0, 0);
    return true;
}
