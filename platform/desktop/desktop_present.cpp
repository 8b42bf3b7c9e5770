// desktop_present.cpp: frames into the desktop window through an SDL renderer.
//
// The 240 x 320 display memory is a streaming texture drawn by the largest whole factor that
// fits the window, with black bars around it. Presents never wait for the vertical sync: a panel
// slide is hundreds of presents with a 6 ms sleep between them, and it must take about as long
// as its sleeps.
#include <cstdio>

#include "platform/desktop/desktop.h"
#include "platform/desktop/desktop_geometry.h"
#include "platform/device.h"

namespace {

SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;

} // namespace

bool DesktopStartDrawing(SDL_Window* window) {
    SDL_Renderer* made = SDL_CreateRenderer(window, -1, 0);
    if (made == nullptr) {
        made = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    SDL_Texture* streaming = made == nullptr ? nullptr
                                             : SDL_CreateTexture(made, SDL_PIXELFORMAT_RGB565,
                                                                 SDL_TEXTUREACCESS_STREAMING,
                                                                 DEVICE_WIDTH, DEVICE_HEIGHT);
    if (streaming == nullptr) {
        std::fprintf(stderr, "tovrin: the desktop cannot draw into the window (SDL: %s)\n",
                     SDL_GetError());
        if (made != nullptr) {
            SDL_DestroyRenderer(made);
        }
        return false;
    }
    SDL_SetTextureScaleMode(streaming, SDL_ScaleModeNearest);
    renderer = made;
    texture = streaming;
    return true;
}

void DesktopStopDrawing() {
    if (texture != nullptr) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
}

bool DesktopDrawableSize(int32_t* width, int32_t* height) {
    return renderer != nullptr && SDL_GetRendererOutputSize(renderer, width, height) == 0;
}

void DesktopDraw(const uint8_t* frame) {
    if (renderer == nullptr) {
        return;
    }
    if (frame != nullptr) {
        SDL_UpdateTexture(texture, nullptr, frame, DEVICE_WIDTH * 2);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (frame != nullptr) {
        int32_t width = 0;
        int32_t height = 0;
        PictureRect picture = DesktopDrawableSize(&width, &height) ? LetterboxRect(width, height)
                                                                   : PictureRect{0, 0, 0, 0};
        SDL_Rect target{picture.x, picture.y, picture.width, picture.height};
        SDL_RenderCopy(renderer, texture, nullptr, &target);
    }
    SDL_RenderPresent(renderer);
}

// The whole frame goes up each time: the renderer keeps no picture of its own to patch.
void DeviceShowFrame(const uint8_t* frame, DeviceRect changed) {
    (void)changed;
    DesktopDraw(frame);
}
