#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "server/core/BotBrain.h"

namespace quarn {
class PBRoomStartNotify;
class PBRoomCardUpdateNotify;
}  // namespace quarn

namespace BriskoServer {

// The pile as a client learns it from start and update notices: a card is free once all four of its
// quarters were received and it was not removed. Used by bots that play over the wire and by tools.
class ClientBoard {
 public:
  void Apply(const quarn::PBRoomStartNotify& start);
  void Apply(const quarn::PBRoomCardUpdateNotify& update);
  // Free cards with their origins, in ascending identity.
  std::vector<FreeCard> FreeCards() const;
  size_t KnownCards() const { return _cards.size(); }
  void Clear() { _cards.clear(); }

 private:
  struct Known {
    int32_t kind = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t mask = 0;
    bool removed = false;
  };
  template <typename Pos>
  void AddQuarter(const Pos& pos);
  std::map<int32_t, Known> _cards;
};

}  // namespace BriskoServer
