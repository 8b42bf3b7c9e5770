// unpack.cpp: the decoder of packed images and the one shared buffer they are unpacked into.
//
// The decoder writes exactly the bytes of the one-byte-at-a-time algorithm on every well-formed
// stream, but moves whole literal runs and non-overlapping copies at once. On malformed data it
// stops at the first fault and returns the number of bytes written so far, so it never reads
// outside the source nor writes outside the UNPACK_BUFFER_SIZE bytes of the destination.
#include <algorithm>
#include <cstring>

#include "images/images.h"

uint8_t unpackBuffer[UNPACK_BUFFER_SIZE];

namespace {

uint32_t ReadU32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

MatchRecord ReadRecord(const uint8_t* bytes) {
    const uint32_t word = ReadU32(bytes + 3);
    return MatchRecord{static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                           static_cast<uint32_t>(bytes[2]) << 16,
                       word & MATCH_MAX_LENGTH, word >> 10};
}

// memcpy for the many short runs: fixed-size moves, the second overlapping the first, so that
// exactly n bytes are written. The source must not overlap the destination.
inline void CopyBytes(uint8_t* to, const uint8_t* from, uint32_t n) {
    if (n >= 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        uint64_t head;
        uint64_t tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + n - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4) {
        uint32_t head;
        uint32_t tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + n - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + n - 4, &tail, 4);
    } else {
        for (uint32_t k = 0; k < n; ++k) {
            to[k] = from[k];
        }
    }
}

} // namespace

uint32_t UnpackImage(const uint8_t* source, uint32_t sourceSize, uint8_t* destination) {
    // Header: a source too short for L and N, or an N the buffer cannot hold, writes nothing.
    if (sourceSize < 8) {
        return 0;
    }
    const uint32_t literalCount = ReadU32(source);
    if (literalCount > sourceSize - 8) {
        return 0;
    }
    const uint8_t* literals = source + 4;
    const uint32_t outputLength = ReadU32(source + 4 + literalCount);
    if (outputLength > UNPACK_BUFFER_SIZE) {
        return 0;
    }
    const uint8_t* records = source + 8 + literalCount;
    const uint32_t recordBytes = sourceSize - literalCount - 8;

    // A record is current only while a whole one is left unread; a shorter tail is never read,
    // which keeps the rule that a record area of 5 bytes or less means literals only.
    uint32_t recordOffset = 0;
    bool haveRecord = recordBytes >= MATCH_RECORD_BYTES;
    MatchRecord record{};
    if (haveRecord) {
        record = ReadRecord(records);
    }

    uint32_t i = 0;
    uint32_t j = 0;
    while (i < outputLength) {
        if (haveRecord && i == record.position) {
            if (record.length == 0 || record.distance == 0 || record.distance > i ||
                record.length > outputLength - i) {
                return i;
            }
            uint8_t* to = destination + i;
            const uint8_t* from = to - record.distance;
            if (record.distance >= record.length) {
                CopyBytes(to, from, record.length);
            } else {
                // Overlapping: byte by byte this repeats the last `distance` bytes, so the copy
                // is those bytes once, then what is written so far doubled until it is done.
                std::memcpy(to, from, record.distance);
                uint32_t done = record.distance;
                while (done < record.length) {
                    const uint32_t chunk = std::min(done, record.length - done);
                    std::memcpy(to + done, to, chunk);
                    done += chunk;
                }
            }
            i += record.length;
            if (i >= outputLength) {
                return i;
            }
            recordOffset += MATCH_RECORD_BYTES;
            haveRecord = recordBytes - recordOffset >= MATCH_RECORD_BYTES;
            if (haveRecord) {
                record = ReadRecord(records + recordOffset);
                if (record.position < i) {
                    // It could never be reached: the stream is damaged from here on.
                    return i;
                }
            }
            continue;
        }
        // Literals up to the next copy or the end, as many as there are.
        const uint32_t runEnd =
            haveRecord && record.position < outputLength ? record.position : outputLength;
        uint32_t run = runEnd - i;
        const uint32_t available = literalCount - j;
        const bool shortOfLiterals = run > available;
        if (shortOfLiterals) {
            run = available;
        }
        CopyBytes(destination + i, literals + j, run);
        i += run;
        j += run;
        if (shortOfLiterals) {
            return i;
        }
    }
    return i;
}
