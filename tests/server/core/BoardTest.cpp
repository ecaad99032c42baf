#include <gtest/gtest.h>

#include <algorithm>

#include "server/core/Board.h"

namespace BriskoServer {
namespace {

int CountFor(const std::vector<Quarter>& quarters, int32_t index) {
  return static_cast<int>(std::count_if(quarters.begin(), quarters.end(),
                                        [index](const Quarter& q) { return q.index == index; }));
}

TEST(Board, ALoneCardSendsItsFourQuartersAndIsFree) {
  Board board({{1, 1001, 4, 2, 0}});
  std::vector<Quarter> q = board.TakeInitialQuarters();
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0], (Quarter{4, 2, 1001, 1, 1, 0}));
  EXPECT_EQ(q[3], (Quarter{5, 3, 1001, 4, 1, 0}));
  EXPECT_TRUE(board.IsFree(1));
}

TEST(Board, CoveredQuartersAreSentOnlyWhenUncovered) {
  // Card 1 at the bottom; card 2 covers its right half; card 3 covers its bottom-left quarter.
  Board board({{1, 1001, 0, 0, 0}, {2, 1002, 1, 0, 1}, {3, 1003, -1, 1, 1}});
  std::vector<Quarter> initial = board.TakeInitialQuarters();
  EXPECT_EQ(CountFor(initial, 1), 1);  // only the top-left quarter is open
  EXPECT_EQ(CountFor(initial, 2), 4);
  EXPECT_EQ(CountFor(initial, 3), 4);
  EXPECT_FALSE(board.IsFree(1));

  // Removing one of the two covering cards uncovers what it alone covered.
  std::vector<Quarter> afterTwo = board.Remove(2);
  ASSERT_EQ(afterTwo.size(), 2u);
  for (const Quarter& q : afterTwo) EXPECT_EQ(q.index, 1);
  EXPECT_FALSE(board.IsFree(1));
  EXPECT_EQ(board.FreeCards(), (std::vector<int32_t>{3}));

  std::vector<Quarter> afterThree = board.Remove(3);
  ASSERT_EQ(afterThree.size(), 1u);
  EXPECT_EQ(afterThree[0], (Quarter{0, 1, 1001, 3, 1, 0}));
  EXPECT_TRUE(board.IsFree(1));
}

TEST(Board, AQuarterUnderTwoCardsWaitsForBoth) {
  // Cards 2 (layer 1) and 3 (layer 2) both lie over the bottom-right quarter of card 1.
  Board board({{1, 1001, 0, 0, 0}, {2, 1002, 1, 1, 1}, {3, 1003, 1, 1, 2}});
  board.TakeInitialQuarters();
  EXPECT_FALSE(board.IsFree(2));
  std::vector<Quarter> afterTop = board.Remove(3);
  EXPECT_EQ(CountFor(afterTop, 2), 4);
  EXPECT_EQ(CountFor(afterTop, 1), 0);
  EXPECT_FALSE(board.IsFree(1));
  std::vector<Quarter> afterMiddle = board.Remove(2);
  ASSERT_EQ(afterMiddle.size(), 1u);
  EXPECT_EQ(afterMiddle[0].angle, 4);
  EXPECT_TRUE(board.IsFree(1));
}

TEST(Board, RemovingAnUnknownOrRemovedCardChangesNothing) {
  Board board({{1, 1001, 0, 0, 0}});
  board.TakeInitialQuarters();
  EXPECT_TRUE(board.Remove(99).empty());
  board.Remove(1);
  EXPECT_TRUE(board.Remove(1).empty());
  EXPECT_TRUE(board.Empty());
  EXPECT_EQ(board.Find(1), nullptr);
}

}  // namespace
}  // namespace BriskoServer
