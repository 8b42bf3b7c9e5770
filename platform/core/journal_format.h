// journal_format.h: the journal's bytes, record by record, shared by the recorder and the
// reader so that both keep the same running state (the last frame, the last pen point).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/journal.h"

// What a record's encoding leans on from the records before it.
struct JournalCoder {
    uint32_t lastFrame;
    int32_t penX;
    int32_t penY;
};

void JournalEncodeHeader(uint32_t seed, bool seededAtStart, std::vector<uint8_t>* out);
// A number in upper-case hex digits, at least `digits` of them.
std::string JournalHex(uint64_t value, int32_t digits);

// Appends one record; a seed record's frame is ignored.
void JournalEncodeRecord(JournalCoder* coder, const JournalRecord& record,
                         std::vector<uint8_t>* out);
