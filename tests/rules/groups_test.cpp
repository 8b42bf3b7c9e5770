// groups_test.cpp: one group or several, and the size of the largest, on boards of many shapes.
#include <ostream>

#include <gtest/gtest.h>

#include "rules/rules.h"
#include "tests/rules/recording.h"

namespace {

struct GroupCase {
    const char* name;
    BoardPicture picture;
    int32_t allConnected;
    int32_t largest;
};

const GroupCase GROUP_CASES[] = {
    {"empty board",
     {"............", "............", "............", "............", "............",
      "............", "............", "............", "............", "............",
      "............", "............"},
     1,
     0},
    {"obstacles only",
     {"X...........", "............", ".....X......", "............", "............",
      "............", "............", "........X...", "............", "............",
      "............", "...........X"},
     1,
     0},
    {"single block in the last cell",
     {"............", "............", "............", "............", "............",
      "............", "............", "............", "............", "............",
      "............", "...........#"},
     1,
     1},
    {"two blocks touching at a corner",
     {"............", "............", "..#.........", "...#........", "............",
      "............", "............", "............", "............", "............",
      "............", "............"},
     0,
     1},
    {"three and seven apart by an obstacle",
     {"............", "............", "............", "###X#######.", "............",
      "............", "............", "............", "............", "............",
      "............", "............"},
     0,
     7},
    // The larger group comes first in index order, so the best count must survive the later,
    // smaller floods.
    {"larger group before a smaller one",
     {"#...........", "#...........", "#...........", "#...........", "............",
      ".....#......", "............", "............", "............", "............",
      "............", "............"},
     0,
     4},
    {"not joined across the bottom of a column to the next top",
     {".#..........", "............", "............", "............", "............",
      "............", "............", "............", "............", "............",
      "............", "#..........."},
     0,
     1},
    // The flood starts at the top of column 0 and can wind inwards only a cell per pass where
    // the spiral runs upwards or to the left.
    {"spiral",
     {"############", "...........#", ".#########.#", ".#.......#.#", ".#.#####.#.#",
      ".#.#...#.#.#", ".#.#.#.#.#.#", ".#.#.###.#.#", ".#.#.....#.#", ".#.#######.#",
      ".#.........#", ".###########"},
     1,
     78},
    {"spiral cut by an obstacle near its start",
     {"############", "...........#", ".#########.#", ".#.......#.#", ".#.#####.#.#",
      ".#.#...#.#.#", ".#.#.#.#.#.X", ".#.#.###.#.#", ".#.#.....#.#", ".#.#######.#",
      ".#.........#", ".###########"},
     0,
     60},
    // Reached only from its foot, so the flood climbs the column one cell per pass.
    {"column climbed upwards",
     {".#..........", ".#..........", ".#..........", ".#..........", ".#..........",
      ".#..........", ".#..........", ".#..........", ".#..........", ".#..........",
      ".#..........", "##.........."},
     1,
     13},
    {"column climbed upwards beside a larger group",
     {".#.........#", ".#.........#", ".#.........#", ".#.........#", ".#.........#",
      ".#.........#", ".#.........#", ".#.........#", ".#.........#", ".#.........#",
      ".#.......###", "##.......#.#"},
     0,
     15},
};

// Names each case in test listings and failures.
void PrintTo(const GroupCase& c, std::ostream* out) {
    *out << c.name;
}

class Groups : public ::testing::TestWithParam<GroupCase> {
  protected:
    void SetUp() override { ResetRules(); }
    void TearDown() override { ResetRules(); }
};

TEST_P(Groups, FindsWholeGroupsAndLeavesTheBoardAsItWas) {
    const GroupCase& c = GetParam();
    SetBoard(c.picture);
    const auto before = BoardCopy();
    EXPECT_EQ(AllConnected(), c.allConnected);
    EXPECT_EQ(BoardCopy(), before);
    EXPECT_EQ(LargestGroup(), c.largest);
    EXPECT_EQ(BoardCopy(), before);
}

INSTANTIATE_TEST_SUITE_P(Boards, Groups, ::testing::ValuesIn(GROUP_CASES));

} // namespace
