// recording.h: what the shell handed to the class registration, the game flow, the default window
// procedure and the accelerator translation, caught at link time so the tests see exactly what the
// shell passed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

struct PenCall {
    bool down;
    int32_t x;
    int32_t y;
};

struct DefaultCall {
    WindowHandle window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    intptr_t result;
};

// A class description as the shell handed it over; the name is copied, as the caller's may go.
struct RegisteredClass {
    WindowClass description;
    std::string className;
};

struct Recording {
    std::vector<RegisteredClass> classes;
    std::vector<PenCall> pens;
    std::vector<DefaultCall> defaults;
    uint32_t acceleratorHits; // key messages the accelerator table turned into commands
};

extern Recording recording;
