// journal.h: a game as a file: the seed and every message the program takes, with a check of
// the frame after each, recorded as they are taken and played back exactly.
//
// The game's course depends only on its generator's seed and on the messages it takes from its
// queue, in the order it takes them. The core writes both down at the queue's exit (and a hash of
// the shown frame after each message), so a replay is exact whatever the timing of the
// recording. The format is in docs/JOURNAL.md. Host-free: every device gets it, and a device
// needs only a few calls:
//
//   recording:  JournalStartRecording(JournalSink{WriteAndFlush, file}); CoreRunProgram(...);
//               JournalStopRecording();
//   replaying:  std::string line;
//               if (!JournalStartReplay(bytes, size, JournalReplayOptions{fast, false}, &line))
//                   { print line; exit 2; }
//               CoreRunProgram(...);
//               JournalEndReplay();
//               if (JournalReplayResult() == JOURNAL_FAILED) { print JournalReplayLine(); ... }
//
// Everything is called on the program's one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint8_t JOURNAL_VERSION = 1;
constexpr size_t JOURNAL_HEADER_BYTES = 10;

// ---------------------------------------------------------------------------------------------
// The journal as read: plain records.

enum JournalKind : uint8_t {
    JOURNAL_END,     // the recording was closed: nothing follows
    JOURNAL_SEED,    // the program reseeded its generator (beyond the header's seed)
    JOURNAL_MESSAGE, // a message the program took
};

struct JournalRecord {
    JournalKind kind;
    // The hash of the shown frame when the record was written: for a message and the end, the
    // frame the previous message's handling left (before the first message: the start's).
    // A seed record carries none (0).
    uint32_t frame;
    uint32_t seed;    // JOURNAL_SEED
    uint32_t window;  // JOURNAL_MESSAGE: 0 none, n the program's n-th window (1: the main one)
    uint32_t message; // JOURNAL_MESSAGE, and its parameters
    uint64_t wParam;
    int64_t lParam;
};

struct Journal {
    uint32_t seed;      // the program's first seed (seededAtStart) or its generator's when it began
    bool seededAtStart; // the header's seed is the program's first SeedRandom call
    std::vector<JournalRecord> records; // in order; an end record, when there is one, is last
};

// Reads a whole journal. False, with one line saying why in *line, for bytes that are not a
// journal, one of a newer version, or one damaged or cut short inside a record; nothing is kept
// then. A journal that stops after a whole record without its end (the program ended without
// closing it, as in a crash) is read: it plays all its messages, the last one unchecked.
bool JournalRead(const uint8_t* bytes, size_t size, Journal* journal, std::string* line);
// The bytes of a journal, exactly as a recording of the same records writes them.
std::vector<uint8_t> JournalWrite(const Journal& journal);

// The check of a frame: 32 bits of FNV-1a over its 240 x 320 pixels (docs/JOURNAL.md).
uint32_t JournalFrameHash(const uint8_t* frame);
// A message's name ("WM_LBUTTONDOWN"), or null for one without a name here.
const char* JournalMessageName(uint32_t message);
// How a failure line names a record: "message 12 (WM_LBUTTONDOWN at 120, 240)".
std::string JournalDescribe(const JournalRecord& record, uint32_t index);

// ---------------------------------------------------------------------------------------------
// Recording.

// Where a recording goes: `write` is called once per record with its bytes, at once, so that a
// device that writes them to a file (and flushes) keeps everything up to a crash.
struct JournalSink {
    void (*write)(void* context, const uint8_t* bytes, size_t size);
    void* context;
};

// From now on every message the program takes is written to the sink; the header goes first,
// when the program seeds its generator or takes its first message. Not while a replay runs
// (false then).
bool JournalStartRecording(JournalSink sink);
// Writes the end record (and the header, if nothing was written yet) and stops. A recording also
// ends by itself, with its end record, when the program takes the quit message.
void JournalStopRecording();
bool JournalRecording();

// ---------------------------------------------------------------------------------------------
// Replaying.

enum JournalResult : uint8_t {
    JOURNAL_IDLE,    // no replay was started
    JOURNAL_PLAYING, // the replay runs
    JOURNAL_PASSED,  // every message was played and every check held
    JOURNAL_FAILED,  // a check failed: JournalReplayLine says which
    JOURNAL_CLOSED,  // the player closed the program during the replay
};

struct JournalReplayOptions {
    // Fast: the program's pauses are skipped and only the last frame reaches the device. Else
    // the replay runs at the game's own pace: every frame is shown and every pause slept.
    bool fast = false;
    // When the replay ends (played out, failed or closed), the program goes on taking the
    // device's input; otherwise it ends as if it had quit.
    bool thenPlay = false;
    // Called after each check of a frame (null: not called) with the message whose handling
    // left it (null for the start's frame) and its index among the records (0 the first), and
    // the hash the replay saw.
    void (*checked)(void* context, const JournalRecord* after, uint32_t index,
                    uint32_t frame) = nullptr;
    void* context = nullptr;
    // Called once when the replay ends (played out, failed or closed; null: not called) with how
    // it ended, after a fast replay's last frame went to the device: a device that goes on with
    // the player's game says there that the replay is over.
    void (*ended)(void* context, JournalResult result) = nullptr;
    // The player's own game brought back (a device that keeps its journal across its restarts):
    // the replay uses the single-copy link as the recording did, finding a running copy and
    // being found by a second start, where a plain replay stays out of the link.
    bool linked = false;
    // With thenPlay: once the journal is played out at its last record (a journal without its
    // end), the recording goes on into this sink from there, its bytes continuing the journal's
    // as if the recording had never stopped. Not after an end record, a failure or a close.
    JournalSink thenRecord{nullptr, nullptr};
};

// Reads the journal and makes the program's next messages come from it, in order, instead of
// from the device: the device's pen, keys and access actions are not taken meanwhile (its close
// still is). False with the reader's line, and nothing started, for a journal JournalRead
// refuses. Started before the program runs (CoreRunProgram), so the seed comes from it too.
bool JournalStartReplay(const uint8_t* bytes, size_t size, JournalReplayOptions options,
                        std::string* line);
bool JournalReplaying();
JournalResult JournalReplayResult();
// The one line of a failed check, naming the message and the frame; empty otherwise.
const std::string& JournalReplayLine();
// The device's call once the program has ended: a replay still running fails, as the program
// ended before the journal did.
void JournalEndReplay();
// Messages handed to the program by the replay so far.
uint32_t JournalReplayedMessages();
