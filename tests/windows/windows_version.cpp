// windows_version.cpp: what version of Windows a program with the game's manifest is told it
// runs on, for the Windows window tests: "system" is the kernel's own answer (RtlGetVersion),
// "program" the one the manifest's declared systems allow (GetVersionExW). One line each,
// "NAME MAJOR.MINOR.BUILD".
#include <windows.h>

#include <cstdio>

namespace {

using RtlGetVersionCall = LONG(WINAPI*)(OSVERSIONINFOW*);

void Print(const char* name, const OSVERSIONINFOW& info) {
    std::printf("%s %lu.%lu.%lu\n", name, info.dwMajorVersion, info.dwMinorVersion,
                info.dwBuildNumber);
}

} // namespace

int main() {
    OSVERSIONINFOW system{};
    system.dwOSVersionInfoSize = sizeof system;
    auto rtlGetVersion = reinterpret_cast<RtlGetVersionCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    if (rtlGetVersion == nullptr || rtlGetVersion(&system) != 0) {
        return 1;
    }
    Print("system", system);
    OSVERSIONINFOW program{};
    program.dwOSVersionInfoSize = sizeof program;
    if (!GetVersionExW(&program)) {
        return 1;
    }
    Print("program", program);
    return 0;
}
