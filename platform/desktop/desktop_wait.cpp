// desktop_wait.cpp: the display connection's descriptor, the signals that ask the program to
// end, and the sleep on both and the link.
#include "platform/desktop/desktop_wait.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>

#include <ctime>
#include <initializer_list>
#include <vector>

namespace {

using WaylandGetFd = int (*)(void*);

volatile sig_atomic_t closeSignalled = 0;
bool closeTaken = false;   // the close was handed to the core
bool signalsTaken = false; // the handlers are in place
sigset_t closeSignals;     // SIGHUP, SIGTERM, SIGINT once taken; empty before

void OnCloseSignal(int) {
    closeSignalled = 1;
}

// libwayland-client is already loaded by SDL for a Wayland window; look its call up there
// rather than link the program against it.
WaylandGetFd FindWaylandGetFd() {
    void* symbol = dlsym(RTLD_DEFAULT, "wl_display_get_fd");
    if (symbol == nullptr) {
        if (void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD)) {
            symbol = dlsym(library, "wl_display_get_fd");
        }
    }
    return reinterpret_cast<WaylandGetFd>(symbol);
}

// The close signals are held back only between the look at the flag and the wait, which lets
// them through again as it begins: one that comes just before the wait still ends it. Once the
// close was handed over, waits are waits again.
uint32_t Wait(int display, int link, int gamepad, pollfd* extra, int extraCount,
              const timespec* timeout) {
    if (!signalsTaken) {
        sigemptyset(&closeSignals);
    }
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &closeSignals, &previous);
    uint32_t woke = 0;
    bool closePending = closeSignalled != 0 && !closeTaken;
    for (int i = 0; i < extraCount; ++i) {
        extra[i].revents = 0;
    }
    if (!closePending) {
        // Kept between waits: the wait for input runs after every message.
        static std::vector<pollfd> watched;
        watched.assign({{display, POLLIN, 0}, {link, POLLIN, 0}, {gamepad, POLLIN, 0}});
        watched.insert(watched.end(), extra, extra + extraCount);
        // ppoll() passes over negative descriptors by itself.
        if (ppoll(watched.data(), watched.size(), timeout, &previous) > 0) {
            woke |= display >= 0 && watched[0].revents != 0 ? WOKE_DISPLAY : 0;
            woke |= link >= 0 && watched[1].revents != 0 ? WOKE_LINK : 0;
            woke |= gamepad >= 0 && watched[2].revents != 0 ? WOKE_GAMEPAD : 0;
            for (int i = 0; i < extraCount; ++i) {
                extra[i].revents = watched[3 + i].revents;
                woke |= extra[i].fd >= 0 && extra[i].revents != 0 ? WOKE_ACCESS : 0;
            }
        }
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return woke | (closeSignalled != 0 && !closeTaken ? WOKE_CLOSE : 0);
}

} // namespace

int DisplayWaitHandle(SDL_Window* window) {
    if (window == nullptr) {
        return -1;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) {
        return -1;
    }
    switch (info.subsystem) {
#if defined(SDL_VIDEO_DRIVER_X11)
    case SDL_SYSWM_X11:
        return info.info.x11.display != nullptr ? ConnectionNumber(info.info.x11.display) : -1;
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    case SDL_SYSWM_WAYLAND:
        if (WaylandGetFd getFd = FindWaylandGetFd(); getFd != nullptr && info.info.wl.display) {
            return getFd(info.info.wl.display);
        }
        return -1;
#endif
    default:
        return -1;
    }
}

uint32_t WaitForHandles(int display, int link, int32_t timeoutMs) {
    return WaitForHandles(display, link, -1, timeoutMs);
}

uint32_t WaitForHandles(int display, int link, int gamepad, int32_t timeoutMs) {
    return WaitForHandles(display, link, gamepad, nullptr, 0, timeoutMs);
}

uint32_t WaitForHandles(int display, int link, int gamepad, pollfd* extra, int extraCount,
                        int32_t timeoutMs) {
    if (timeoutMs < 0) {
        return Wait(display, link, gamepad, extra, extraCount, nullptr);
    }
    timespec timeout{static_cast<time_t>(timeoutMs / 1000),
                     static_cast<long>(timeoutMs % 1000) * 1000000L};
    return Wait(display, link, gamepad, extra, extraCount, &timeout);
}

uint32_t WaitForHandlesUs(int display, int link, int64_t timeoutUs) {
    return WaitForHandlesUs(display, link, nullptr, 0, timeoutUs);
}

uint32_t WaitForHandlesUs(int display, int link, pollfd* extra, int extraCount, int64_t timeoutUs) {
    if (timeoutUs < 0) {
        return Wait(display, link, -1, extra, extraCount, nullptr);
    }
    timespec timeout{static_cast<time_t>(timeoutUs / 1000000),
                     static_cast<long>(timeoutUs % 1000000) * 1000L};
    return Wait(display, link, -1, extra, extraCount, &timeout);
}

void TakeCloseSignals() {
    if (signalsTaken) {
        return;
    }
    sigemptyset(&closeSignals);
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    action.sa_flags = SA_RESTART; // the waits above end on a signal all the same
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGHUP, SIGTERM, SIGINT}) {
        // Whoever started the game may have ignored one (nohup, a service manager, a shell's
        // background job): it stays ignored, and the waits never hold it back.
        struct sigaction inherited {};
        if (sigaction(signal, nullptr, &inherited) != 0 || inherited.sa_handler == SIG_IGN) {
            continue;
        }
        sigaddset(&closeSignals, signal);
        sigaction(signal, &action, nullptr);
    }
    signalsTaken = true;
}

bool CloseSignalled() {
    return closeSignalled != 0;
}

bool TakeCloseSignal() {
    if (closeSignalled == 0 || closeTaken) {
        return false;
    }
    closeTaken = true;
    return true;
}
