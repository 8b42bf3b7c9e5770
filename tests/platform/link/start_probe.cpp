// start_probe.cpp: one start of a program that keeps to a single copy, made the way the shell's
// start makes it, on the platform core, the headless device and the real link.
//
// start_probe DIRECTORY DISPLAY WAIT_MS OPEN_MS GO_FD: waits until GO_FD ends (so that many
// starts go at the same moment), then WAIT_MS more; looks for the running copy. Found: asks it
// to come forward, prints "handed over" and ends with 0. Not found: takes OPEN_MS to open its
// window (as a real window takes its time to appear), creates it, prints "running" and serves
// the link until its standard input ends; then prints "resumes N", the requests to come
// forward that reached its window, and ends with 0.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/headless.h"
#include "platform/link/link.h"
#include "platform/platform.h"

namespace {

constexpr const char* CLASS_NAME = "TOVRIN";
constexpr const char* TITLE = "Tovrin";

int32_t resumes = 0;

intptr_t ProbeProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == WM_USER) {
        if (wParam == 0 && lParam == 0) {
            resumes++;
        } else {
            std::printf("unexpected %lu %ld\n", static_cast<unsigned long>(wParam),
                        static_cast<long>(lParam));
        }
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

void Line(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s DIRECTORY DISPLAY WAIT_MS OPEN_MS GO_FD\n", argv[0]);
        return 2;
    }
    int go = std::atoi(argv[5]);
    char byte = 0;
    while (read(go, &byte, 1) > 0) {
    }
    close(go);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[3])));

    HeadlessReset();
    LinkConfigure(argv[1], argv[2]);
    WindowHandle running = FindWindow(CLASS_NAME, TITLE);
    if (running != nullptr) {
        Line(PostMessage(running, WM_USER, 0, 0) != 0 ? "handed over" : "not handed over");
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[4])));
    WindowClass windowClass{};
    windowClass.procedure = ProbeProcedure;
    windowClass.className = CLASS_NAME;
    if (RegisterClass(&windowClass) == 0 ||
        CreateWindowEx(0, CLASS_NAME, TITLE, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr,
                       nullptr) == nullptr) {
        Line("no window");
        return 1;
    }
    Line("running");
    for (;;) {
        pollfd watch[2] = {{LinkWaitHandle(), POLLIN, 0}, {0, POLLIN, 0}};
        poll(watch, 2, 1000);
        LinkService();
        HeadlessPump();
        if (watch[1].revents != 0 && read(0, &byte, 1) <= 0) {
            break;
        }
    }
    std::printf("resumes %d\n", resumes);
    LinkShutdown();
    return 0;
}
