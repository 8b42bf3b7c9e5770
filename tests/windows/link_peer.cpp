// link_peer.cpp: a peer of the running game for the Windows window tests: finds the window of
// the given class and title and posts it one message, as any program of the session could.
// Usage: link_peer CLASS TITLE MESSAGE WPARAM LPARAM (numbers in decimal); exit code 0 when
// the message was posted, 1 when there is no such window.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/windows/windows_text.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        return 2;
    }
    HWND window = FindWindowW(Wide(argv[1]).c_str(), Wide(argv[2]).c_str());
    if (window == nullptr) {
        return 1;
    }
    UINT message = static_cast<UINT>(std::strtoul(argv[3], nullptr, 10));
    WPARAM wParam = static_cast<WPARAM>(std::strtoull(argv[4], nullptr, 10));
    LPARAM lParam = static_cast<LPARAM>(std::strtoll(argv[5], nullptr, 10));
    return PostMessageW(window, message, wParam, lParam) != 0 ? 0 : 1;
}
