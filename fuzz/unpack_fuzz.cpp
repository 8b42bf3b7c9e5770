// unpack_fuzz.cpp: libFuzzer target for the packed-image decoder. Any input must decode inside
// the source and the UNPACK_BUFFER_SIZE bytes of the destination, and give exactly the bytes of
// the one-byte-a-step decoder.
#include <cstdint>
#include <cstring>

#include "images/images.h"
#include "tests/images/reference_unpack.h"

namespace {

// Heap blocks of exactly the buffer's size, so a write past the end is caught.
uint8_t* const output = new uint8_t[UNPACK_BUFFER_SIZE];
uint8_t* const expected = new uint8_t[UNPACK_BUFFER_SIZE];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) {
        return 0;
    }
    const uint32_t sourceSize = static_cast<uint32_t>(size);
    const uint32_t written = UnpackImage(data, sourceSize, output);
    const uint32_t expectedCount = ReferenceUnpack(data, sourceSize, expected);
    if (written > UNPACK_BUFFER_SIZE || written != expectedCount ||
        std::memcmp(output, expected, written) != 0) {
        __builtin_trap();
    }
    return 0;
}
