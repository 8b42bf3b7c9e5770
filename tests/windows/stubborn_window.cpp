// stubborn_window.cpp: a stand-in for a game that will not close, for the installer tests: a
// top-level window of the given class and title that ignores WM_CLOSE, as a hung program does.
// Usage: stubborn_window CLASS TITLE; it prints "ready" once its window exists and runs until
// it is killed.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/windows/windows_text.h"

namespace {

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    std::wstring className = Wide(argv[1]);
    WNDCLASSEXW description{};
    description.cbSize = sizeof(description);
    description.lpfnWndProc = Procedure;
    description.hInstance = GetModuleHandleW(nullptr);
    description.lpszClassName = className.c_str();
    if (RegisterClassExW(&description) == 0) {
        return 1;
    }
    HWND window = CreateWindowExW(0, className.c_str(), Wide(argv[2]).c_str(),
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                  nullptr, description.hInstance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    return 0;
}
