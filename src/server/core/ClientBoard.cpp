/*
 * Rebuilds the visible board from room notifications, which show cards as quarters. Quarters
 * sharing an index merge into one entry, and a card counts as free once all four have been seen
 * and it has not been removed.
 */
#include "server/core/ClientBoard.h"

#include "protocol.pb.h"

namespace BriskoServer {

template <typename Pos>
void ClientBoard::AddQuarter(const Pos& pos) {
  int32_t angle = pos.angle() >= 1 && pos.angle() <= 4 ? pos.angle() : 1;
  Known& k = _cards[pos.index()];
  if (k.mask == 0) {
    k.kind = pos.id();
    // The first quarter seen fixes the card's origin: angle 4 at (6, 9) gives (5, 8).
    k.x = (angle == 2 || angle == 4) ? pos.x() - 1 : pos.x();
    k.y = (angle == 3 || angle == 4) ? pos.y() - 1 : pos.y();
  }
  k.mask |= static_cast<uint8_t>(1u << (angle - 1));
}

void ClientBoard::Apply(const quarn::PBRoomStartNotify& start) {
  _cards.clear();
  for (const auto& pos : start.pos()) AddQuarter(pos);
}

void ClientBoard::Apply(const quarn::PBRoomCardUpdateNotify& update) {
  if (update.has_remove_index()) _cards[update.remove_index()].removed = true;
  for (const auto& pos : update.pos()) AddQuarter(pos);
}

std::vector<FreeCard> ClientBoard::FreeCards() const {
  std::vector<FreeCard> free;
  for (const auto& [index, k] : _cards) {
    if (!k.removed && k.mask == 0xF) free.push_back({index, k.kind, k.x, k.y});
  }
  return free;
}

}  // namespace BriskoServer
