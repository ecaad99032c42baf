#include "server/core/Deal.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace BriskoServer {

namespace {

// The kinds in clearing order: every kind in multiples of three, never more than maxHeld held.
// Invariant: a hand that is full always holds a pair, so the next pick can clear.
std::vector<int32_t> KindSequence(const DealShape& shape, Rng& rng) {
  const int32_t n = shape.cardCount;
  const int32_t maxHeld = std::max(2, shape.maxHeld);
  std::vector<int32_t> seq;
  std::map<int32_t, int32_t> hand;  // kind -> count held (1 or 2)
  int32_t held = 0;
  auto withCount = [&hand](int32_t count) {
    for (const auto& [kind, c] : hand) {
      if (c == count) return kind;
    }
    return 0;
  };
  for (int32_t step = 0; step < n; ++step) {
    int32_t need = 0;
    for (const auto& [kind, count] : hand) need += 3 - count;
    int32_t kind = shape.firstKind + rng.Range(0, shape.kindCount - 1);
    int32_t count = hand.count(kind) ? hand[kind] : 0;
    bool allowed = true;
    if (count == 0 && need + 3 > n - step) allowed = false;  // no time left to finish a new kind
    if (count < 2) {
      bool pairAfter = count == 1 || withCount(2) != 0;
      if (held + 1 > maxHeld || (held + 1 == maxHeld && !pairAfter)) allowed = false;
    }
    if (!allowed) {
      kind = withCount(2) != 0 ? withCount(2) : withCount(1);
    }
    seq.push_back(kind);
    if (++hand[kind] == 3) {
      hand.erase(kind);
      held -= 2;
    } else {
      ++held;
    }
  }
  return seq;
}

bool Overlaps(const Card& a, const Card& b) {
  return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

}  // namespace

int32_t PileSize(int32_t minimum, int32_t cardsPerSeat, int32_t seats) {
  int32_t cards = std::max(minimum, cardsPerSeat * std::max(0, seats));
  return cards - cards % 3;
}

Deal DealPile(const DealShape& shape, Rng& rng) {
  const int32_t n = shape.cardCount - shape.cardCount % 3;
  DealShape fixed = shape;
  fixed.cardCount = n;
  std::vector<int32_t> kinds = KindSequence(fixed, rng);

  // Identities are shuffled so that they tell nothing about the order.
  std::vector<int32_t> identities(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) identities[static_cast<size_t>(i)] = i + 1;
  rng.Shuffle(identities);

  // Cards are placed bottom first; the card placed k-th is picked (n-1-k)-th in the clearing order, and
  // lies one layer above every card it overlaps, so everything above it is picked before it.
  Deal deal;
  deal.cards.reserve(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) {
    int32_t band = k / std::max(1, shape.bandSize);
    int32_t offset = band % 2;
    Card card;
    card.index = identities[static_cast<size_t>(k)];
    card.kind = kinds[static_cast<size_t>(n - 1 - k)];
    card.x = std::min(shape.maxOriginX, 2 * rng.Range(0, shape.maxOriginX / 2) + offset);
    card.y = std::min(shape.maxOriginY, 2 * rng.Range(0, shape.maxOriginY / 2) + offset);
    card.layer = 0;
    for (const Card& below : deal.cards) {
      if (Overlaps(card, below)) card.layer = std::max(card.layer, below.layer + 1);
    }
    deal.cards.push_back(card);
  }
  for (int32_t k = n - 1; k >= 0; --k) deal.clearingOrder.push_back(deal.cards[static_cast<size_t>(k)].index);
  return deal;
}

Deal TutorialDeal() {
  // Three layers of twelve; each card of an upper layer covers one quarter of a card below it. Every
  // layer holds four full triples, the top one the first four kinds, so the first clears come quickly
  // and the learner has kinds to spare for the seven that award the items.
  Deal deal;
  int32_t index = 1;
  constexpr int32_t kPerLayer = 12;
  for (int32_t layer = 0; layer < 3; ++layer) {
    for (int32_t i = 0; i < kPerLayer; ++i) {
      Card card;
      card.index = index++;
      card.kind = 1001 + 4 * (2 - layer) + i / 3;
      card.x = 1 + (i % 4) * 4 + layer;
      card.y = 2 + (i / 4) * 5 + layer;
      card.layer = layer;
      deal.cards.push_back(card);
    }
  }
  for (int32_t k = static_cast<int32_t>(deal.cards.size()) - 1; k >= 0; --k) {
    deal.clearingOrder.push_back(deal.cards[static_cast<size_t>(k)].index);
  }
  return deal;
}

}  // namespace BriskoServer
