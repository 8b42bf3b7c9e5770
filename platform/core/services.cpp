// services.cpp: memory, time, the random generator, hit tests, message boxes, and the reset.
#include <cstdlib>

#include "platform/core/core.h"
#include "platform/device.h"
#include "platform/link/link.h"

CoreHooks coreHooks{};

namespace {

// The generator is a 32-bit linear congruential one (multiplier 1664525, increment
// 1013904223, modulo 2^32). Its low bits are weak, so a draw is bits 16..30 of the state:
// uniform over 0..32767, and the same seed always replays the same draws.
constexpr uint32_t RANDOM_MULTIPLIER = 1664525u;
constexpr uint32_t RANDOM_INCREMENT = 1013904223u;
constexpr uint32_t UNSEEDED_STATE = 1; // as a runtime that was never seeded

struct ServicesState {
    uint32_t randomState = UNSEEDED_STATE;
    uint32_t randomDraws = 0;
    uint32_t allocations = 0;
    uint32_t frees = 0;
    bool startSeedGiven = false; // the device gave the seed the start's first SeedRandom takes
    uint32_t startSeed = 0;
};

ServicesState services;
CoreHandheld handheld;

} // namespace

int32_t MessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t flags) {
    (void)owner;
    const char* shownText = text != nullptr ? text : "";
    const char* shownCaption = caption != nullptr ? caption : "";
    if (coreHooks.messageBox != nullptr) {
        coreHooks.messageBox(shownText, shownCaption, flags);
    }
    // One OK button whatever the flags: the program asks for nothing else.
    return DeviceMessageBox(shownText, shownCaption);
}

void* AllocateMemory(size_t size) {
    if (CoreFails(FAULT_ALLOCATION)) {
        return nullptr;
    }
    void* block = std::malloc(size != 0 ? size : 1);
    if (block != nullptr) {
        services.allocations++;
    }
    return block;
}

void FreeMemory(void* block) {
    if (block != nullptr) {
        services.frees++;
        std::free(block);
    }
}

int32_t PointInRect(const Rect* rect, int32_t x, int32_t y) {
    if (rect == nullptr) {
        return 0;
    }
    if (coreHooks.pointInRect != nullptr) {
        coreHooks.pointInRect(*rect, x, y);
    }
    return rect->left <= x && x < rect->right && rect->top <= y && y < rect->bottom ? 1 : 0;
}

void Sleep(uint32_t milliseconds) {
    // A fast replay skips the game's pauses; nothing waits on them but the player.
    if (!CoreJournalFast()) {
        DeviceSleep(milliseconds);
    }
}
uint32_t GetTickCount() {
    return DeviceTicks();
}

void SeedRandom(uint32_t seed) {
    if (services.startSeedGiven) {
        services.startSeedGiven = false;
        seed = services.startSeed;
    }
    services.randomState = CoreJournalSeed(seed);
}

void CoreGiveStartSeed(uint32_t seed) {
    services.startSeedGiven = true;
    services.startSeed = seed;
}

uint32_t CoreRandomState() {
    return services.randomState;
}
void CoreSetRandomState(uint32_t value) {
    services.randomState = value;
}

int32_t RandomDraw() {
    services.randomDraws++;
    services.randomState = services.randomState * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
    return static_cast<int32_t>((services.randomState >> 16) & RANDOM_MAX);
}

void CoreRecordCall(WindowCallKind kind, WindowHandle window, uintptr_t insertAfter, int32_t x,
                    int32_t y, int32_t width, int32_t height, uint32_t flags, uintptr_t rawHandle) {
    if (coreHooks.windowCall != nullptr) {
        coreHooks.windowCall(
            RecordedCall{kind, window, insertAfter, x, y, width, height, flags, rawHandle});
    }
}

bool CoreFails(CoreFault fault) {
    return coreHooks.fails != nullptr && coreHooks.fails(fault);
}

CoreHandheld& CoreHandheldState() {
    return handheld;
}

uint32_t CoreAllocations() {
    return services.allocations;
}
uint32_t CoreFrees() {
    return services.frees;
}
uint32_t CoreRandomDraws() {
    return services.randomDraws;
}

void CoreResetServices() {
    services = ServicesState{};
    handheld = CoreHandheld{};
}

void CoreReset() {
    LinkShutdown();
    CoreResetWindows();
    CoreResetDisplay();
    CoreResetServices();
    CoreResetJournal();
    coreHooks = CoreHooks{};
}
