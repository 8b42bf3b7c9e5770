// journal_format.cpp: the journal's bytes: header, records, the frame hash, and the reader that
// refuses anything it cannot take whole.
#include <cstring>
#include <string>

#include "platform/core/journal_format.h"
#include "platform/journal.h"
#include "platform/platform.h"

namespace {

// Turns journal records into bytes and back. The encoder picks the shortest form a message fits
// and writes a tag byte, then only the fields that form leaves open; the reader takes the same
// steps and fills in the rest from the code. Both sides carry a JournalCoder that starts at zero
// and must see the records in file order, since frames and pen points lean on earlier ones. A
// change to one side therefore needs the matching change to the other. Damage inside a record
// stops the reader with one line that names the byte and the record.
constexpr uint8_t MAGIC[4] = {'T', 'O', 'V', 'J'};
constexpr uint8_t FLAG_SEEDED_AT_START = 0x01;

// A record's first byte: its code in the low four bits, then two flags; the top two are zero.
constexpr uint8_t TAG_CODE = 0x0F;
constexpr uint8_t TAG_SAME_FRAME = 0x10; // no hash follows: the frame is the previous record's
constexpr uint8_t TAG_REPEAT = 0x20;     // a key-down that repeats
constexpr uint8_t TAG_RESERVED = 0xC0;

// The codes: the messages a game takes most often have their own, with only what varies.
enum Code : uint8_t {
    // These numbers are stored in journals, so renumbering one would make existing journals read
    // as something else. The tag leaves four bits for them, which allows 15 at most.
    CODE_END = 0,
    CODE_SEED = 1,
    CODE_PEN_DOWN = 2,
    CODE_PEN_UP = 3,
    CODE_PAINT = 4,
    CODE_KEY_DOWN = 5,
    CODE_KEY_UP = 6,
    CODE_CHAR = 7,
    CODE_QUIT = 8,
    CODE_OTHER = 9,
    // Must stay one past the last code: the reader refuses a tag whose code is this or higher.
    CODE_COUNT = 10,
};

// The compact message codes store no window: the reader puts this index back, or 0 for a quit. A
// message for another window goes out as CODE_OTHER.
constexpr uint32_t MAIN_WINDOW = 1;
constexpr int64_t KEY_DOWN_DATA = 1;
// Bit 30 says the key was already down, so the value is 0x40000001. It is told from a first press
// by TAG_REPEAT alone.
constexpr int64_t KEY_REPEAT_DATA = 1 | 1 << 30;
// A positive number in 64 bits, 3221225473, compared exactly. A key-up with any other lParam is
// kept whole through CODE_OTHER.
constexpr int64_t KEY_UP_DATA = 0xC0000001;

// Seven bits to a byte, lowest first, with the top bit set while more follow. 300 goes out as 0xAC
// 0x02: its low seven bits are 0x2C, and 2 is left after the shift. Zero still takes one byte.
void PutVarint(uint64_t value, std::vector<uint8_t>* out) {
    while (value >= 0x80) {
        out->push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    out->push_back(static_cast<uint8_t>(value));
}

// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. The shift by 63 gives all ones for a negative value, which flips the
// doubled bits.
uint64_t ZigZag(int64_t value) {
    return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
}

// Undoes ZigZag: 3 becomes 1 with every bit flipped, which is -2.
int64_t UnZigZag(uint64_t value) {
    return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
}

// Lowest byte first whatever the host's byte order, as GetFrame and the header's reader expect.
// The header's seed is written through here too.
void PutFrame(uint32_t frame, std::vector<uint8_t>* out) {
    for (int32_t i = 0; i < 4; ++i) {
        out->push_back(static_cast<uint8_t>(frame >> (8 * i)));
    }
}

// The compact pen form keeps two 16-bit halves, so an lParam with anything above bit 31 would lose
// it there.
bool IsPenPoint(int64_t lParam) {
    return lParam >= 0 && lParam <= 0xFFFFFFFF;
}

// The compact code a message fits, or CODE_OTHER.
Code CodeOf(const JournalRecord& record) {
    if (record.kind == JOURNAL_END) {
        return CODE_END;
    }
    if (record.kind == JOURNAL_SEED) {
        return CODE_SEED;
    }
    // Window 0 has one compact form, the quit. Its lParam is not stored, so it has to be 0 to come
    // back the same.
    if (record.window == 0) {
        return record.message == WM_QUIT && record.lParam == 0 && record.wParam <= 0xFFFFFFFF
                   ? CODE_QUIT
                   : CODE_OTHER;
    }
    if (record.window != MAIN_WINDOW) {
        return CODE_OTHER;
    }
    // The reader limits the wParam of the compact key, character and quit forms to 32 bits, so a
    // wider one must go through CODE_OTHER or the journal could not be read back.
    const bool smallW = record.wParam <= 0xFFFFFFFF;
    switch (record.message) {
    case WM_LBUTTONDOWN:
        return record.wParam == 1 && IsPenPoint(record.lParam) ? CODE_PEN_DOWN : CODE_OTHER;
    case WM_LBUTTONUP:
        return record.wParam == 0 && IsPenPoint(record.lParam) ? CODE_PEN_UP : CODE_OTHER;
    case WM_PAINT:
        // A paint is a tag and perhaps a frame, with no room for parameters, so both must be 0.
        return record.wParam == 0 && record.lParam == 0 ? CODE_PAINT : CODE_OTHER;
    case WM_KEYDOWN:
        return smallW && (record.lParam == KEY_DOWN_DATA || record.lParam == KEY_REPEAT_DATA)
                   ? CODE_KEY_DOWN
                   : CODE_OTHER;
    case WM_KEYUP:
        return smallW && record.lParam == KEY_UP_DATA ? CODE_KEY_UP : CODE_OTHER;
    case WM_CHAR:
        return smallW && record.lParam >= 0 && record.lParam <= 0xFFFFFFFF ? CODE_CHAR : CODE_OTHER;
    default:
        return CODE_OTHER;
    }
}

// The reader's place in the bytes, and the first reason it stopped.
struct Reader {
    const uint8_t* bytes;
    size_t size;
    // The next byte to read; it stays at or below size, which the subtraction in GetFrame relies
    // on.
    size_t at;
    // Records read whole so far, so the one being read is this plus one in the message.
    uint32_t record;
    // The caller's string for the reason, or null when the caller wants none.
    std::string* line;
    bool failed;
};

// Keeps the first reason and returns false, so that a caller can fail and return in one statement.
bool Fail(Reader* reader, const char* what) {
    if (!reader->failed && reader->line != nullptr) {
        *reader->line = std::string("journal: ") + what + " at byte " + std::to_string(reader->at) +
                        ", in record " + std::to_string(reader->record + 1);
    }
    reader->failed = true;
    return false;
}

bool CutShort(Reader* reader) {
    return Fail(reader, "cut short");
}

// Reads what PutVarint wrote and refuses a value above limit. The loop ends by the tenth byte, at
// shift 63: a byte of 0 or 1 there has no continuation bit, and a larger one is refused, so the
// shift never reaches 64. On failure *value is left alone.
bool GetVarint(Reader* reader, uint64_t limit, uint64_t* value) {
    uint64_t result = 0;
    for (int32_t shift = 0;; shift += 7) {
        if (reader->at >= reader->size) {
            return CutShort(reader);
        }
        const uint8_t byte = reader->bytes[reader->at];
        // A tenth byte may add only the top bit of 64; anything more does not fit.
        if (shift == 63 && byte > 1) {
            return Fail(reader, "damaged: a number too large");
        }
        result |= static_cast<uint64_t>(byte & 0x7F) << shift;
        reader->at++;
        if ((byte & 0x80) == 0) {
            break;
        }
    }
    if (result > limit) {
        return Fail(reader, "damaged: a number too large");
    }
    *value = result;
    return true;
}

bool GetFrame(Reader* reader, uint32_t* frame) {
    if (reader->size - reader->at < 4) {
        // Moves to the end so that the message names the place where the bytes ran out, not where
        // the hash began.
        reader->at = reader->size;
        return CutShort(reader);
    }
    const uint8_t* p = reader->bytes + reader->at;
    *frame = static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3])
                                                                        << 24;
    reader->at += 4;
    return true;
}

// Stored as the step from the last pen point, x then y. After a point at 16, 40, the bytes 3 and 4
// mean steps of -2 and 2, so the new point is 14, 42.
bool GetPenPoint(Reader* reader, JournalCoder* coder, int64_t* lParam) {
    uint64_t dx = 0;
    uint64_t dy = 0;
    // The widest step between two 16-bit values, 65535, zigzags to 131070 and fits this limit. The
    // limit is looser than that, so the sums are checked again below.
    if (!GetVarint(reader, 0x3FFFF, &dx) || !GetVarint(reader, 0x3FFFF, &dy)) {
        return false;
    }
    const int64_t x = coder->penX + UnZigZag(dx);
    const int64_t y = coder->penY + UnZigZag(dy);
    if (x < 0 || x > 0xFFFF || y < 0 || y > 0xFFFF) {
        return Fail(reader, "damaged: a pen point beyond 16 bits");
    }
    // Moved only after both coordinates pass, and to the same values the encoder keeps; a
    // difference here would shift every later pen point.
    coder->penX = static_cast<int32_t>(x);
    coder->penY = static_cast<int32_t>(y);
    *lParam = x | y << 16;
    return true;
}

// Reads one record at reader->at, which must be below size, as the loop in JournalRead makes sure.
// On failure the record may be half filled and is not to be used.
bool GetRecord(Reader* reader, JournalCoder* coder, JournalRecord* record) {
    const uint8_t tag = reader->bytes[reader->at];
    const uint8_t code = tag & TAG_CODE;
    if (code >= CODE_COUNT) {
        return Fail(reader, "damaged: a record of no known kind");
    }
    const bool repeatAllowed = code == CODE_KEY_DOWN;
    const bool frameAllowed = code != CODE_SEED;
    // A flag is refused on a code that gives it no meaning, so a damaged tag is not quietly taken
    // for a good one.
    if ((tag & TAG_RESERVED) != 0 || ((tag & TAG_REPEAT) != 0 && !repeatAllowed) ||
        ((tag & TAG_SAME_FRAME) != 0 && !frameAllowed)) {
        return Fail(reader, "damaged: a record with unknown flags");
    }
    // Passed only once the tag is accepted, so that the failures above name the tag's own byte.
    reader->at++;
    *record = JournalRecord{JOURNAL_MESSAGE, 0, 0, MAIN_WINDOW, 0, 0, 0};
    if (frameAllowed) {
        if ((tag & TAG_SAME_FRAME) != 0) {
            record->frame = coder->lastFrame;
        } else if (!GetFrame(reader, &record->frame)) {
            return false;
        }
        // Kept for the next TAG_SAME_FRAME. A seed record skips this, so the frame before it still
        // counts for the record after it.
        coder->lastFrame = record->frame;
    }
    uint64_t value = 0;
    switch (code) {
    case CODE_END:
        record->kind = JOURNAL_END;
        record->window = 0;
        return true;
    case CODE_SEED:
        record->kind = JOURNAL_SEED;
        record->window = 0;
        if (!GetVarint(reader, 0xFFFFFFFF, &value)) {
            return false;
        }
        record->seed = static_cast<uint32_t>(value);
        return true;
    case CODE_PEN_DOWN:
    case CODE_PEN_UP:
        record->message = code == CODE_PEN_DOWN ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        record->wParam = code == CODE_PEN_DOWN ? 1 : 0;
        return GetPenPoint(reader, coder, &record->lParam);
    case CODE_PAINT:
        record->message = WM_PAINT;
        // The window and the zero parameters are already there from the record's starting values.
        return true;
    case CODE_KEY_DOWN:
    case CODE_KEY_UP:
    case CODE_CHAR:
        record->message =
            code == CODE_KEY_DOWN ? WM_KEYDOWN : (code == CODE_KEY_UP ? WM_KEYUP : WM_CHAR);
        if (!GetVarint(reader, 0xFFFFFFFF, &record->wParam)) {
            return false;
        }
        if (code == CODE_KEY_DOWN) {
            record->lParam = (tag & TAG_REPEAT) != 0 ? KEY_REPEAT_DATA : KEY_DOWN_DATA;
        } else if (code == CODE_KEY_UP) {
            record->lParam = KEY_UP_DATA;
        } else {
            if (!GetVarint(reader, 0xFFFFFFFF, &value)) {
                return false;
            }
            record->lParam = static_cast<int64_t>(value);
        }
        return true;
    case CODE_QUIT:
        record->window = 0;
        record->message = WM_QUIT;
        return GetVarint(reader, 0xFFFFFFFF, &record->wParam);
    // CODE_OTHER: every field in full, in the encoder's order. lParam alone is zigzagged, being
    // signed.
    default: {
        uint64_t window = 0;
        uint64_t message = 0;
        uint64_t lParam = 0;
        if (!GetVarint(reader, 0xFFFFFFFF, &window) || !GetVarint(reader, 0xFFFFFFFF, &message) ||
            !GetVarint(reader, UINT64_MAX, &record->wParam) ||
            !GetVarint(reader, UINT64_MAX, &lParam)) {
            return false;
        }
        record->window = static_cast<uint32_t>(window);
        record->message = static_cast<uint32_t>(message);
        record->lParam = UnZigZag(lParam);
        return true;
    }
    }
}

} // namespace

// Ten bytes: four of magic, the version, the flags, and the seed lowest byte first. Appends to out
// without clearing it.
void JournalEncodeHeader(uint32_t seed, bool seededAtStart, std::vector<uint8_t>* out) {
    out->insert(out->end(), MAGIC, MAGIC + 4);
    out->push_back(JOURNAL_VERSION);
    out->push_back(seededAtStart ? FLAG_SEEDED_AT_START : 0);
    PutFrame(seed, out);
}

void JournalEncodeRecord(JournalCoder* coder, const JournalRecord& record,
                         std::vector<uint8_t>* out) {
    const Code code = CodeOf(record);
    uint8_t tag = code;
    const bool hasFrame = code != CODE_SEED;
    // The coder starts with a last frame of 0, and the reader's does too, so even a first record
    // whose hash is 0 may use the flag.
    const bool sameFrame = hasFrame && record.frame == coder->lastFrame;
    if (sameFrame) {
        tag |= TAG_SAME_FRAME;
    }
    // The code alone no longer tells the two key-downs apart, and the lParam is not written, so
    // the flag has to carry it.
    if (code == CODE_KEY_DOWN && record.lParam == KEY_REPEAT_DATA) {
        tag |= TAG_REPEAT;
    }
    out->push_back(tag);
    if (hasFrame && !sameFrame) {
        PutFrame(record.frame, out);
    }
    if (hasFrame) {
        coder->lastFrame = record.frame;
    }
    switch (code) {
    case CODE_END:
    case CODE_PAINT:
        break;
    case CODE_SEED:
        PutVarint(record.seed, out);
        break;
    case CODE_PEN_DOWN:
    case CODE_PEN_UP: {
        const int32_t x = static_cast<int32_t>(record.lParam & 0xFFFF);
        const int32_t y = static_cast<int32_t>((record.lParam >> 16) & 0xFFFF);
        // From the coder's start at 0, 0, an lParam of 0x00280010 is the point 16, 40 and goes out
        // as 0x20 0x50, one byte for each coordinate.
        PutVarint(ZigZag(x - coder->penX), out);
        PutVarint(ZigZag(y - coder->penY), out);
        coder->penX = x;
        coder->penY = y;
        break;
    }
    case CODE_KEY_DOWN:
    case CODE_KEY_UP:
    case CODE_QUIT:
        PutVarint(record.wParam, out);
        break;
    case CODE_CHAR:
        PutVarint(record.wParam, out);
        PutVarint(static_cast<uint64_t>(record.lParam), out);
        break;
    default:
        PutVarint(record.window, out);
        PutVarint(record.message, out);
        PutVarint(record.wParam, out);
        PutVarint(ZigZag(record.lParam), out);
        break;
    }
}

// Fills *journal only when all the bytes were read; on a refusal it is untouched and *line, when
// given, holds the reason. A journal that stops after a whole record without an end record is
// accepted.
bool JournalRead(const uint8_t* bytes, size_t size, Journal* journal, std::string* line) {
    Reader reader{bytes, size, 0, 0, line, false};
    // Only the bytes present are compared, so a file holding just "TO" is reported as cut short
    // rather than as something else. An empty one would compare equal, hence its own test.
    const size_t magicSeen = size < 4 ? size : 4;
    if (bytes == nullptr || std::memcmp(bytes, MAGIC, magicSeen) != 0 || size == 0) {
        if (line != nullptr) {
            *line = size == 0 ? "journal: empty, not a Tovrin journal"
                              : "journal: not a Tovrin journal (it does not begin with TOVJ)";
        }
        return false;
    }
    // Tested before the header's length, so that a newer journal is named as newer even when its
    // header has another size.
    if (size >= 5 && bytes[4] > JOURNAL_VERSION) {
        if (line != nullptr) {
            *line = "journal: version " + std::to_string(bytes[4]) +
                    " is newer than this program reads (" + std::to_string(JOURNAL_VERSION) + ")";
        }
        return false;
    }
    if (size < JOURNAL_HEADER_BYTES) {
        if (line != nullptr) {
            *line = "journal: cut short in its header (" + std::to_string(size) + " of " +
                    std::to_string(JOURNAL_HEADER_BYTES) + " bytes)";
        }
        return false;
    }
    if (bytes[4] == 0 || (bytes[5] & ~FLAG_SEEDED_AT_START) != 0) {
        if (line != nullptr) {
            *line = bytes[4] == 0 ? "journal: damaged header: version 0"
                                  : "journal: damaged header: unknown flags";
        }
        return false;
    }
    Journal read{};
    read.seededAtStart = (bytes[5] & FLAG_SEEDED_AT_START) != 0;
    read.seed = static_cast<uint32_t>(bytes[6] | bytes[7] << 8 | bytes[8] << 16) |
                static_cast<uint32_t>(bytes[9]) << 24;
    reader.at = JOURNAL_HEADER_BYTES;
    JournalCoder coder{0, 0, 0};
    while (reader.at < size) {
        // The end must be the last record; this is looked at only when more bytes follow it.
        if (!read.records.empty() && read.records.back().kind == JOURNAL_END) {
            Fail(&reader, "damaged: bytes after the end");
            return false;
        }
        JournalRecord record{};
        if (!GetRecord(&reader, &coder, &record)) {
            return false;
        }
        read.records.push_back(record);
        reader.record++;
    }
    *journal = std::move(read);
    return true;
}

// The counterpart of JournalRead, with a fresh coder so that the first record leans on nothing.
std::vector<uint8_t> JournalWrite(const Journal& journal) {
    std::vector<uint8_t> out;
    JournalEncodeHeader(journal.seed, journal.seededAtStart, &out);
    JournalCoder coder{0, 0, 0};
    for (const JournalRecord& record : journal.records) {
        JournalEncodeRecord(&coder, record, &out);
    }
    return out;
}

// FNV-1a, a 64-bit word (four pixels) at a time rather than a byte: the same spread of each bit
// over the state at a quarter of the steps, as a check is taken after every message. The two
// halves are folded into the 32 bits a record keeps.
uint32_t JournalFrameHash(const uint8_t* frame) {
    constexpr uint64_t OFFSET = 14695981039346656037ull;
    constexpr uint64_t PRIME = 1099511628211ull;
    // 153600 bytes make 19200 whole words, so no tail is left over. The frame passed in must hold
    // that many.
    constexpr size_t FRAME_BYTES = 240 * 320 * 2;
    uint64_t state = OFFSET;
    for (size_t at = 0; at < FRAME_BYTES; at += 8) {
        uint64_t word = 0;
        // Built byte by byte, lowest first, so the hash is the same on any byte order and the
        // frame needs no alignment.
        for (int32_t i = 7; i >= 0; --i) {
            word = word << 8 | frame[at + static_cast<size_t>(i)];
        }
        state = (state ^ word) * PRIME;
    }
    return static_cast<uint32_t>(state ^ state >> 32);
}

// Null for a message without a name here; JournalDescribe then shows the number in hex.
const char* JournalMessageName(uint32_t message) {
    switch (message) {
    case WM_CREATE:
        return "WM_CREATE";
    case WM_DESTROY:
        return "WM_DESTROY";
    case WM_ACTIVATE:
        return "WM_ACTIVATE";
    case WM_KILLFOCUS:
        return "WM_KILLFOCUS";
    case WM_PAINT:
        return "WM_PAINT";
    case WM_CLOSE:
        return "WM_CLOSE";
    case WM_QUIT:
        return "WM_QUIT";
    case WM_SETTINGCHANGE:
        return "WM_SETTINGCHANGE";
    case WM_KEYDOWN:
        return "WM_KEYDOWN";
    case WM_KEYUP:
        return "WM_KEYUP";
    case WM_CHAR:
        return "WM_CHAR";
    case WM_COMMAND:
        return "WM_COMMAND";
    case WM_LBUTTONDOWN:
        return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP:
        return "WM_LBUTTONUP";
    case WM_USER:
        return "WM_USER";
    default:
        return nullptr;
    }
}

// Digits are added at the front from the lowest up, until both the value and the asked-for count
// run out. 0x1F with 4 digits gives 001F; 0x100 with 1 digit still gives 100, as nothing is cut.
std::string JournalHex(uint64_t value, int32_t digits) {
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    while (value != 0 || digits > 0) {
        text.insert(text.begin(), DIGITS[value & 0xF]);
        value >>= 4;
        digits--;
    }
    return text.empty() ? "0" : text;
}

// Written out by hand rather than through printf, which the browser's program would otherwise
// carry for these lines alone.
std::string JournalDescribe(const JournalRecord& record, uint32_t index) {
    // Counted from one, as in the reader's own messages: index 4 with a pen-down at 16, 40 reads
    // "message 5 (WM_LBUTTONDOWN at 16, 40)".
    const std::string number = std::to_string(index + 1);
    if (record.kind == JOURNAL_END) {
        return "the end (record " + number + ")";
    }
    if (record.kind == JOURNAL_SEED) {
        return "record " + number + " (a seed, " + std::to_string(record.seed) + ")";
    }
    const char* name = JournalMessageName(record.message);
    const std::string named = name != nullptr ? name : "0x" + JournalHex(record.message, 1);
    std::string text = "message " + number + " (" + named;
    if (record.message == WM_LBUTTONDOWN || record.message == WM_LBUTTONUP) {
        text += " at " + std::to_string(record.lParam & 0xFFFF) + ", " +
                std::to_string((record.lParam >> 16) & 0xFFFF);
    } else if (record.message == WM_KEYDOWN || record.message == WM_KEYUP ||
               record.message == WM_CHAR) {
        text += " 0x" + JournalHex(record.wParam, 1);
    } else if (record.wParam != 0 || record.lParam != 0) {
        text += ", " + std::to_string(record.wParam) + ", " + std::to_string(record.lParam);
    }
    return text + ")";
}
