// journal_fuzz.cpp: libFuzzer target for the journal's reader. Any input must be read inside its
// bytes, and whatever is accepted must be what the writer makes of the records read: written
// again and read back, the same records.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Journal journal;
    std::string line;
    if (!JournalRead(data, size, &journal, &line)) {
        if (line.empty() || line.find('\n') != std::string::npos || !journal.records.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    const std::vector<uint8_t> written = JournalWrite(journal);
    Journal again;
    if (!JournalRead(written.data(), written.size(), &again, &line) || again.seed != journal.seed ||
        again.seededAtStart != journal.seededAtStart ||
        again.records.size() != journal.records.size() || JournalWrite(again) != written) {
        __builtin_trap();
    }
    for (size_t i = 0; i < journal.records.size(); ++i) {
        const JournalRecord& a = journal.records[i];
        const JournalRecord& b = again.records[i];
        if (a.kind != b.kind || a.frame != b.frame || a.seed != b.seed || a.window != b.window ||
            a.message != b.message || a.wParam != b.wParam || a.lParam != b.lParam) {
            __builtin_trap();
        }
        // A record reads into a line a failure can name.
        if (JournalDescribe(a, static_cast<uint32_t>(i)).empty()) {
            __builtin_trap();
        }
    }
    return 0;
}
