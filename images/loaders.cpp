// loaders.cpp: binds a plain image in place, or a packed one in unpackBuffer, to a Sprite.
//
// Every image is part of the program, so a missing or damaged one is a fault of the build; should
// one slip through anyway it becomes a sprite of 0 x 0 pixels, which draws nothing, rather than
// one whose width and height would lead a drawing outside the image's bytes.
#include "images/images.h"

namespace {

const char* const IMAGE_TYPE = "DBB";
// Where an empty sprite points, so that no drawing is ever handed a null pointer.
const uint8_t EMPTY_PIXELS[4] = {};

int32_t ReadI32(const uint8_t* bytes) {
    return static_cast<int32_t>(
        static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

// The output length N a packed image declares, or 0 when its header cannot be read.
uint32_t OutputLength(const uint8_t* packed, uint32_t size) {
    if (size < 8) {
        return 0;
    }
    const uint32_t literalCount = static_cast<uint32_t>(ReadI32(packed));
    if (literalCount > size - 8) {
        return 0;
    }
    return static_cast<uint32_t>(ReadI32(packed + 4 + literalCount));
}

// Fills the sprite from an image's header when its pixels lie within `size` bytes.
void BindImage(const uint8_t* image, uint32_t size, Sprite* sprite) {
    *sprite = Sprite{0, 0, EMPTY_PIXELS};
    if (image == nullptr || size < 8) {
        return;
    }
    const int32_t width = ReadI32(image);
    const int32_t height = ReadI32(image + 4);
    if (width < 0 || height < 0) {
        return;
    }
    const uint64_t needed = 8 + static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    if (needed > size) {
        return;
    }
    *sprite = Sprite{width, height, image + 8};
}

} // namespace

int32_t LoadSprite(InstanceHandle instance, uint16_t id, Sprite* sprite) {
    const ResourceHandle resource = FindResource(instance, id, IMAGE_TYPE);
    if (resource == nullptr) {
        BindImage(nullptr, 0, sprite);
        return 1;
    }
    BindImage(LoadResource(instance, resource), SizeofResource(instance, resource), sprite);
    return 1;
}

int32_t LoadPackedSprite(InstanceHandle instance, uint16_t id, Sprite* sprite) {
    const ResourceHandle resource = FindResource(instance, id, IMAGE_TYPE);
    const uint8_t* bytes = resource != nullptr ? LoadResource(instance, resource) : nullptr;
    if (bytes == nullptr) {
        BindImage(nullptr, 0, sprite);
        return 1;
    }
    const uint32_t size = SizeofResource(instance, resource);
    const uint32_t written = UnpackImage(bytes, size, unpackBuffer);
    // Only a stream that filled its whole output length is an image; anything short of that
    // left the rest of the buffer holding an older picture.
    const bool complete = written >= 8 && written == OutputLength(bytes, size);
    BindImage(complete ? unpackBuffer : nullptr, written, sprite);
    return 1;
}
