// reference_win32.cpp: the minimal Win32 program the Windows device is measured against: a
// window titled "Reference" whose client area is the 240 x 320 picture at three times its size,
// each frame sent whole with StretchDIBits from 5-6-5 pixels, and a message loop that blocks in
// GetMessage. With --presents it measures its presents as windows_presents does; without, it
// shows one frame and waits, for the start-up figure.
#include <windows.h>

#include <cstring>
#include <vector>

#include "bench/windows/win32_clock.h"

namespace {

constexpr int SCALE = 3;

struct FrameInfo {
    BITMAPINFOHEADER header;
    DWORD masks[3];
};

HWND window = nullptr;
const std::vector<uint8_t>* shown = nullptr;

void Draw(HDC dc, const std::vector<uint8_t>& frame) {
    FrameInfo info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = 240;
    info.header.biHeight = -320;
    info.header.biPlanes = 1;
    info.header.biBitCount = 16;
    info.header.biCompression = BI_BITFIELDS;
    info.masks[0] = 0xF800;
    info.masks[1] = 0x07E0;
    info.masks[2] = 0x001F;
    StretchDIBits(dc, 0, 0, 240 * SCALE, 320 * SCALE, 0, 0, 240, 320, frame.data(),
                  reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
}

void Show(const std::vector<uint8_t>& frame) {
    shown = &frame;
    HDC dc = GetDC(window);
    Draw(dc, frame);
    ReleaseDC(window, dc);
}

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        if (shown != nullptr) {
            Draw(dc, *shown);
        }
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

int main(int argc, char** argv) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW description{};
    description.cbSize = sizeof(description);
    description.lpfnWndProc = Procedure;
    description.hInstance = instance;
    description.lpszClassName = L"TovrinReference";
    RegisterClassExW(&description);
    RECT rect{0, 0, 240 * SCALE, 320 * SCALE};
    AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
    window = CreateWindowExW(0, L"TovrinReference", L"Reference", WS_OVERLAPPEDWINDOW,
                             CW_USEDEFAULT, CW_USEDEFAULT, rect.right - rect.left,
                             rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
    std::vector<uint8_t> a;
    std::vector<uint8_t> b;
    std::vector<uint8_t> cell;
    BenchFrames(&a, &b, &cell);
    ShowWindow(window, SW_SHOWNORMAL);
    Show(a);
    if (argc > 1 && std::strcmp(argv[1], "--presents") == 0) {
        for (int i = 0; i < 30; ++i) {
            Show((i & 1) != 0 ? a : b);
        }
        BenchPresents("full", a, b, Show);
        BenchPresents("cell", a, cell, Show);
        return 0;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
