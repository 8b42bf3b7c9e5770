// windows_console.cpp: where a windowed program's words reach someone: its output or error as it
// was sent (a file, a pipe), or else the console of the program that started it; and a start-up
// failure shown in a message box too, since a program started from the Start menu has neither.
#include <windows.h>

#include <cwctype>
#include <string>

#include "platform/windows/windows_device.h"
#include "platform/windows/windows_text.h"

void WindowsPrint(bool error, const char* text) {
    HANDLE out = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD type =
        out == nullptr || out == INVALID_HANDLE_VALUE ? FILE_TYPE_UNKNOWN : GetFileType(out);
    DWORD mode = 0;
    bool usable = type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE ||
                  (type == FILE_TYPE_CHAR && GetConsoleMode(out, &mode));
    if (!usable) {
        // Attached once: a second attach fails, but the console is there.
        if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) {
            return;
        }
        out = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
        if (out == INVALID_HANDLE_VALUE) {
            return;
        }
    }
    // Lines end as Windows text does.
    std::string lines;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') {
            lines += '\r';
        }
        lines += *c;
    }
    DWORD written = 0;
    WriteFile(out, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
}

void WindowsStartFailed(const char* what) {
    WindowsPrint(true, (std::string("tovrin: ") + what + "\n").c_str());
    std::wstring text = Wide(what) + L".";
    text[0] = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(text[0])));
    MessageBoxW(nullptr, text.c_str(), L"Tovrin", MB_OK | MB_ICONERROR);
}
