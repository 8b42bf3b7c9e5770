// journals_test.cpp: the journals of real games: made again by their generator byte for byte,
// replayed with every check holding, and stopped at a message changed in one.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "interface/controls.h"
#include "interface/game_flow.h"
#include "platform/headless.h"
#include "platform/journal.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "tools/journalgen/journal_games.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadFixture(const std::string& name) {
    Bytes bytes;
    const std::string path = std::string(TOVRIN_JOURNALS) + "/" + name + ".journal";
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        ADD_FAILURE() << "cannot read " << path;
        return bytes;
    }
    int c = 0;
    while ((c = std::fgetc(file)) != EOF) {
        bytes.push_back(static_cast<uint8_t>(c));
    }
    std::fclose(file);
    return bytes;
}

// Replays on a fresh program; the result.
JournalResult Replay(const Bytes& bytes, bool fast) {
    ResetProgram(0);
    JournalReplayOptions options;
    options.fast = fast;
    std::string line;
    EXPECT_TRUE(JournalStartReplay(bytes.data(), bytes.size(), options, &line)) << line;
    WinMain(&PROGRAM_MODULE, nullptr, "", SW_SHOW);
    JournalEndReplay();
    ReleaseProgram();
    return JournalReplayResult();
}

// What each fixture's game must have come to when its program ended.
struct Fixture {
    const char* name;
    int32_t level;
    int32_t bankedScore; // above 0: the level was won
    bool running;
    bool quit; // the program took the quit message (every game but the one the player left)
};

const Fixture FIXTURES[] = {
    {"won", 2, 1, true, true},    {"lost", 1, 0, false, true}, {"panels", 0, 0, false, true},
    {"stop", 0, 0, false, false}, {"exit", 0, 0, false, true},
};

TEST(JournalFixturesTest, TheGeneratorStillMakesEachFixtureByteForByte) {
    const std::vector<JournalGame> games = PlayJournalGames();
    ASSERT_EQ(games.size(), std::size(FIXTURES));
    for (size_t i = 0; i < games.size(); ++i) {
        SCOPED_TRACE(games[i].name);
        EXPECT_EQ(games[i].name, FIXTURES[i].name);
        // A change of the format or of the game shows here: run journalgen to write them anew.
        EXPECT_TRUE(games[i].bytes == ReadFixture(games[i].name))
            << "tests/journals/" << games[i].name << ".journal differs from what journalgen "
            << "makes now (" << games[i].bytes.size() << " bytes)";
    }
}

TEST(JournalFixturesTest, EachFixtureReplaysWithEveryCheckHoldingFastAndPaced) {
    for (const Fixture& fixture : FIXTURES) {
        for (bool fast : {true, false}) {
            SCOPED_TRACE(std::string(fixture.name) + (fast ? " fast" : " paced"));
            EXPECT_EQ(Replay(ReadFixture(fixture.name), fast), JOURNAL_PASSED)
                << JournalReplayLine();
            EXPECT_EQ(gameState.level, fixture.level);
            EXPECT_EQ(gameState.bankedScore > 0, fixture.bankedScore > 0);
            EXPECT_EQ(gameState.running, fixture.running);
            EXPECT_EQ(HeadlessQuitPosted(), fixture.quit);
            EXPECT_EQ(HeadlessSleeps().empty(), fast);
        }
    }
}

TEST(JournalFixturesTest, ATapMovedInAWonGameStopsTheReplayAtIt) {
    Journal journal;
    const Bytes bytes = ReadFixture("won");
    ASSERT_TRUE(JournalRead(bytes.data(), bytes.size(), &journal, nullptr));
    // The fifth tap on the board goes one cell down: another block, another frame.
    uint32_t boardTaps = 0;
    size_t changed = 0;
    for (size_t i = 0; i < journal.records.size(); ++i) {
        JournalRecord& record = journal.records[i];
        const int64_t y = (record.lParam >> 16) & 0xFFFF;
        if (record.message == WM_LBUTTONDOWN && y < 220 && ++boardTaps == 5) {
            record.lParam += int64_t{20} << 16;
            changed = i;
            break;
        }
    }
    ASSERT_GT(changed, 0u);
    EXPECT_EQ(Replay(JournalWrite(journal), true), JOURNAL_FAILED);
    const std::string named =
        "replay: the frame after " +
        JournalDescribe(journal.records[changed], static_cast<uint32_t>(changed)) + " is 0x";
    EXPECT_EQ(JournalReplayLine().rfind(named, 0), 0u) << JournalReplayLine();
    EXPECT_EQ(JournalReplayedMessages(), changed + 1) << "nothing after it is played";
    EXPECT_TRUE(gameState.running) << "the program ended where the replay stopped";
}

} // namespace
