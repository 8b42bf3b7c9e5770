// gamepad_probe.cpp: the game on the desktop device with a virtual gamepad attached in its own
// process, for the real-window tests: the pad is worked from the lines of the named pipe given
// as GAMEPAD_COMMANDS ("a", "b", "up", "down", "left", "right", "stick-up", "stick-down"), and
// each one done is reported on standard output as "did <line>".
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/desktop/desktop.h"
#include "platform/device.h"

namespace {

void Hold(SDL_Joystick* pad, const std::string& command) {
    struct Button {
        const char* name;
        SDL_GameControllerButton button;
    };
    const Button buttons[] = {{"a", SDL_CONTROLLER_BUTTON_A},
                              {"b", SDL_CONTROLLER_BUTTON_B},
                              {"up", SDL_CONTROLLER_BUTTON_DPAD_UP},
                              {"down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
                              {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
                              {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT}};
    const auto pause = std::chrono::milliseconds(80);
    for (const Button& b : buttons) {
        if (command == b.name) {
            SDL_JoystickSetVirtualButton(pad, b.button, 1);
            std::this_thread::sleep_for(pause);
            SDL_JoystickSetVirtualButton(pad, b.button, 0);
            std::this_thread::sleep_for(pause);
            return;
        }
    }
    if (command == "stick-up" || command == "stick-down") {
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY,
                                   command == "stick-up" ? -32768 : 32767);
        std::this_thread::sleep_for(pause);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
        std::this_thread::sleep_for(pause);
    }
}

} // namespace

int main() {
    const char* commands = std::getenv("GAMEPAD_COMMANDS");
    if (commands == nullptr || SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        std::fprintf(stderr, "gamepad_probe: no commands or no joysticks (%s)\n", SDL_GetError());
        return 1;
    }
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Tovrin test pad";
    int index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (pad == nullptr) {
        std::fprintf(stderr, "gamepad_probe: no virtual pad (%s)\n", SDL_GetError());
        return 1;
    }
    std::string path = commands;
    std::thread([pad, path] {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            Hold(pad, line);
            std::printf("did %s\n", line.c_str());
            std::fflush(stdout);
        }
    }).detach();
    int32_t result = CoreRunProgram("");
    DesktopCloseWindow();
    std::fflush(stdout);
    std::_Exit(result); // the pad's thread may still wait on its pipe
}
