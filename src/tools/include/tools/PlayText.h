#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/config/Table.h"

namespace quarn {
class PBPlayerInfo;
class PBRoomEndNotify;
class PBUserInfo;
}  // namespace quarn

namespace BriskoTools {

// What brisko-play prints, in words a player reads: cards and items by their names in the tables,
// refusals by their ErrorMsg text. A table without the row falls back to the number.
class PlayText {
 public:
  explicit PlayText(const sheet::Table& table) : _table(table) {}

  // "Pet_1001", or "#1001" without a row.
  std::string Card(int32_t kind) const;
  // "冰冻", or "item 9" without a row.
  std::string Item(int32_t id) const;
  // "体力不足 (1005)", or "1005" without a row, as the game shows a result code.
  std::string Refusal(int32_t code) const;
  // "Pet_1001 x2, Pet_1004" (a count of one is not written); "empty" for no cards.
  std::string Cards(const quarn::PBPlayerInfo& player) const;
  // "hand 3/7: Pet_1001 x2, Pet_1004 | items: 冰冻 x1 | effects: fog (2 to go), paralysed (3 s)"; with
  // nowUnix (the game's time, whole Unix seconds) timed effects that have ended are left out and the
  // others show the seconds left.
  std::string Hand(const quarn::PBPlayerInfo& player, int64_t nowUnix = 0) const;
  // "profile: NAME (uid 12): vigor 4/5, today 120 (best match 100, best hell 0), all-time 560, wins 3"
  std::string Profile(const quarn::PBUserInfo& user) const;
  // One line per player of the room, best first, with the result screen's dense ranks: "  1. NAME  120".
  std::vector<std::string> Standings(const quarn::PBRoomEndNotify& end) const;
  // "match", "private", "hell", "tutorial"; the number for another type.
  static std::string RoomType(int32_t type);
  // "not ready", "ready", "playing", "out".
  static std::string PlayerState(int32_t state);

 private:
  const sheet::Table& _table;
};

}  // namespace BriskoTools
