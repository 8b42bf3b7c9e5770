// desktop_gamepad.cpp: SDL's game controllers, started on demand, as the access layer's keys.
#include "platform/desktop/desktop_gamepad.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/device.h"
#include "platform/gamepad/gamepad_actions.h"

namespace {

struct GamepadState {
    bool started;   // SDL's controller subsystem runs
    int watch;      // inotify descriptor on /dev/input, or -1
    int32_t settle; // waits left to poll after a device node came, for SDL to see it
    std::vector<SDL_GameController*> open;
    int8_t stickX; // -1, 0, 1: where the left stick counts as pressed
    int8_t stickY;
};

GamepadState pads{false, -1, 0, {}, 0, 0};

void StartControllers() {
    if (pads.started) {
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "tovrin: gamepads cannot be used (SDL: %s)\n", SDL_GetError());
        return;
    }
    pads.started = true;
    // The pads already there come as device events too; those are opened when they arrive.
}

void OpenPad(int32_t deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) {
        return;
    }
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (SDL_GameControllerFromInstanceID(id) != nullptr) {
        return;
    }
    if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) {
        pads.open.push_back(pad);
    }
}

void ClosePad(SDL_JoystickID id) {
    for (auto it = pads.open.begin(); it != pads.open.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == id) {
            SDL_GameControllerClose(*it);
            pads.open.erase(it);
            return;
        }
    }
}

// SDL's buttons as the pad's buttons that mean something; 0 for the others.
uint32_t PadButton(uint8_t button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return GAMEPAD_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return GAMEPAD_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return GAMEPAD_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return GAMEPAD_RIGHT;
    case SDL_CONTROLLER_BUTTON_A:
        return GAMEPAD_A;
    case SDL_CONTROLLER_BUTTON_B:
        return GAMEPAD_B;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return GAMEPAD_LEFT_SHOULDER;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return GAMEPAD_RIGHT_SHOULDER;
    default:
        return 0;
    }
}

} // namespace

void GamepadStart() {
    // A program that runs SDL's joysticks itself (a host's own pads, a test's virtual one) has
    // paid for them already.
    if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0) {
        StartControllers();
    }
    if (pads.watch < 0) {
        int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch >= 0 && inotify_add_watch(watch, "/dev/input", IN_CREATE | IN_ATTRIB) < 0) {
            close(watch);
            watch = -1;
        }
        pads.watch = watch;
    }
}

int GamepadWaitHandle() {
    return pads.watch;
}

void GamepadWoke() {
    alignas(inotify_event) char buffer[4096];
    bool came = false;
    for (;;) {
        ssize_t got = read(pads.watch, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const char* name = event->len > 0 ? event->name : "";
            came = came || std::strncmp(name, "event", 5) == 0 || std::strncmp(name, "js", 2) == 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (came) {
        StartControllers();
        // udev announces the device a moment after its node appears: poll a little while so
        // that SDL hears of it.
        pads.settle = 1000 / GAMEPAD_POLL_MS;
    }
}

bool GamepadNeedsPolling() {
    if (pads.settle > 0) {
        pads.settle--;
        return true;
    }
    return !pads.open.empty();
}

bool GamepadEvent(const SDL_Event& event) {
    DeviceAccessAction action{};
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        OpenPad(event.cdevice.which);
        return false;
    case SDL_CONTROLLERDEVICEREMOVED:
        ClosePad(event.cdevice.which);
        return false;
    case SDL_CONTROLLERBUTTONDOWN:
        if (!GamepadButtonAction(PadButton(event.cbutton.button), &action)) {
            return false;
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
            if (!GamepadStickAction(&pads.stickX, event.caxis.value, false, &action)) {
                return false;
            }
        } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
            if (!GamepadStickAction(&pads.stickY, event.caxis.value, true, &action)) {
                return false;
            }
        } else {
            return false;
        }
        break;
    default:
        return false;
    }
    CoreAccess(action);
    return true;
}
