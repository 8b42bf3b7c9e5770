// link_record_test.cpp: the link's records on their own: what is a request, and what is dropped.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/link/link_record.h"

namespace {

// A well-formed record for the tests to compare or spoil. The check is an EXPECT because a fatal
// ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> Resume() {
    std::vector<uint8_t> bytes(LINK_RECORD_BYTES);
    EXPECT_TRUE(MakeLinkRecord(LINK_REQUEST_RESUME, "TOVRIN", "Tovrin", "x11:0", bytes.data()));
    return bytes;
}

// Offsets of the layout, written out here so a change of it shows.
constexpr size_t CLASS_LENGTH = 12;
constexpr size_t TITLE_LENGTH = 16;
constexpr size_t DISPLAY_LENGTH = 20;
// Six four-byte values come first: magic, version, request and the three name lengths. Three
// fields of 256 bytes follow, so a record is 24 + 3 * 256 = 792 bytes.
constexpr size_t CLASS_FIELD = 24;
constexpr size_t TITLE_FIELD = CLASS_FIELD + 256;
constexpr size_t DISPLAY_FIELD = TITLE_FIELD + 256;

} // namespace

TEST(LinkRecordTest, WrittenRequestsReadBackWithTheirNames) {
    struct Case {
        LinkRequest request;
        std::string className, title, display;
    };
    // 255 bytes is the longest name that fits, as a 256-byte field must end in a zero. Names are
    // plain bytes: empty ones, control characters and invalid UTF-8 come back unchanged.
    const Case cases[] = {
        {LINK_REQUEST_FIND, "TOVRIN", "Tovrin", "x11:0"},
        {LINK_REQUEST_RESUME, "TOVRIN", "Tovrin", "wayland:/run/user/1000/wayland-0"},
        {LINK_REQUEST_FIND, "", "", ""},
        {LINK_REQUEST_RESUME, std::string(255, 'c'), std::string(255, 't'), std::string(255, 'd')},
        {LINK_REQUEST_FIND, "\xc3\xa9t\xc3\xa9", "\x01\xff", ":"},
    };
    for (const Case& c : cases) {
        uint8_t bytes[LINK_RECORD_BYTES];
        // Fatal, since after a refusal the buffer would be parsed uninitialised.
        ASSERT_TRUE(MakeLinkRecord(c.request, c.className, c.title, c.display, bytes));
        LinkRecord got = ParseLinkRecord(bytes, sizeof bytes);
        EXPECT_EQ(got.request, c.request) << c.className;
        EXPECT_EQ(got.className, c.className);
        EXPECT_EQ(got.title, c.title);
        EXPECT_EQ(got.display, c.display);
    }
}

TEST(LinkRecordTest, TheLayoutIsFixedAndLittleEndian) {
    std::vector<uint8_t> bytes = Resume();
    ASSERT_EQ(bytes.size(), 792u);
    // After the magic come version 2, request 2 (resume) and the lengths 6, 6 and 5, each with its
    // lowest byte first, then the start of the class name.
    const uint8_t head[] = {'T', 'V', 'L', 'K', 2, 0, 0, 0, 2, 0, 0,   0,   6,  0,
                            0,   0,   6,   0,   0, 0, 5, 0, 0, 0, 'T', 'O', 'V'};
    EXPECT_EQ(std::memcmp(bytes.data(), head, sizeof head), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + TITLE_FIELD, "Tovrin", 6), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + DISPLAY_FIELD, "x11:0", 5), 0);
}

// Each row spoils one aspect of a good record. Besides the verdict, the names must come back
// empty, so that a caller never sees part of a rejected record.
TEST(LinkRecordTest, AnythingButAWellFormedRequestIsMalformed) {
    struct Case {
        const char* what;
        // Takes the vector itself rather than its bytes, so that a row can change the record's
        // length too.
        void (*spoil)(std::vector<uint8_t>* bytes);
    };
    // Lengths must agree exactly with the fields. A class length of 3 leaves "RIN" where zeros
    // belong, a title length of 7 counts a zero as part of the name, and setting byte 13 to 1
    // gives 256, one more than the longest allowed.
    const Case cases[] = {
        {"one byte short", [](std::vector<uint8_t>* b) { b->pop_back(); }},
        {"one byte long", [](std::vector<uint8_t>* b) { b->push_back(0); }},
        {"empty", [](std::vector<uint8_t>* b) { b->clear(); }},
        {"wrong magic", [](std::vector<uint8_t>* b) { (*b)[0] = 'X'; }},
        {"the first version", [](std::vector<uint8_t>* b) { (*b)[4] = 1; }},
        {"a later version", [](std::vector<uint8_t>* b) { (*b)[4] = 3; }},
        {"version in the high byte", [](std::vector<uint8_t>* b) { (*b)[7] = 2; }},
        {"request 0", [](std::vector<uint8_t>* b) { (*b)[8] = 0; }},
        {"request 3", [](std::vector<uint8_t>* b) { (*b)[8] = 3; }},
        {"request 0x400",
         [](std::vector<uint8_t>* b) {
             (*b)[8] = 0;
             (*b)[9] = 4;
         }},
        {"class length past the field",
         [](std::vector<uint8_t>* b) {
             (*b)[CLASS_LENGTH] = 0;
             (*b)[CLASS_LENGTH + 1] = 1;
         }},
        {"class length huge", [](std::vector<uint8_t>* b) { (*b)[CLASS_LENGTH + 3] = 0x80; }},
        {"class length short of the name", [](std::vector<uint8_t>* b) { (*b)[CLASS_LENGTH] = 3; }},
        {"title length past the name", [](std::vector<uint8_t>* b) { (*b)[TITLE_LENGTH] = 7; }},
        {"display length 0 with a display",
         [](std::vector<uint8_t>* b) { (*b)[DISPLAY_LENGTH] = 0; }},
        {"title not padded with zeros",
         [](std::vector<uint8_t>* b) { (*b)[TITLE_FIELD + 200] = 'x'; }},
        {"the field's last byte set",
         [](std::vector<uint8_t>* b) { (*b)[DISPLAY_FIELD + 255] = 'x'; }},
        {"zero inside the class", [](std::vector<uint8_t>* b) { (*b)[CLASS_FIELD + 2] = 0; }},
    };
    for (const Case& c : cases) {
        // A fresh record each time, so that one row's damage does not carry into the next.
        std::vector<uint8_t> bytes = Resume();
        c.spoil(&bytes);
        LinkRecord got = ParseLinkRecord(bytes.data(), bytes.size());
        EXPECT_EQ(got.request, LINK_REQUEST_MALFORMED) << c.what;
        EXPECT_TRUE(got.className.empty() && got.title.empty() && got.display.empty()) << c.what;
    }
    // The length is right here, so only the null pointer can be the reason for the rejection.
    EXPECT_EQ(ParseLinkRecord(nullptr, LINK_RECORD_BYTES).request, LINK_REQUEST_MALFORMED);
}

TEST(LinkRecordTest, OnlyTheTwoRequestsAndNamesThatFitAreWritten) {
    uint8_t bytes[LINK_RECORD_BYTES];
    // A known fill shows whether a refused call touched the buffer; a record must be checked in
    // full before its first byte is written.
    std::memset(bytes, 0xAA, sizeof bytes);
    // One byte over the limit of 255, tried as each of the three names in turn.
    const std::string tooLong(256, 'n');
    EXPECT_FALSE(MakeLinkRecord(LINK_REQUEST_MALFORMED, "a", "b", "c", bytes));
    EXPECT_FALSE(MakeLinkRecord(static_cast<LinkRequest>(0x400), "a", "b", "c", bytes));
    EXPECT_FALSE(MakeLinkRecord(LINK_REQUEST_FIND, tooLong, "b", "c", bytes));
    EXPECT_FALSE(MakeLinkRecord(LINK_REQUEST_FIND, "a", tooLong, "c", bytes));
    EXPECT_FALSE(MakeLinkRecord(LINK_REQUEST_FIND, "a", "b", tooLong, bytes));
    // The explicit length of 3 keeps the zero inside the name; built from the bare literal, the
    // view would end after "a".
    EXPECT_FALSE(MakeLinkRecord(LINK_REQUEST_FIND, std::string_view("a\0b", 3), "b", "c", bytes));
    for (uint8_t byte : bytes) {
        ASSERT_EQ(byte, 0xAA) << "a refused record wrote";
    }
}

// The reply is compared whole: a wrong length, a null pointer or a change in any single byte turns
// a yes into no acceptance.
TEST(LinkRecordTest, OnlyAnExactYesIsAnAcceptedReply) {
    uint8_t yes[LINK_REPLY_BYTES];
    uint8_t no[LINK_REPLY_BYTES];
    MakeLinkReply(true, yes);
    MakeLinkReply(false, no);
    EXPECT_TRUE(ParseLinkReply(yes, sizeof yes));
    EXPECT_FALSE(ParseLinkReply(no, sizeof no));
    EXPECT_FALSE(ParseLinkReply(yes, sizeof yes - 1));
    EXPECT_FALSE(ParseLinkReply(nullptr, sizeof yes));
    uint8_t spoiled[LINK_REPLY_BYTES];
    for (size_t i = 0; i < sizeof yes; ++i) {
        // Restored on every round, so that exactly one byte differs from a real yes.
        std::memcpy(spoiled, yes, sizeof yes);
        // Flipping only the lowest bit of the answer would merely make it a plain no. 1 ^ 0x03 = 2
        // shows that a nonzero answer is not enough.
        spoiled[i] ^= (i == 4) ? 0x03 : 0x10; // 1 becomes 2 in the answer
        EXPECT_FALSE(ParseLinkReply(spoiled, sizeof spoiled)) << "byte " << i;
    }
}
