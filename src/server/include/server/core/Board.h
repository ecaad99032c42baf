#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace BriskoServer {

// One card of the pile: its origin is the top-left quarter on the half-card grid.
struct Card {
  int32_t index = 0;  // identity within the match
  int32_t kind = 0;   // card id of the Card table
  int32_t x = 0;
  int32_t y = 0;
  int32_t layer = 0;  // 0 = bottom
};

// One uncovered quarter as the client receives it (a PBPosInfo entry).
struct Quarter {
  int32_t x = 0;
  int32_t y = 0;
  int32_t kind = 0;
  int32_t angle = 0;  // 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right
  int32_t index = 0;
  int32_t height = 0;
  bool operator==(const Quarter&) const = default;
};

// The shared pile: which quarters are uncovered, which have been sent, which cards are free.
// A quarter is uncovered when no card still on the pile lies above it in the same grid cell; it is
// sent once, and a card is free once all four of its quarters have been sent.
class Board {
 public:
  Board() = default;
  // Builds the pile; cards that share a cell must lie on different layers.
  explicit Board(std::vector<Card> cards);

  // Every quarter uncovered now, marking them sent: the content of the start notice.
  std::vector<Quarter> TakeInitialQuarters();
  // Takes a card off the pile and returns the quarters this uncovers, marking them sent.
  std::vector<Quarter> Remove(int32_t index);

  // The card with this identity, or nothing when it is not (or no longer) on the pile.
  const Card* Find(int32_t index) const;
  bool IsFree(int32_t index) const;
  // Identities of the free cards, in ascending order.
  std::vector<int32_t> FreeCards() const;
  // Every quarter sent so far of the cards still on the pile: the pile as the players see it now.
  std::vector<Quarter> ShownQuarters() const;
  int32_t AllHeight() const { return _allHeight; }
  size_t Remaining() const { return _remaining; }
  bool Empty() const { return _remaining == 0; }

 private:
  struct Slot {
    Card card;
    bool present = true;
    uint8_t sentMask = 0;  // bit (angle - 1) set once that quarter was sent
  };
  static int64_t CellKey(int32_t x, int32_t y) {
    return (static_cast<int64_t>(x) << 32) ^ (y & 0xffffffffLL);
  }
  // The card on top of a cell, or -1.
  int32_t TopOf(int32_t x, int32_t y) const;
  // Sends the quarter of the cell's top card if it was not sent before.
  void SendTop(int32_t x, int32_t y, std::vector<Quarter>& out);

  std::vector<Slot> _slots;
  std::unordered_map<int32_t, size_t> _byIndex;
  std::unordered_map<int64_t, std::vector<size_t>> _cells;
  int32_t _allHeight = 0;
  size_t _remaining = 0;
};

}  // namespace BriskoServer
