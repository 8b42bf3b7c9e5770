// desktop_wait.cpp: the display connection's descriptor and the sleep on it and the link.
#include "platform/desktop/desktop_wait.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>

namespace {

using WaylandGetFd = int (*)(void*);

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

uint32_t WaitForHandles(int display, int link, int gamepad, int32_t timeoutMs) {
    pollfd watched[3] = {{display, POLLIN, 0}, {link, POLLIN, 0}, {gamepad, POLLIN, 0}};
    // poll() passes over negative descriptors by itself.
    if (poll(watched, 3, timeoutMs < 0 ? -1 : timeoutMs) <= 0) {
        return 0;
    }
    uint32_t woke = 0;
    woke |= display >= 0 && watched[0].revents != 0 ? WOKE_DISPLAY : 0;
    woke |= link >= 0 && watched[1].revents != 0 ? WOKE_LINK : 0;
    woke |= gamepad >= 0 && watched[2].revents != 0 ? WOKE_GAMEPAD : 0;
    return woke;
}
