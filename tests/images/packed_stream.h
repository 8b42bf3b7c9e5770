// packed_stream.h: builds packed-image byte streams for tests, well-formed or deliberately not.
#pragma once

#include <cstdint>
#include <vector>

#include "images/images.h"

struct StreamRecord {
    uint32_t position;
    uint32_t length;
    uint32_t distance;
};

inline void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// L, the literals, N, then each record as 3 position bytes and the 32-bit record word; `tail`
// is appended as it stands (a partial record, or junk).
inline std::vector<uint8_t> BuildStream(const std::vector<uint8_t>& literals, uint32_t outputLength,
                                        const std::vector<StreamRecord>& records,
                                        const std::vector<uint8_t>& tail = {}) {
    std::vector<uint8_t> out;
    PutU32(out, static_cast<uint32_t>(literals.size()));
    out.insert(out.end(), literals.begin(), literals.end());
    PutU32(out, outputLength);
    for (const StreamRecord& record : records) {
        out.push_back(static_cast<uint8_t>(record.position));
        out.push_back(static_cast<uint8_t>(record.position >> 8));
        out.push_back(static_cast<uint8_t>(record.position >> 16));
        PutU32(out, (record.length & MATCH_MAX_LENGTH) | record.distance << 10);
    }
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// A plain image: width, height, then the pixel bytes given.
inline std::vector<uint8_t> BuildPlain(int32_t width, int32_t height,
                                       const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> out;
    PutU32(out, static_cast<uint32_t>(width));
    PutU32(out, static_cast<uint32_t>(height));
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}
