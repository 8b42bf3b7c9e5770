// platform_fixture.h: a small module of resources and a recording window procedure for the
// platform tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/platform.h"

namespace fixture {

constexpr uint16_t IMAGE_ID = 136;
constexpr uint16_t ICON_ID = 101;
constexpr uint16_t ACCELERATORS_ID = 2;
constexpr uint32_t COMMAND_ABOUT = 40002;
constexpr uint32_t COMMAND_QUIT = 40000;

inline const uint8_t IMAGE_BYTES[] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 10, 20, 30};
inline const uint8_t OTHER_IMAGE_BYTES[] = {0, 0, 0, 0, 0, 0, 0, 0};
inline const uint8_t TITLE[] = {'T', 'o', 'v', 'r', 'i', 'n'};
inline const uint8_t CLASS_NAME[] = {'T', 'O', 'V', 'R', 'I', 'N'};
// Ctrl+A -> 40002, Ctrl+Q -> 40000, both virtual-key entries.
inline const uint8_t ACCELERATORS[] = {
    ACCEL_VIRTKEY | ACCEL_CONTROL, 0, 'A', 0, 0x42, 0x9C,
    ACCEL_VIRTKEY | ACCEL_CONTROL, 0, 'Q', 0, 0x40, 0x9C,
};
// One 1 x 1 icon and one 2 x 1 icon.
inline const uint8_t ICON_GROUP[] = {
    2,  0, 0, 0,                                                // count
    12, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 3,            // 1 x 1
    16, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 4, 5, 6, 0, 7, 8, 9 // 2 x 1
};

// A string and an image share id 136 on purpose: kinds must not be confused.
inline const uint8_t SAME_ID_STRING[] = {'x'};

inline const ResourceEntry ENTRIES[] = {
    {RESOURCE_STRING, 1, TITLE, sizeof(TITLE)},
    {RESOURCE_STRING, 2, CLASS_NAME, sizeof(CLASS_NAME)},
    {RESOURCE_STRING, IMAGE_ID, SAME_ID_STRING, sizeof(SAME_ID_STRING)},
    {RESOURCE_IMAGE, 137, OTHER_IMAGE_BYTES, sizeof(OTHER_IMAGE_BYTES)},
    {RESOURCE_IMAGE, IMAGE_ID, IMAGE_BYTES, sizeof(IMAGE_BYTES)},
    {RESOURCE_ICON_GROUP, ICON_ID, ICON_GROUP, sizeof(ICON_GROUP)},
    {RESOURCE_ACCELERATORS, ACCELERATORS_ID, ACCELERATORS, sizeof(ACCELERATORS)},
};

inline const ModuleRecord MODULE{ENTRIES, sizeof(ENTRIES) / sizeof(ENTRIES[0])};

struct Received {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    uint32_t time; // the tick count when the procedure was called
};

// Every message the test window's procedure was called with, in order.
inline std::vector<Received>& Log() {
    static std::vector<Received> log;
    return log;
}

inline intptr_t RecordingProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                                   intptr_t lParam) {
    Log().push_back(Received{message, wParam, lParam, GetTickCount()});
    return DefWindowProc(window, message, wParam, lParam);
}

inline uint16_t RegisterTestClass(const char* name) {
    WindowClass windowClass{CS_VREDRAW | CS_HREDRAW,
                            RecordingProcedure,
                            0,
                            0,
                            &MODULE,
                            LoadIcon(&MODULE, ICON_ID),
                            nullptr,
                            GetStockObject(WHITE_BRUSH),
                            nullptr,
                            name};
    return RegisterClass(&windowClass);
}

// A class and a visible default window, as the game's start makes them.
inline WindowHandle MakeMainWindow(const char* className = "TOVRIN", const char* title = "Tovrin") {
    RegisterTestClass(className);
    return CreateWindowEx(0, className, title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, &MODULE, nullptr);
}

// The message names taken by the window procedure, without the creation message.
inline std::vector<uint32_t> LoggedMessages() {
    std::vector<uint32_t> messages;
    for (const Received& received : Log()) {
        if (received.message != WM_CREATE) {
            messages.push_back(received.message);
        }
    }
    return messages;
}

// Every test starts on a fresh device with an empty log.
class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessReset();
        Log().clear();
    }
};

} // namespace fixture
