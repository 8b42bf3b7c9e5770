// windows_gamepad.cpp: gamepads through XInput, mapped to the access layer as the SDL desktop
// maps its controllers (platform/gamepad).
//
// XInput is loaded from the system's own folder when the window first waits, so the program
// runs where there is none and brings no DLL of its own. An idle game without a pad costs
// nothing: nothing polls until the window hears of a new device (WM_DEVICECHANGE, for the
// human-interface class it registers and for any change of the device tree), and only then are
// XInput's slots looked at, for a second, since a pad's driver may announce it before XInput
// has it. While a pad is connected and the window is in front the wait wakes every
// WINDOWS_PAD_POLL_MS to read it; behind another program's window nothing is read (the readings
// would be dropped), so an idle game costs nothing with a pad plugged in either.
#include "platform/windows/windows_gamepad.h"

#include <dbt.h>
#include <xinput.h>

#include "platform/gamepad/gamepad_actions.h"

namespace {

constexpr DWORD WINDOWS_PAD_POLL_MS = 16;
constexpr uint32_t SETTLE_MS = 1000;
// The system's interface class of human-interface devices, which gamepads announce themselves
// in.
constexpr GUID HID_INTERFACE{
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

using GetStateCall = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);

struct Slot {
    bool connected;
    DWORD packet;     // XInput's count of changes, unchanged while nothing moved
    uint32_t buttons; // held at the last reading, as GamepadButton bits
    int8_t stickX;    // where the left stick counts as pressed
    int8_t stickY;
};

struct Pads {
    bool started;
    GetStateCall getState; // null where the system has no XInput
    HDEVNOTIFY watch;
    Slot slots[XUSER_MAX_COUNT];
    bool settling;
    DWORD settleEnd; // GetTickCount's value when the slots stop being looked at
    bool away;       // the window was behind another program's at the last reading
};

Pads pads{};

struct ButtonName {
    WORD xinput;
    uint32_t pad;
};
constexpr ButtonName BUTTONS[] = {
    {XINPUT_GAMEPAD_DPAD_UP, GAMEPAD_UP},
    {XINPUT_GAMEPAD_DPAD_DOWN, GAMEPAD_DOWN},
    {XINPUT_GAMEPAD_DPAD_LEFT, GAMEPAD_LEFT},
    {XINPUT_GAMEPAD_DPAD_RIGHT, GAMEPAD_RIGHT},
    {XINPUT_GAMEPAD_A, GAMEPAD_A},
    {XINPUT_GAMEPAD_B, GAMEPAD_B},
    {XINPUT_GAMEPAD_LEFT_SHOULDER, GAMEPAD_LEFT_SHOULDER},
    {XINPUT_GAMEPAD_RIGHT_SHOULDER, GAMEPAD_RIGHT_SHOULDER},
};

void LoadXInput() {
    // The newest first; each one's XInputGetState reads the same pads.
    const wchar_t* const names[] = {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"};
    for (const wchar_t* name : names) {
        HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (module == nullptr) {
            continue;
        }
        FARPROC call = GetProcAddress(module, "XInputGetState");
        if (call != nullptr) {
            pads.getState = reinterpret_cast<GetStateCall>(reinterpret_cast<void (*)()>(call));
            return;
        }
        FreeLibrary(module);
    }
}

bool AnyConnected() {
    for (const Slot& slot : pads.slots) {
        if (slot.connected) {
            return true;
        }
    }
    return false;
}

void Hand(bool act, DeviceAccessAction action, uint32_t* handed) {
    if (act) {
        CoreAccess(action);
        ++*handed;
    }
}

// One slot now: a pad's first reading only tells where it is; later ones hand its new presses.
uint32_t ReadSlot(DWORD index, bool act) {
    Slot& slot = pads.slots[index];
    XINPUT_STATE state{};
    if (pads.getState(index, &state) != ERROR_SUCCESS) {
        slot = Slot{};
        return 0;
    }
    if (slot.connected && state.dwPacketNumber == slot.packet) {
        return 0;
    }
    act = act && slot.connected;
    slot.connected = true;
    slot.packet = state.dwPacketNumber;
    uint32_t held = 0;
    for (const ButtonName& button : BUTTONS) {
        held |= (state.Gamepad.wButtons & button.xinput) != 0 ? button.pad : 0;
    }
    uint32_t pressed = held & ~slot.buttons;
    slot.buttons = held;
    uint32_t handed = 0;
    DeviceAccessAction action{};
    for (const ButtonName& button : BUTTONS) {
        if ((pressed & button.pad) != 0 && GamepadButtonAction(button.pad, &action)) {
            Hand(act, action, &handed);
        }
    }
    if (GamepadStickAction(&slot.stickX, state.Gamepad.sThumbLX, false, &action)) {
        Hand(act, action, &handed);
    }
    // XInput's stick leans up positive; the access layer's down.
    if (GamepadStickAction(&slot.stickY, -static_cast<int32_t>(state.Gamepad.sThumbLY), true,
                           &action)) {
        Hand(act, action, &handed);
    }
    return handed;
}

} // namespace

void WindowsPadsStart(HWND window) {
    if (pads.started) {
        return;
    }
    pads.started = true;
    LoadXInput();
    if (pads.getState == nullptr) {
        return;
    }
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = HID_INTERFACE;
    pads.watch = RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    for (DWORD index = 0; index < XUSER_MAX_COUNT; ++index) {
        ReadSlot(index, false);
    }
}

void WindowsPadsDeviceChanged() {
    if (pads.getState != nullptr) {
        pads.settling = true;
        pads.settleEnd = GetTickCount() + SETTLE_MS;
    }
}

DWORD WindowsPadsWaitMs(bool inFront) {
    return inFront && (pads.settling || AnyConnected()) ? WINDOWS_PAD_POLL_MS : INFINITE;
}

uint32_t WindowsPadsRead(bool inFront) {
    if (pads.getState == nullptr) {
        return 0;
    }
    if (!inFront) {
        pads.away = true;
        return 0;
    }
    if (pads.settling && static_cast<int32_t>(GetTickCount() - pads.settleEnd) >= 0) {
        pads.settling = false;
    }
    if (pads.away) {
        // Back in front: every slot looked at once, since a pad may have come or gone
        // meanwhile; what was pressed while away counts for nothing.
        pads.away = false;
        for (DWORD index = 0; index < XUSER_MAX_COUNT; ++index) {
            ReadSlot(index, false);
        }
        return 0;
    }
    uint32_t handed = 0;
    for (DWORD index = 0; index < XUSER_MAX_COUNT; ++index) {
        // A slot without a pad is slow to ask: only while a device may have just come.
        if (pads.slots[index].connected || pads.settling) {
            handed += ReadSlot(index, true);
        }
    }
    return handed;
}

void WindowsPadsStop() {
    if (pads.watch != nullptr) {
        UnregisterDeviceNotification(pads.watch);
        pads.watch = nullptr;
    }
}
