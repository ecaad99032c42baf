/*
 * Keeps a pile of overlapping cards and hands out only the quarters that lie on top. A card covers
 * four cells, and _cells maps each cell to the slots covering it. TakeInitialQuarters gives the
 * first visible quarters; Remove takes a card away and returns what that uncovers. sentMask
 * records which quarters of a card went out, so none goes out twice.
 */
#include "server/core/Board.h"

#include <algorithm>

namespace BriskoServer {

namespace {
struct Corner {
  int32_t dx, dy, angle;
};
// The angle is 1 + dx + 2 * dy, which SendTop computes back from a cell.
constexpr Corner kCorners[4] = {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}, {1, 1, 4}};
}  // namespace

Board::Board(std::vector<Card> cards) {
  _slots.reserve(cards.size());
  for (const Card& card : cards) {
    _byIndex[card.index] = _slots.size();
    _slots.push_back(Slot{card});
    _allHeight = std::max(_allHeight, card.layer);
  }
  for (size_t i = 0; i < _slots.size(); ++i) {
    const Card& c = _slots[i].card;
    // Slot positions stay valid for the board's life, because Remove only clears present.
    for (const Corner& k : kCorners) _cells[CellKey(c.x + k.dx, c.y + k.dy)].push_back(i);
  }
  _remaining = _slots.size();
}

int32_t Board::TopOf(int32_t x, int32_t y) const {
  auto it = _cells.find(CellKey(x, y));
  if (it == _cells.end()) return -1;
  int32_t best = -1;
  for (size_t slot : it->second) {
    if (!_slots[slot].present) continue;
    if (best < 0 || _slots[slot].card.layer > _slots[static_cast<size_t>(best)].card.layer) {
      best = static_cast<int32_t>(slot);
    }
  }
  return best;
}

void Board::SendTop(int32_t x, int32_t y, std::vector<Quarter>& out) {
  int32_t top = TopOf(x, y);
  if (top < 0) return;
  Slot& slot = _slots[static_cast<size_t>(top)];
  const Card& c = slot.card;
  // For the cell one step along y from the card's origin this is 1 + 0 + 2 = 3, so the bit is 4.
  int32_t angle = 1 + (x - c.x) + 2 * (y - c.y);
  uint8_t bit = static_cast<uint8_t>(1u << (angle - 1));
  if (slot.sentMask & bit) return;
  slot.sentMask |= bit;
  out.push_back(Quarter{x, y, c.kind, angle, c.index, c.layer});
}

std::vector<Quarter> Board::TakeInitialQuarters() {
  std::vector<Quarter> out;
  for (const Slot& slot : _slots) {
    for (const Corner& k : kCorners) SendTop(slot.card.x + k.dx, slot.card.y + k.dy, out);
  }
  return out;
}

std::vector<Quarter> Board::Remove(int32_t index) {
  std::vector<Quarter> out;
  auto it = _byIndex.find(index);
  if (it == _byIndex.end() || !_slots[it->second].present) return out;
  Slot& slot = _slots[it->second];
  // Cleared before the cells are asked again, so that TopOf looks past this card.
  slot.present = false;
  --_remaining;
  for (const Corner& k : kCorners) SendTop(slot.card.x + k.dx, slot.card.y + k.dy, out);
  return out;
}

const Card* Board::Find(int32_t index) const {
  auto it = _byIndex.find(index);
  if (it == _byIndex.end() || !_slots[it->second].present) return nullptr;
  return &_slots[it->second].card;
}

bool Board::IsFree(int32_t index) const {
  auto it = _byIndex.find(index);
  // All four bits mean that nothing covers the card: a hidden quarter gets its bit only when
  // Remove uncovers it.
  return it != _byIndex.end() && _slots[it->second].present && _slots[it->second].sentMask == 0xF;
}

std::vector<int32_t> Board::FreeCards() const {
  std::vector<int32_t> free;
  for (const Slot& slot : _slots) {
    if (slot.present && slot.sentMask == 0xF) free.push_back(slot.card.index);
  }
  std::sort(free.begin(), free.end());
  return free;
}

std::vector<Quarter> Board::ShownQuarters() const {
  std::vector<Quarter> shown;
  for (const Slot& slot : _slots) {
    if (!slot.present) continue;
    const Card& c = slot.card;
    for (const Corner& k : kCorners) {
      // Cards are only ever taken away, so a quarter once sent stays on top and the mask alone
      // tells what is visible.
      if (slot.sentMask & (1u << (k.angle - 1)))
        shown.push_back(Quarter{c.x + k.dx, c.y + k.dy, c.kind, k.angle, c.index, c.layer});
    }
  }
  return shown;
}

}  // namespace BriskoServer
