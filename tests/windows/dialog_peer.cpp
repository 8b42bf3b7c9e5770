// dialog_peer.cpp: reads and drives the installer's window for the installer tests, as a user
// reads and presses it. Usage: dialog_peer TITLE lists the text of every control in the window of
// that title, one a line, a ticked check box's text after "[x] "; dialog_peer TITLE next presses
// its default button (Install, Finish). Exit code 0 when done, 1 when there is no such window.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/windows/windows_text.h"

namespace {

std::string Narrow(const std::wstring& wide) {
    std::string text;
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (length > 1) {
        text.resize(static_cast<size_t>(length - 1));
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), length, nullptr, nullptr);
    }
    return text;
}

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
    if (!IsWindowVisible(control)) {
        return TRUE;
    }
    wchar_t text[512] = L"";
    GetWindowTextW(control, text, 512);
    LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    wchar_t className[64] = L"";
    GetClassNameW(control, className, 64);
    LONG_PTR kind = style & BS_TYPEMASK;
    bool box =
        std::wstring(className) == L"Button" && (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX);
    bool ticked = box && SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
    std::printf("%s%s\n", ticked ? "[x] " : "", Narrow(text).c_str());
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        return 2;
    }
    HWND window = FindWindowW(nullptr, Wide(argv[1]).c_str());
    if (window == nullptr) {
        return 1;
    }
    if (argc == 3) {
        // The wizard's own buttons: IDOK is the one that goes on.
        return PostMessageW(window, WM_COMMAND, IDOK, 0) != 0 ? 0 : 1;
    }
    EnumChildWindows(window, PrintControl, 0);
    std::fflush(stdout);
    return 0;
}
