// link_record.cpp: writing and checking the link's request and reply records.
#include "platform/link/link_record.h"

#include <cstring>

namespace {

// Both directions of the link's byte format share one set of offsets, so writer and parser change
// together. The writer checks its whole input before touching the buffer, and the parser checks
// every field before handing out views, so it accepts just the layout the writer produces. The
// reply is a separate, shorter format that reuses the magic and the word helpers.
constexpr uint8_t MAGIC[4] = {'T', 'V', 'L', 'K'};
constexpr size_t FIELD_BYTES = LINK_NAME_CAPACITY + 1; // always ends in at least one zero
constexpr size_t OFFSET_VERSION = 4;
constexpr size_t OFFSET_REQUEST = 8;
constexpr size_t OFFSET_LENGTHS = 12; // class, title, display
// Three 4-byte lengths from 12 end here; the fields then start at 24, 280 and 536 and end at 792,
// which is LINK_RECORD_BYTES.
constexpr size_t OFFSET_FIELDS = 24;

void PutWord(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t Word(const uint8_t* bytes) {
    // Each byte is widened before its shift: a plain uint8_t promotes to signed int, which a top
    // byte of 0x80 or more would overflow.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// A zero inside a name would make FieldHolds refuse the finished record, so it is turned down
// before writing.
bool NameFits(std::string_view name) {
    return name.size() <= LINK_NAME_CAPACITY && name.find('\0') == std::string_view::npos;
}

// A field holds exactly `length` non-zero bytes and zeros after them.
bool FieldHolds(const uint8_t* field, uint32_t length) {
    // Without this check, a length of 256 over 256 non-zero bytes would pass the loop and leave no
    // terminator.
    if (length > LINK_NAME_CAPACITY) {
        return false;
    }
    for (size_t i = 0; i < FIELD_BYTES; ++i) {
        if ((field[i] == 0) != (i >= length)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool MakeLinkRecord(LinkRequest request, std::string_view className, std::string_view title,
                    std::string_view display, uint8_t* bytes) {
    if ((request != LINK_REQUEST_FIND && request != LINK_REQUEST_RESUME) || !NameFits(className) ||
        !NameFits(title) || !NameFits(display)) {
        return false;
    }
    // Clears the padding that FieldHolds requires to be zero, whatever the caller's buffer held.
    std::memset(bytes, 0, LINK_RECORD_BYTES);
    std::memcpy(bytes, MAGIC, sizeof MAGIC);
    PutWord(bytes + OFFSET_VERSION, LINK_RECORD_VERSION);
    PutWord(bytes + OFFSET_REQUEST, request);
    const std::string_view names[3] = {className, title, display};
    for (size_t i = 0; i < 3; ++i) {
        PutWord(bytes + OFFSET_LENGTHS + 4 * i, static_cast<uint32_t>(names[i].size()));
        std::memcpy(bytes + OFFSET_FIELDS + FIELD_BYTES * i, names[i].data(), names[i].size());
    }
    return true;
}

LinkRecord ParseLinkRecord(const uint8_t* bytes, size_t size) {
    const LinkRecord malformed{LINK_REQUEST_MALFORMED, {}, {}, {}};
    // The size is tested before any byte is read, so the fixed offsets below stay inside the
    // buffer.
    if (bytes == nullptr || size != LINK_RECORD_BYTES ||
        std::memcmp(bytes, MAGIC, sizeof MAGIC) != 0 ||
        Word(bytes + OFFSET_VERSION) != LINK_RECORD_VERSION) {
        return malformed;
    }
    uint32_t request = Word(bytes + OFFSET_REQUEST);
    if (request != LINK_REQUEST_FIND && request != LINK_REQUEST_RESUME) {
        return malformed;
    }
    std::string_view names[3];
    for (size_t i = 0; i < 3; ++i) {
        uint32_t length = Word(bytes + OFFSET_LENGTHS + 4 * i);
        const uint8_t* field = bytes + OFFSET_FIELDS + FIELD_BYTES * i;
        if (!FieldHolds(field, length)) {
            return malformed;
        }
        names[i] = std::string_view(reinterpret_cast<const char*>(field), length);
    }
    return LinkRecord{static_cast<LinkRequest>(request), names[0], names[1], names[2]};
}

void MakeLinkReply(bool accepted, uint8_t* bytes) {
    std::memcpy(bytes, MAGIC, sizeof MAGIC);
    PutWord(bytes + 4, accepted ? 1 : 0);
}

bool ParseLinkReply(const uint8_t* bytes, size_t size) {
    // A refusal, a wrong size and a damaged reply all read as false.
    return bytes != nullptr && size == LINK_REPLY_BYTES &&
           std::memcmp(bytes, MAGIC, sizeof MAGIC) == 0 && Word(bytes + 4) == 1;
}
