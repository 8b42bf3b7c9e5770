// images.h: the two image layouts of the program's resources, the packed-image decoder and the
// loaders that bind an image to a Sprite.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// An image as the drawing operations take it. Never owns its pixels: a plain image's lie in the
// program's resource data, a packed image's in unpackBuffer (valid until the next unpack).
struct Sprite {
    int32_t width;
    int32_t height;
    const uint8_t* pixels; // first stored pixel: the bottom-left one; 4 bytes 0, blue, green, red
};

// Whether the sprite is at least width pixels wide and height high. A caller that divides by an
// image's size or reads a fixed area of it draws nothing from a smaller one, such as the empty
// sprite a missing or damaged image becomes.
inline bool SpriteCovers(const Sprite& sprite, int32_t width, int32_t height) {
    return sprite.width >= width && sprite.height >= height;
}

// A pixel whose blue, green and red bytes are all 0xFF is not drawn by the transparent drawings.
constexpr uint8_t TRANSPARENT_KEY = 0xFF;
inline bool IsTransparent(const uint8_t* pixel) {
    return pixel[1] == TRANSPARENT_KEY && pixel[2] == TRANSPARENT_KEY &&
           pixel[3] == TRANSPARENT_KEY;
}

// One copy record of a packed image: 7 bytes, unaligned, little-endian.
struct MatchRecord {
    uint32_t position; // 24 bits: output offset where the copy starts
    uint32_t length;   // record word bits 0..9
    uint32_t distance; // record word bits 10..31
};
constexpr uint32_t MATCH_RECORD_BYTES = 7;
constexpr uint32_t MATCH_MAX_LENGTH = 1023;

constexpr uint32_t UNPACK_BUFFER_SIZE = 307208; // 8 + 240 x 320 x 4
extern uint8_t unpackBuffer[UNPACK_BUFFER_SIZE];

// Decodes a packed image into destination (UNPACK_BUFFER_SIZE bytes of room); the bytes written.
uint32_t UnpackImage(const uint8_t* source, uint32_t sourceSize, uint8_t* destination);
// Binds plain image `id` in place. Always 1.
int32_t LoadSprite(InstanceHandle instance, uint16_t id, Sprite* sprite);
// Unpacks packed image `id` into unpackBuffer and binds it there. Always 1.
int32_t LoadPackedSprite(InstanceHandle instance, uint16_t id, Sprite* sprite);
