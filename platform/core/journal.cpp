// journal.cpp: recording what the program takes from its queue, and handing it back in a
// replay, with the check of the shown frame after every message.
#include <string>
#include <utility>

#include "platform/core/core.h"
#include "platform/core/journal_format.h"
#include "platform/device.h"
#include "platform/journal.h"

namespace {

struct RecordingState {
    bool on = false;
    JournalSink sink{};
    bool headerWritten = false;
    JournalCoder coder{0, 0, 0};
    std::vector<uint8_t> bytes; // the record being written; kept to spare an allocation each
};

struct ReplayState {
    JournalResult result = JOURNAL_IDLE;
    JournalReplayOptions options{};
    Journal journal;
    size_t next = 0;
    bool seedTaken = false; // the header's seed went to the program's first SeedRandom
    bool stateSet = false;  // the generator was set before the first message
    uint32_t messages = 0;
    int64_t lastMessage = -1; // the record index of the message handed out last
    std::string line;
    JournalCoder endCoder{0, 0, 0}; // the coder's state after the journal's last record
};

// The shown frame's hash, taken again only when a present changed it.
struct FrameCache {
    bool valid = false;
    uint32_t serial = 0;
    uint32_t hash = 0;
};

RecordingState recording;
ReplayState replay;
FrameCache frameCache;

uint32_t ShownHash() {
    const uint32_t serial = CoreShownSerial();
    if (!frameCache.valid || frameCache.serial != serial) {
        frameCache.hash = JournalFrameHash(CoreShownFrame());
        frameCache.serial = serial;
        frameCache.valid = true;
    }
    return frameCache.hash;
}

void Emit() {
    if (recording.sink.write != nullptr && !recording.bytes.empty()) {
        recording.sink.write(recording.sink.context, recording.bytes.data(),
                             recording.bytes.size());
    }
    recording.bytes.clear();
}

// The header goes out with the first thing written: the program's seed, or its first message,
// or the end of a recording that saw neither.
void WriteHeader(uint32_t seed, bool seededAtStart) {
    if (!recording.headerWritten) {
        JournalEncodeHeader(seed, seededAtStart, &recording.bytes);
        recording.headerWritten = true;
    }
}

void WriteRecord(const JournalRecord& record) {
    WriteHeader(CoreRandomState(), false);
    JournalEncodeRecord(&recording.coder, record, &recording.bytes);
    Emit();
}

void Finish(JournalResult result) {
    const bool wasFast = replay.options.fast;
    replay.result = result;
    if (wasFast) {
        // The frames held back while fast: the device gets the last one, whole.
        CoreShowLastFrame();
    }
    if (replay.options.ended != nullptr) {
        replay.options.ended(replay.options.context, result);
    }
}

void Fail(std::string line) {
    replay.line = std::move(line);
    Finish(JOURNAL_FAILED);
}

std::string HexFrame(uint32_t hash) {
    return "0x" + JournalHex(hash, 8);
}

// The frame the last message's handling left against the record's; false after failing.
bool Check(size_t index) {
    const JournalRecord& record = replay.journal.records[index];
    const uint32_t hash = ShownHash();
    const JournalRecord* last =
        replay.lastMessage < 0 ? nullptr
                               : &replay.journal.records[static_cast<size_t>(replay.lastMessage)];
    const uint32_t lastIndex =
        replay.lastMessage < 0 ? 0 : static_cast<uint32_t>(replay.lastMessage);
    if (replay.options.checked != nullptr) {
        replay.options.checked(replay.options.context, last, lastIndex, hash);
    }
    if (hash == record.frame) {
        return true;
    }
    const std::string after =
        last == nullptr ? std::string("the start") : JournalDescribe(*last, lastIndex);
    Fail("replay: the frame after " + after + " is " + HexFrame(hash) + ", the journal has " +
         HexFrame(record.frame));
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The device's calls.

bool JournalStartRecording(JournalSink sink) {
    if (replay.result == JOURNAL_PLAYING) {
        return false;
    }
    recording = RecordingState{};
    recording.on = true;
    recording.sink = sink;
    return true;
}

void JournalStopRecording() {
    if (!recording.on) {
        return;
    }
    WriteRecord(JournalRecord{JOURNAL_END, ShownHash(), 0, 0, 0, 0, 0});
    recording.on = false;
}

bool JournalRecording() {
    return recording.on;
}

bool JournalStartReplay(const uint8_t* bytes, size_t size, JournalReplayOptions options,
                        std::string* line) {
    Journal journal;
    std::string refusal;
    if (!JournalRead(bytes, size, &journal, &refusal)) {
        if (line != nullptr) {
            *line = refusal;
        }
        return false;
    }
    recording.on = false;
    replay = ReplayState{};
    if (options.thenRecord.write != nullptr) {
        // What the records after these lean on, as the recording had it when it stopped.
        std::vector<uint8_t> scratch;
        for (const JournalRecord& record : journal.records) {
            JournalEncodeRecord(&replay.endCoder, record, &scratch);
            scratch.clear();
        }
    }
    replay.journal = std::move(journal);
    replay.options = options;
    replay.result = JOURNAL_PLAYING;
    return true;
}

bool JournalReplaying() {
    return replay.result == JOURNAL_PLAYING;
}
JournalResult JournalReplayResult() {
    return replay.result;
}
const std::string& JournalReplayLine() {
    return replay.line;
}
void JournalEndReplay() {
    if (replay.result != JOURNAL_PLAYING) {
        return;
    }
    const auto& records = replay.journal.records;
    Fail("replay: the program ended before " +
         (replay.next < records.size()
              ? JournalDescribe(records[replay.next], static_cast<uint32_t>(replay.next))
              : std::string("the journal's end")));
}

uint32_t JournalReplayedMessages() {
    return replay.messages;
}

// ---------------------------------------------------------------------------------------------
// The core's calls.

void CoreJournalTaken(const Message& message) {
    if (!recording.on) {
        return;
    }
    const JournalRecord record{JOURNAL_MESSAGE,
                               ShownHash(),
                               0,
                               CoreWindowIndex(message.window),
                               message.message,
                               static_cast<uint64_t>(message.wParam),
                               static_cast<int64_t>(message.lParam)};
    WriteRecord(record);
    if (message.message == WM_QUIT) {
        // Nothing runs after the quit: the recording is whole.
        JournalStopRecording();
    }
}

uint32_t CoreJournalSeed(uint32_t seed) {
    if (replay.result == JOURNAL_PLAYING) {
        if (!replay.seedTaken && replay.journal.seededAtStart && replay.next == 0) {
            replay.seedTaken = true;
            return replay.journal.seed;
        }
        replay.seedTaken = true;
        const auto& records = replay.journal.records;
        if (replay.next < records.size() && records[replay.next].kind == JOURNAL_SEED) {
            return records[replay.next++].seed;
        }
        Fail("replay: the program seeds its generator before " +
             (replay.next < records.size()
                  ? JournalDescribe(records[replay.next], static_cast<uint32_t>(replay.next))
                  : std::string("the journal's end")) +
             ", where the journal does not");
        return seed;
    }
    if (recording.on) {
        if (!recording.headerWritten) {
            WriteHeader(seed, true);
            Emit();
        } else {
            JournalEncodeRecord(&recording.coder, JournalRecord{JOURNAL_SEED, 0, seed, 0, 0, 0, 0},
                                &recording.bytes);
            Emit();
        }
    }
    return seed;
}

bool CoreJournalTake(Message* message) {
    if (replay.result != JOURNAL_PLAYING) {
        return false;
    }
    const auto& records = replay.journal.records;
    if (!replay.stateSet && !replay.journal.seededAtStart) {
        // The recording began at a message, with the generator where it stood then.
        CoreSetRandomState(replay.journal.seed);
    }
    replay.stateSet = true;
    if (replay.next >= records.size()) {
        // A journal without its end: the last message's frame goes unchecked, or, recorded on,
        // is checked by the record the recording writes next.
        Finish(JOURNAL_PASSED);
        if (replay.options.thenPlay && replay.options.thenRecord.write != nullptr) {
            recording = RecordingState{};
            recording.on = true;
            recording.sink = replay.options.thenRecord;
            recording.headerWritten = true;
            recording.coder = replay.endCoder;
        }
        return false;
    }
    const size_t index = replay.next;
    const JournalRecord& record = records[index];
    if (record.kind == JOURNAL_SEED) {
        Fail("replay: the program takes a message where the journal has " +
             JournalDescribe(record, static_cast<uint32_t>(index)));
        return false;
    }
    if (!Check(index)) {
        return false;
    }
    if (record.kind == JOURNAL_END) {
        Finish(JOURNAL_PASSED);
        return false;
    }
    replay.next++;
    replay.lastMessage = static_cast<int64_t>(index);
    replay.messages++;
    *message =
        Message{CoreWindowAt(record.window), record.message, static_cast<uintptr_t>(record.wParam),
                static_cast<intptr_t>(record.lParam), DeviceTicks()};
    if (record.message == WM_QUIT) {
        // Nothing runs after the quit: the end's check is now.
        if (replay.next < records.size() && !Check(replay.next)) {
            return true;
        }
        Finish(JOURNAL_PASSED);
    }
    return true;
}

bool CoreJournalFast() {
    return replay.result == JOURNAL_PLAYING && replay.options.fast;
}

bool CoreJournalLinked() {
    return replay.result != JOURNAL_PLAYING || replay.options.linked;
}

bool CoreJournalEndsProgram() {
    return !replay.options.thenPlay &&
           (replay.result == JOURNAL_PASSED || replay.result == JOURNAL_FAILED);
}

void CoreJournalClose() {
    if (replay.result == JOURNAL_PLAYING) {
        Finish(JOURNAL_CLOSED);
    }
}

void CoreResetJournal() {
    recording = RecordingState{};
    replay = ReplayState{};
    frameCache = FrameCache{};
}
