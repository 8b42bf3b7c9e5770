// link_record_fuzz.cpp: libFuzzer target for the link's record parser. Any input must be read
// inside its bytes, and whatever is taken for a request must be exactly the record the writer
// makes for the names read from it: nothing else gets through.
#include <cstdint>
#include <cstring>

#include "platform/link/link_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LinkRecord record = ParseLinkRecord(data, size);
    (void)ParseLinkReply(data, size);
    if (record.request == LINK_REQUEST_MALFORMED) {
        if (!record.className.empty() || !record.title.empty() || !record.display.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    static uint8_t written[LINK_RECORD_BYTES];
    if (!MakeLinkRecord(record.request, record.className, record.title, record.display, written) ||
        size != LINK_RECORD_BYTES || std::memcmp(written, data, size) != 0) {
        __builtin_trap();
    }
    return 0;
}
