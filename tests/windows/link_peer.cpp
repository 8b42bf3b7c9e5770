// link_peer.cpp: a peer of the running game for the Windows window tests: finds the window of
// the given class and title and posts it one message, as any program of the session could, or
// sends it and prints the window's answer, as the system sends the session's end, or asks it
// how often its wait for input has returned.
// Usage: link_peer CLASS TITLE MESSAGE WPARAM LPARAM [send] (numbers in decimal); exit code 0
// when the message was posted (or answered), 1 when there is no such window.
// Or: link_peer CLASS TITLE wakes: prints the window's answer in decimal on a line of its own.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/windows/windows_device.h"
#include "platform/windows/windows_text.h"

int main(int argc, char** argv) {
    bool send = argc == 7 && std::strcmp(argv[6], "send") == 0;
    bool wakes = argc == 4 && std::strcmp(argv[3], "wakes") == 0;
    if (argc != 6 && !send && !wakes) {
        return 2;
    }
    HWND window = FindWindowW(Wide(argv[1]).c_str(), Wide(argv[2]).c_str());
    if (window == nullptr) {
        return 1;
    }
    UINT message = WINDOWS_WAKES_MESSAGE;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    if (!wakes) {
        message = static_cast<UINT>(std::strtoul(argv[3], nullptr, 10));
        wParam = static_cast<WPARAM>(std::strtoull(argv[4], nullptr, 10));
        lParam = static_cast<LPARAM>(std::strtoll(argv[5], nullptr, 10));
    }
    if (send || wakes) {
        // Bounded, so that a stuck game fails the test rather than hanging it.
        DWORD_PTR answer = 0;
        if (SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, 10000, &answer) ==
            0) {
            return 1;
        }
        if (wakes) {
            std::printf("%lu\n", static_cast<unsigned long>(answer));
        } else {
            std::printf("answer %llu\n", static_cast<unsigned long long>(answer));
        }
        std::fflush(stdout);
        return 0;
    }
    return PostMessageW(window, message, wParam, lParam) != 0 ? 0 : 1;
}
