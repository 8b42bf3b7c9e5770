// windows_text.h: the game's UTF-8 words as the UTF-16 the system's wide calls take, and back,
// for the Windows device, its link and its test programs. Read only beside <windows.h>.
#pragma once

#include <windows.h>

#include <string>

// The text in UTF-16; empty for an empty text or one that is not UTF-8.
inline std::wstring Wide(const char* text) {
    std::wstring wide;
    int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length > 1) {
        wide.resize(static_cast<size_t>(length - 1));
        MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    }
    return wide;
}

// The UTF-16 text in UTF-8; empty for an empty text.
inline std::string Narrow(const wchar_t* text) {
    std::string narrow;
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length > 1) {
        narrow.resize(static_cast<size_t>(length - 1));
        WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
    }
    return narrow;
}
