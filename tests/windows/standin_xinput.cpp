// standin_xinput.cpp: a stand-in xinput1_4.dll that a test puts in the Wine prefix's system
// folder: one pad in slot 0 whose state the test writes to the file TOVRIN_PAD_SCRIPT names, as
// one line "CONNECTED BUTTONS LX LY PACKET" (decimal), and every reading counted in the file
// beside it with ".reads" added (ten digits and a newline), so that a test sees when the
// program asks.
#include <windows.h>

#include <xinput.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

unsigned long reads = 0;
HANDLE counted = INVALID_HANDLE_VALUE;

std::string ScriptPath() {
    const char* path = std::getenv("TOVRIN_PAD_SCRIPT");
    return path != nullptr ? path : "";
}

} // namespace

extern "C" __declspec(dllexport) DWORD WINAPI XInputGetState(DWORD index, XINPUT_STATE* state) {
    std::string script = ScriptPath();
    ++reads;
    // Written in place, always as wide, so that a reader never finds the file empty.
    if (counted == INVALID_HANDLE_VALUE) {
        counted = CreateFileA((script + ".reads").c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (counted != INVALID_HANDLE_VALUE) {
        char line[16];
        int length = std::snprintf(line, sizeof line, "%010lu\n", reads);
        OVERLAPPED start{};
        DWORD written = 0;
        WriteFile(counted, line, static_cast<DWORD>(length), &written, &start);
    }
    int connected = 0;
    unsigned buttons = 0;
    int lx = 0;
    int ly = 0;
    unsigned long packet = 0;
    if (FILE* file = std::fopen(script.c_str(), "r")) {
        if (std::fscanf(file, "%d %u %d %d %lu", &connected, &buttons, &lx, &ly, &packet) != 5) {
            connected = 0;
        }
        std::fclose(file);
    }
    if (index != 0 || connected == 0) {
        return ERROR_DEVICE_NOT_CONNECTED;
    }
    *state = XINPUT_STATE{};
    state->dwPacketNumber = packet;
    state->Gamepad.wButtons = static_cast<WORD>(buttons);
    state->Gamepad.sThumbLX = static_cast<SHORT>(lx);
    state->Gamepad.sThumbLY = static_cast<SHORT>(ly);
    return ERROR_SUCCESS;
}
