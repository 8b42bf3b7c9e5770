// reference_unpack.h: the packed-image decoder written the slow, obvious way, one output byte a
// step, with the same reaction to damage (stop at the first fault). The real decoder must write
// the same bytes and return the same count on any input.
#pragma once

#include <cstdint>

#include "images/images.h"

inline uint32_t ReferenceReadU32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

inline uint32_t ReferenceUnpack(const uint8_t* source, uint32_t sourceSize, uint8_t* destination) {
    if (sourceSize < 8) {
        return 0;
    }
    const uint32_t literalCount = ReferenceReadU32(source);
    if (literalCount > sourceSize - 8) {
        return 0;
    }
    const uint32_t n = ReferenceReadU32(source + 4 + literalCount);
    if (n > UNPACK_BUFFER_SIZE) {
        return 0;
    }
    const uint8_t* area = source + 8 + literalCount;
    const uint32_t areaSize = sourceSize - literalCount - 8;
    auto position = [&](uint32_t e) {
        const uint8_t* record = area + 7 * e;
        return static_cast<uint32_t>(record[0]) | static_cast<uint32_t>(record[1]) << 8 |
               static_cast<uint32_t>(record[2]) << 16;
    };
    uint32_t e = 0;
    bool current = areaSize >= 7;
    uint32_t i = 0;
    uint32_t j = 0;
    while (i < n) {
        if (current && i == position(e)) {
            const uint32_t word = ReferenceReadU32(area + 7 * e + 3);
            const uint32_t length = word & 1023;
            const uint32_t distance = word >> 10;
            if (length == 0 || distance == 0 || distance > i || length > n - i) {
                return i;
            }
            for (uint32_t k = 0; k < length; ++k) {
                destination[i] = destination[i - distance];
                ++i;
            }
            if (i >= n) {
                return i;
            }
            ++e;
            current = areaSize - 7 * e >= 7;
            if (current && position(e) < i) {
                return i;
            }
        } else {
            if (j >= literalCount) {
                return i;
            }
            destination[i++] = source[4 + j++];
        }
    }
    return i;
}
