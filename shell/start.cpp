// start.cpp: the entry point, the single-copy rule, the full-screen main window and the message
// loop.
#include "display/display.h"
#include "interface/compose.h"
#include "interface/targets.h"
#include "shell/app_state.h"
#include "shell/shell.h"

namespace {

constexpr uint32_t FULL_SCREEN_FLAGS = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON;

void ShowStartError(const char* text) {
    MessageBox(nullptr, text, "Error", MB_OK);
}

} // namespace

uint16_t RegisterWindowClass(InstanceHandle instance, const char* className) {
    WindowClass windowClass{};
    windowClass.style = CS_VREDRAW | CS_HREDRAW;
    windowClass.procedure = MainWndProc;
    windowClass.classExtraBytes = 0;
    windowClass.windowExtraBytes = 0;
    windowClass.instance = instance;
    windowClass.icon = LoadIcon(instance, ICON_APPLICATION);
    windowClass.cursor = nullptr;
    windowClass.background = GetStockObject(WHITE_BRUSH);
    windowClass.menuName = nullptr;
    windowClass.className = className;
    return RegisterClass(&windowClass);
}

bool StartInstance(InstanceHandle instance, int32_t showCommand) {
    appState.instance = instance;

    char title[MAX_LOADSTRING];
    char className[MAX_LOADSTRING];
    LoadString(instance, STRING_TITLE, title, MAX_LOADSTRING);
    LoadString(instance, STRING_CLASS_NAME, className, MAX_LOADSTRING);

    // A copy already running, shown or hidden, is asked to come forward and this one ends.
    WindowHandle running = FindWindow(className, title);
    if (running != nullptr) {
        PostMessage(running, WM_RESUME, 0, 0);
        return false;
    }

    if (RegisterWindowClass(instance, className) == 0) {
        return false;
    }
    WindowHandle window =
        CreateWindowEx(0, className, title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return false;
    }
    appState.mainWindow = window;

    Rect created{};
    GetWindowRect(window, &created);
    if (SHFullScreen(window, FULL_SCREEN_FLAGS) == 0) {
        ShowStartError("Could not modify the window.");
        return false;
    }
    // Keep the left edge and grow upward over the task bar that is now hidden.
    MoveWindow(window, created.left, 0, created.right, created.bottom + created.top, 1);
    ShowWindow(window, showCommand);

    SeedRandom(GetTickCount());

    auto* surface = static_cast<ScreenSurface*>(AllocateMemory(sizeof(ScreenSurface)));
    if (surface == nullptr) {
        ShowStartError("Not enough memory to start the game.");
        return false;
    }
    appState.surface = InitSurface(surface, window);
    // A failed check has shown its own message.
    if (CheckSurface(surface) != 0) {
        return false;
    }
    OpenDisplay(surface, window);
    ComposeScreen();
    Present(surface);
    // The first screen's targets, before any message: a device may show the focus at once.
    PublishGameTargets();
    return true;
}

int32_t WinMain(InstanceHandle instance, InstanceHandle, const char*, int32_t showCommand) {
    if (!StartInstance(instance, showCommand)) {
        return 0;
    }
    AcceleratorHandle accelerators = LoadAccelerators(instance, ACCELERATORS_MAIN);
    Message message{};
    while (GetMessage(&message, nullptr, 0, 0) != 0) {
        if (TranslateAccelerator(message.window, accelerators, &message) == 0) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    return static_cast<int32_t>(message.wParam);
}
