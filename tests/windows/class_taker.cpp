// class_taker.cpp: linked into the Windows probe, it takes the probe's window class before the
// program starts when PROBE_TAKE_CLASS is set, so that the device's own registration fails as
// a system short of resources would fail it.
#include <windows.h>

#include <cstdlib>

namespace {

// Before main(), when asked.
bool TakeClass() {
    if (std::getenv("PROBE_TAKE_CLASS") == nullptr) {
        return false;
    }
    WNDCLASSEXW description{};
    description.cbSize = sizeof(description);
    description.lpfnWndProc = DefWindowProcW;
    description.hInstance = GetModuleHandleW(nullptr);
    description.lpszClassName = L"TOVRINPROBE";
    return RegisterClassExW(&description) != 0;
}

const bool taken = TakeClass();

} // namespace
