// reference_sdl.cpp: the yardstick of the desktop benchmarks: a minimal SDL2 program showing a
// 240 x 320 RGB565 streaming texture, scaled by SDL's renderer (OpenGL where the host has it) by
// the largest whole factor that fits, without vertical sync, blocking in SDL_WaitEvent. A click
// inverts the 20 x 20 cell under it and presents.
//
// With BENCH_PRESENTS set it measures presents instead, as desktop_presents does for the game,
// and prints "name min median max" lines.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/platform/measure.h"

namespace {

constexpr int WIDTH = 240;
constexpr int HEIGHT = 320;
constexpr int ROUNDS = 7;
constexpr int PRESENTS_PER_ROUND = 60;

SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
int scale = 1;

void Show(const std::vector<uint16_t>& frame) {
    SDL_UpdateTexture(texture, nullptr, frame.data(), WIDTH * 2);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_Rect target{0, 0, WIDTH * scale, HEIGHT * scale};
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
}

void InvertCell(std::vector<uint16_t>* frame, int cellX, int cellY) {
    for (int y = cellY * 20; y < cellY * 20 + 20 && y < HEIGHT; ++y) {
        for (int x = cellX * 20; x < cellX * 20 + 20 && x < WIDTH; ++x) {
            (*frame)[static_cast<size_t>(y) * WIDTH + x] ^= 0xFFFF;
        }
    }
}

} // namespace

int main() {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "reference: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Rect usable{0, 0, WIDTH, HEIGHT};
    SDL_GetDisplayUsableBounds(0, &usable);
    scale = std::max(1, std::min(usable.w / WIDTH, usable.h / HEIGHT));
    SDL_Window* window = SDL_CreateWindow("Reference", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, WIDTH * scale, HEIGHT * scale, 0);
    renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    texture = renderer != nullptr ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565,
                                                      SDL_TEXTUREACCESS_STREAMING, WIDTH, HEIGHT)
                                  : nullptr;
    if (texture == nullptr) {
        std::fprintf(stderr, "reference: %s\n", SDL_GetError());
        return 1;
    }
    // A picture with no black in it, so that its first frame shows wherever one looks.
    std::vector<uint16_t> frame(static_cast<size_t>(WIDTH) * HEIGHT);
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            frame[static_cast<size_t>(y) * WIDTH + x] =
                static_cast<uint16_t>((x % 32) << 11 | (y % 64) << 5 | 0x10);
        }
    }
    Show(frame);

    if (const char* serverText = std::getenv("BENCH_PRESENTS")) {
        std::vector<uint16_t> other = frame;
        for (uint16_t& pixel : other) {
            pixel ^= 0xFFFF;
        }
        std::vector<uint16_t> cell = frame;
        InvertCell(&cell, 6, 5);
        for (int i = 0; i < 30; ++i) {
            Show((i & 1) != 0 ? frame : other);
        }
        int server = std::atoi(serverText);
        MeasurePresents("full", frame, other, server, ROUNDS, PRESENTS_PER_ROUND, Show);
        MeasurePresents("cell", frame, cell, server, ROUNDS, PRESENTS_PER_ROUND, Show);
        return 0;
    }

    SDL_Event event;
    while (SDL_WaitEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            break;
        }
        if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
            InvertCell(&frame, event.button.x / scale / 20, event.button.y / scale / 20);
            Show(frame);
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            Show(frame);
        }
    }
    return 0;
}
