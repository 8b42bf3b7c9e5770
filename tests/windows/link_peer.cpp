// link_peer.cpp: a peer of the running game for the Windows window tests: finds the window of
// the given class and title and posts it one message, as any program of the session could, or
// sends it and prints the window's answer, as the system sends the session's end.
// Usage: link_peer CLASS TITLE MESSAGE WPARAM LPARAM [send] (numbers in decimal); exit code 0
// when the message was posted (or answered), 1 when there is no such window.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::wstring Wide(const char* text) {
    std::wstring wide;
    int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length > 1) {
        wide.resize(static_cast<size_t>(length - 1));
        MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    }
    return wide;
}

} // namespace

int main(int argc, char** argv) {
    bool send = argc == 7 && std::strcmp(argv[6], "send") == 0;
    if (argc != 6 && !send) {
        return 2;
    }
    HWND window = FindWindowW(Wide(argv[1]).c_str(), Wide(argv[2]).c_str());
    if (window == nullptr) {
        return 1;
    }
    UINT message = static_cast<UINT>(std::strtoul(argv[3], nullptr, 10));
    WPARAM wParam = static_cast<WPARAM>(std::strtoull(argv[4], nullptr, 10));
    LPARAM lParam = static_cast<LPARAM>(std::strtoll(argv[5], nullptr, 10));
    if (send) {
        DWORD_PTR answer = 0;
        if (SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, 10000, &answer) ==
            0) {
            return 1;
        }
        std::printf("answer %llu\n", static_cast<unsigned long long>(answer));
        std::fflush(stdout);
        return 0;
    }
    return PostMessageW(window, message, wParam, lParam) != 0 ? 0 : 1;
}
