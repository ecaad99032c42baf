/*
 * Checks that dealt piles can be cleared. DealPile returns the cards with an order that should
 * clear them, and ExpectClearable plays that order on a real Board instead of taking it on faith.
 * The main test does so for several room shapes with 300 seeds each, and also checks card counts,
 * kinds and positions; the others cover PileSize, repeatability and the tutorial pile.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "server/core/Deal.h"

namespace BriskoServer {
namespace {

// Replays the clearing order on the board: every card must be free when its turn comes, and a hand
// that clears triples as they form must never exceed `limit`.
void ExpectClearable(const Deal& deal, int32_t limit, const std::string& label) {
  Board board(deal.cards);
  board.TakeInitialQuarters();
  std::map<int32_t, int32_t> kindOf;
  for (const Card& c : deal.cards) kindOf[c.index] = c.kind;
  std::map<int32_t, int32_t> hand;
  int32_t held = 0;
  // As many steps as cards, together with the empty board at the end, means each card is taken
  // exactly once.
  ASSERT_EQ(deal.clearingOrder.size(), deal.cards.size()) << label;
  for (int32_t index : deal.clearingOrder) {
    ASSERT_TRUE(board.IsFree(index)) << label << " card " << index;
    board.Remove(index);
    if (++hand[kindOf[index]] == 3) {
      hand.erase(kindOf[index]);
      // The third card of a kind was never added to held, so only the two before it come off: 2
      // held becomes 0.
      held -= 2;
    } else {
      ++held;
    }
    ASSERT_LE(held, limit) << label;
  }
  EXPECT_TRUE(board.Empty()) << label;
  EXPECT_TRUE(hand.empty()) << label;
}

TEST(Deal, EveryDealIsClearableAndFitsTheBoard) {
  struct Case {
    std::string name;
    DealShape shape;
  };
  std::vector<Case> cases;
  // Queue and private rooms: the pile grows with the room.
  for (int32_t seats : {1, 2, 5, 10}) {
    DealShape normal;
    normal.cardCount = PileSize(90, 60, seats);
    cases.push_back({"normal for " + std::to_string(seats), normal});
  }
  DealShape solo;
  solo.cardCount = 120;
  solo.maxHeld = 5;
  cases.push_back({"solo", solo});
  DealShape hell;
  hell.cardCount = 120;
  hell.kindCount = 20;
  hell.maxHeld = 6;
  hell.bandSize = 8;
  cases.push_back({"hell", hell});
  for (const Case& c : cases) {
    for (uint64_t seed = 1; seed <= 300; ++seed) {
      Rng rng(seed);
      Deal deal = DealPile(c.shape, rng);
      std::string label = c.name + " seed " + std::to_string(seed);
      ASSERT_EQ(static_cast<int32_t>(deal.cards.size()), c.shape.cardCount) << label;
      std::map<int32_t, int32_t> perKind;
      std::set<int32_t> identities;
      for (const Card& card : deal.cards) {
        ++perKind[card.kind];
        identities.insert(card.index);
        ASSERT_GE(card.kind, c.shape.firstKind) << label;
        ASSERT_LT(card.kind, c.shape.firstKind + c.shape.kindCount) << label;
        // A card spans two columns and two rows, so x runs from 0 to 16 and y from 0 to 18.
        ASSERT_TRUE(card.x >= 0 && card.x + 1 <= 17 && card.y >= 0 && card.y + 1 <= 19) << label;
      }
      for (const auto& [kind, count] : perKind) ASSERT_EQ(count % 3, 0) << label << " kind " << kind;
      ASSERT_EQ(identities.size(), deal.cards.size()) << label;
      ExpectClearable(deal, c.shape.maxHeld, label);
    }
  }
}

TEST(Deal, BiggerRoomsGetBiggerPilesInWholeTriples) {
  struct Case {
    int32_t minimum, perSeat, seats, expected;
  };
  // The larger of the minimum and perSeat times seats is rounded down to a multiple of 3: 31 times
  // 4 is 124, giving 123, and a minimum of 91 gives 90.
  const Case cases[] = {{90, 60, 1, 90},  {90, 60, 2, 120}, {90, 60, 10, 600}, {90, 0, 10, 90},
                        {90, 50, 3, 150}, {90, 31, 4, 123}, {90, 60, 0, 90},   {91, 0, 1, 90}};
  for (const Case& c : cases) {
    EXPECT_EQ(PileSize(c.minimum, c.perSeat, c.seats), c.expected)
        << c.minimum << " " << c.perSeat << " " << c.seats;
  }
}

TEST(Deal, SameSeedSameDeal) {
  Rng a(42), b(42);
  Deal x = DealPile(DealShape{}, a);
  Deal y = DealPile(DealShape{}, b);
  ASSERT_EQ(x.cards.size(), y.cards.size());
  for (size_t i = 0; i < x.cards.size(); ++i) {
    EXPECT_EQ(x.cards[i].index, y.cards[i].index);
    EXPECT_EQ(x.cards[i].kind, y.cards[i].kind);
    EXPECT_EQ(x.cards[i].x, y.cards[i].x);
  }
}

TEST(Deal, TheTutorialPileIsClearable) {
  // A limit of 2 forces each triple to be taken in one go: after one A and one B, any third card
  // would leave 3 held.
  ExpectClearable(TutorialDeal(), 2, "tutorial");
}

}  // namespace
}  // namespace BriskoServer
