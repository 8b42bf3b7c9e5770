// link_record.h: the bytes a second start and the running copy exchange over the link, with no
// socket in sight, so the parser can be tested and fuzzed on its own.
//
// A request is one fixed-size record: "TVLK", the version, the request, then the window's class
// name, its title and the display this copy shows on, each as a length and a zero-padded field of
// LINK_NAME_CAPACITY bytes. All numbers are 32-bit little-endian. The running copy answers a
// well-formed request with a reply of "TVLK" and 1 (these are my names) or 0 (they are not); a
// malformed one gets no answer at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr uint32_t LINK_RECORD_VERSION = 2;
// Room for a name without its terminator; the shell's names fit in 100 characters.
constexpr size_t LINK_NAME_CAPACITY = 255;
constexpr size_t LINK_RECORD_BYTES = 24 + 3 * (LINK_NAME_CAPACITY + 1);
constexpr size_t LINK_REPLY_BYTES = 8;

enum LinkRequest : uint32_t {
    LINK_REQUEST_MALFORMED = 0, // anything that is not exactly one of the two below
    LINK_REQUEST_FIND = 1,      // "is a copy with these names running here?"
    LINK_REQUEST_RESUME = 2,    // "then come forward": the second start's only message
};

// A parsed request; the names point into the bytes that were parsed.
struct LinkRecord {
    LinkRequest request;
    std::string_view className;
    std::string_view title;
    std::string_view display;
};

// Writes the request for these names into `bytes` (LINK_RECORD_BYTES). False, writing nothing,
// when the request is not FIND or RESUME or a name is longer than LINK_NAME_CAPACITY.
bool MakeLinkRecord(LinkRequest request, std::string_view className, std::string_view title,
                    std::string_view display, uint8_t* bytes);

// Reads a request. Everything but a record of exactly LINK_RECORD_BYTES with the magic, this
// version, a known request and three names each of exactly its length in non-zero bytes followed
// by zeros only is MALFORMED, and then the names are empty.
LinkRecord ParseLinkRecord(const uint8_t* bytes, size_t size);

// The running copy's answer (LINK_REPLY_BYTES), and how the second start reads it: true only for
// exactly a reply that says the names are this copy's.
void MakeLinkReply(bool accepted, uint8_t* bytes);
bool ParseLinkReply(const uint8_t* bytes, size_t size);
