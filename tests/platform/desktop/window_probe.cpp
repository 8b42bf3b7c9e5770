// window_probe.cpp: a tiny program on the desktop device that the real-window tests drive.
//
// It starts like the game does (a second start hands over to the first with WM_USER), shows a
// known pattern (with PROBE_LIVE set it inverts the cell under each pen-down), and reports on
// its standard output, one line each, what reaches its window: "ready", "down X Y", "up X Y",
// "key VK", "command ID", "user WPARAM LPARAM", "killfocus", "close", "hidden" when the H key
// made it hide its window as the game's minimise button does, "box ANSWER" after each of the
// PROBE_MESSAGE_BOX message boxes it shows one after another when that is set (a count; 1 when
// it is no number), and "handed over" when it found a running copy instead.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/platform.h"
#include "tests/platform/desktop/probe_pattern.h"

namespace {

constexpr const char* PROBE_CLASS = "TOVRINPROBE";
constexpr const char* PROBE_TITLE = "Tovrin Probe";

// Icon group 101: a 32 x 32 and a 48 x 48 icon, so the window must pick the larger.
std::vector<uint8_t> MakeIconGroup() {
    std::vector<uint8_t> bytes;
    auto word = [&bytes](uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<uint8_t>(value >> shift));
        }
    };
    word(2);
    for (uint32_t side : {32u, 48u}) {
        word(8 + side * side * 4);
        word(side);
        word(side);
        for (uint32_t i = 0; i < side * side; ++i) {
            bytes.insert(bytes.end(), {0, 200, 100, static_cast<uint8_t>(side * 4)});
        }
    }
    return bytes;
}

const std::vector<uint8_t> ICON_GROUP = MakeIconGroup();
// Accelerator table 2, the game's own: Ctrl+A gives command 40002, Ctrl+Q 40000.
const uint8_t ACCELERATORS[] = {
    ACCEL_VIRTKEY | ACCEL_CONTROL, 0, 'A', 0, 0x42, 0x9C,
    ACCEL_VIRTKEY | ACCEL_CONTROL, 0, 'Q', 0, 0x40, 0x9C,
};
const ResourceEntry ENTRIES[] = {
    {RESOURCE_ICON_GROUP, 101, ICON_GROUP.data(), static_cast<uint32_t>(ICON_GROUP.size())},
    {RESOURCE_ACCELERATORS, 2, ACCELERATORS, sizeof ACCELERATORS},
};

void Report(const char* format, unsigned long first = 0, long second = 0) {
    std::printf(format, first, second);
    std::printf("\n");
    std::fflush(stdout);
}

bool inverted[PROBE_CELLS] = {};
bool live = false; // PROBE_LIVE: pen-downs invert their cells

void Present() {
    auto* memory = static_cast<uint8_t*>(GXBeginDraw());
    if (memory == nullptr) {
        return;
    }
    FillProbePattern(memory, inverted);
    GXEndDraw();
}

intptr_t ProbeProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    uint32_t point = static_cast<uint32_t>(lParam);
    switch (message) {
    case WM_LBUTTONDOWN: {
        int32_t x = static_cast<int32_t>(point & 0xFFFF);
        int32_t y = static_cast<int32_t>(point >> 16);
        int32_t cell = x / PROBE_CELL + (y / PROBE_CELL) * (PROBE_WIDTH / PROBE_CELL);
        if (live && cell >= 0 && cell < PROBE_CELLS) {
            inverted[cell] = !inverted[cell];
            Present();
        }
        Report("down %lu %ld", point & 0xFFFF, static_cast<long>(point >> 16));
        return 0;
    }
    case WM_LBUTTONUP:
        Report("up %lu %ld", point & 0xFFFF, static_cast<long>(point >> 16));
        return 0;
    case WM_KEYDOWN:
        Report("key %lu", wParam);
        if (wParam == 'S') {
            // A long handler, as an animation is: the host's events wait meanwhile.
            Report("sleeping");
            Sleep(1500);
        }
        if (wParam == 'H') {
            Report("hidden");
            SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE);
        }
        return 0;
    case WM_COMMAND:
        Report("command %lu", wParam);
        return 0;
    case WM_USER:
        Report("user %lu %ld", wParam, static_cast<long>(lParam));
        SetWindowPos(window, HWND_TOP, 0, 0, 240, 320, SWP_SHOWWINDOW | SWP_NOSIZE);
        Present();
        return 0;
    case WM_KILLFOCUS:
        // As the game suspends: hidden, last in the z-order, size kept.
        Report("killfocus");
        SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE);
        return 0;
    case WM_PAINT:
        return 0;
    case WM_CLOSE:
        Report("close");
        PostQuitMessage(0);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

} // namespace

const ModuleRecord PROGRAM_MODULE{ENTRIES, 2};

int32_t WinMain(InstanceHandle instance, InstanceHandle, const char*, int32_t showCommand) {
    if (WindowHandle running = FindWindow(PROBE_CLASS, PROBE_TITLE)) {
        PostMessage(running, WM_USER, 0, 0);
        Report("handed over");
        return 0;
    }
    WindowClass windowClass{};
    windowClass.style = CS_VREDRAW | CS_HREDRAW;
    windowClass.procedure = ProbeProcedure;
    windowClass.instance = instance;
    windowClass.icon = LoadIcon(instance, 101);
    windowClass.background = GetStockObject(WHITE_BRUSH);
    windowClass.className = PROBE_CLASS;
    if (RegisterClass(&windowClass) == 0) {
        return 0;
    }
    WindowHandle window =
        CreateWindowEx(0, PROBE_CLASS, PROBE_TITLE, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return 0;
    }
    live = std::getenv("PROBE_LIVE") != nullptr;
    ShowWindow(window, showCommand);
    GXOpenDisplay(window, GX_FULLSCREEN);
    Present();
    Report("ready");
    if (const char* boxes = std::getenv("PROBE_MESSAGE_BOX")) {
        int count = std::max(1, std::atoi(boxes));
        for (int i = 0; i < count; ++i) {
            // The start-up error message of the game, with no owner.
            int32_t answer = MessageBox(nullptr, "Could not modify the window.", "Error", MB_OK);
            Report("box %lu", static_cast<unsigned long>(answer));
        }
    }
    AcceleratorHandle accelerators = LoadAccelerators(instance, 2);
    Message message{};
    while (GetMessage(&message, nullptr, 0, 0) != 0) {
        if (TranslateAccelerator(message.window, accelerators, &message) == 0) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    GXCloseDisplay();
    return static_cast<int32_t>(message.wParam);
}
