// windows_sleep.cpp: the pauses between animation steps on Windows, on time and in the middle of
// a handler still answering what the system sends (the session's end).
//
// The system's tick is 15.6 ms and the steps are 4 to 20 ms. A high-resolution waitable timer
// (Windows 10 1803 and later) wakes on time without touching the system's tick. Where there is
// none, the finer tick comes from winmm, loaded from the system's own folder only (a winmm.dll
// beside the program is never looked at: it is no KnownDLL), and is held from a handler's first
// pause to its end, not asked for and given back at every step.
#include <windows.h>

#include "platform/device.h"
#include "platform/windows/windows_device.h"

namespace {

using PeriodCall = UINT(WINAPI*)(UINT);

struct SleepState {
    bool started;
    HANDLE timer;           // the high-resolution timer, or null
    PeriodCall beginPeriod; // winmm's, where there is no such timer
    PeriodCall endPeriod;
    bool periodHeld;
};

SleepState sleeper{};

// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, which older SDK headers lack.
constexpr DWORD HIGH_RESOLUTION_TIMER = 0x00000002;

void StartSleeping() {
    sleeper.started = true;
    sleeper.timer =
        CreateWaitableTimerExW(nullptr, nullptr, HIGH_RESOLUTION_TIMER, TIMER_ALL_ACCESS);
    if (sleeper.timer != nullptr) {
        return;
    }
    HMODULE winmm = LoadLibraryExW(L"winmm.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (winmm == nullptr) {
        return;
    }
    sleeper.beginPeriod = reinterpret_cast<PeriodCall>(
        reinterpret_cast<void (*)()>(GetProcAddress(winmm, "timeBeginPeriod")));
    sleeper.endPeriod = reinterpret_cast<PeriodCall>(
        reinterpret_cast<void (*)()>(GetProcAddress(winmm, "timeEndPeriod")));
    if (sleeper.beginPeriod == nullptr || sleeper.endPeriod == nullptr) {
        sleeper.beginPeriod = nullptr;
        sleeper.endPeriod = nullptr;
    }
}

// Waits until `handle` is signalled or `milliseconds` pass, handing what other programs and
// the system send the window to its procedure meanwhile; posted input waits for the handler's
// end. Returns early once the session ends.
void WaitServingSent(HANDLE handle, DWORD milliseconds) {
    DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds || WindowsSessionEnding()) {
            return;
        }
        DWORD woke = MsgWaitForMultipleObjectsEx(handle != nullptr ? 1 : 0, &handle,
                                                 milliseconds - elapsed, QS_SENDMESSAGE, 0);
        if (woke == WAIT_OBJECT_0 + (handle != nullptr ? 1 : 0)) {
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        } else {
            return;
        }
    }
}

} // namespace

void DeviceSleep(uint32_t milliseconds) {
    if (WindowsSessionEnding()) {
        return;
    }
    if (!sleeper.started) {
        StartSleeping();
    }
    if (sleeper.timer != nullptr) {
        LARGE_INTEGER due{};
        due.QuadPart = -static_cast<LONGLONG>(milliseconds) * 10000; // relative, in 100 ns
        if (SetWaitableTimer(sleeper.timer, &due, 0, nullptr, nullptr, FALSE)) {
            // The timer ends the wait; the bound is only a guard against a timer that never
            // fires.
            WaitServingSent(sleeper.timer, milliseconds + 1000);
            return;
        }
    }
    if (sleeper.beginPeriod != nullptr && !sleeper.periodHeld) {
        sleeper.periodHeld = sleeper.beginPeriod(1) == 0;
    }
    WaitServingSent(nullptr, milliseconds);
}

void WindowsEndPauses() {
    if (sleeper.periodHeld) {
        sleeper.endPeriod(1);
        sleeper.periodHeld = false;
    }
}
