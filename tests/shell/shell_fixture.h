// shell_fixture.h: every shell test starts on a fresh headless device with the program's state as
// at process start, and gives back the surface a test left allocated.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/display.h"
#include "interface/layout.h"
#include "platform/headless.h"
#include "shell/app_state.h"

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override { Fresh(HeadlessConfig{}); }

    void TearDown() override {
        HeadlessSetIdleHandler(nullptr, nullptr);
        if (appState.surface != nullptr) {
            FreeMemory(appState.surface);
        }
        appState = AppState{};
    }

    // The device and the program as a new process would find them.
    static void Fresh(const HeadlessConfig& config) {
        if (appState.surface != nullptr) {
            FreeMemory(appState.surface);
        }
        HeadlessReset(config);
        appState = AppState{};
        blockSprite = Sprite{};
        appearFrames = Sprite{};
        removalFrames = Sprite{};
        digitSprite = Sprite{};
        obstacleSprite = Sprite{};
        tileSprite = Sprite{};
    }

    static uint32_t CallsOf(WindowCallKind kind) {
        uint32_t count = 0;
        for (const RecordedCall& call : HeadlessCalls()) {
            count += call.kind == kind ? 1 : 0;
        }
        return count;
    }

    static std::vector<uint8_t> ShownFrame() {
        const uint8_t* memory = HeadlessDisplayMemory();
        return std::vector<uint8_t>(memory, memory + FRAME_BYTES);
    }
};
