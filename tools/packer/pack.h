// pack.h: turns a plain image into the packed layout, and checks a packed image's rules.
#pragma once

#include <cstdint>
#include <vector>

// A literal costs one byte of the packed image, a copy one record.
constexpr uint32_t LITERAL_COST = 1;
constexpr uint32_t COPY_COST = 7;

// Packs `size` bytes of a plain image with an optimal parse: no packed image of the same bytes
// has fewer literals + 7 x records. False, with `packed` left empty, when the image cannot be
// packed (larger than UNPACK_BUFFER_SIZE).
bool PackImage(const uint8_t* plain, uint32_t size, std::vector<uint8_t>* packed);

// The first rule of a well-formed packed image that these bytes break, or null when they keep
// every one (they decode to a plain image whose header agrees with its size).
const char* PackedImageFault(const uint8_t* packed, uint32_t size);
