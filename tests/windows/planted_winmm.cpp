// planted_winmm.cpp: a stand-in winmm.dll that a test puts beside the Windows program, as an
// attacker could in a download folder: loaded, it leaves a file "planted-loaded" beside itself.
// It answers the timer calls a program may import from winmm, so that a program that loads it
// starts all the same and the file tells.
// Its own declarations of the timer calls, not the system header's imported ones.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

extern "C" __declspec(dllexport) UINT WINAPI timeBeginPeriod(UINT) {
    return 0;
}

extern "C" __declspec(dllexport) UINT WINAPI timeEndPeriod(UINT) {
    return 0;
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        wchar_t path[MAX_PATH] = {};
        DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
        std::wstring marker(path, length);
        marker = marker.substr(0, marker.find_last_of(L"\\/") + 1) + L"planted-loaded";
        HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
    }
    return TRUE;
}
