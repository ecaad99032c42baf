/*
 * Turns protocol messages and table ids into the short texts that the terminal player and the
 * replay printer show. Names come from the table held by reference, so that table has to outlive
 * the object. A lookup that finds no row, or a row with an empty name, falls back to the bare
 * number, so an unknown id still prints. Hand builds on Cards, Item and the local Effect helper,
 * while Standings, RoomType and PlayerState need no table. Nothing here changes state, so the
 * calls may come in any order.
 */
#include "tools/PlayText.h"

#include <algorithm>

#include "protocol.pb.h"
#include "server/core/Constants.h"

namespace BriskoTools {

namespace {
using BriskoServer::Buff;

// Paralysis, cows and the start countdown carry their end time: known the time, an effect that has
// ended is left out (the server sends no state when it does) and a running one shows what is left.
bool Timed(Buff id) {
  return id == Buff::kParalysis || id == Buff::kCows || id == Buff::kStartCountdown;
}

// For a timed effect value() is an end time in Unix seconds, so the remaining time is a
// subtraction: value 1003 at nowUnix 1000 gives " (3 s)". An effect already over would give zero
// or less, so Hand drops those before calling. With nowUnix 0 no seconds are written.
std::string Effect(const quarn::PBBuffInfo& buff, int64_t nowUnix) {
  const std::string left = nowUnix > 0 && Timed(static_cast<Buff>(buff.id()))
                               ? " (" + std::to_string(buff.value() - nowUnix) + " s)"
                               : "";
  switch (static_cast<Buff>(buff.id())) {
    case Buff::kFog:
      // Fog is counted, not timed: value() is printed as it stands and must not have the clock
      // subtracted from it.
      return "fog (" + std::to_string(buff.value()) + " to go)";
    case Buff::kExpand:
      return "limit +" + std::to_string(buff.effect());
    case Buff::kShrink:
      return "limit -" + std::to_string(buff.effect());
    case Buff::kImmune:
      return "immune";
    case Buff::kParalysis:
      return "paralysed" + left;
    case Buff::kCows:
      return std::to_string(buff.effect()) + " cows" + left;
    case Buff::kStartCountdown:
      return "starting" + left;
  }
  // Reached by ids outside the enum, which match no case, so an effect this client does not know
  // still shows its number.
  return "effect " + std::to_string(buff.id());
}
}  // namespace

std::string PlayText::Card(int32_t kind) const {
  const sheet::CardDefine* row = _table.GetCardByID(kind);
  if (row && !row->ResPath.empty()) return row->ResPath;
  // Appended, not "#" + ...: GCC 12 at -O3 warns falsely about a literal added to a temporary string.
  return std::string("#").append(std::to_string(kind));
}

std::string PlayText::Item(int32_t id) const {
  const sheet::ItemDefine* row = _table.GetItemByID(id);
  return row && !row->Name.empty() ? row->Name : "item " + std::to_string(id);
}

std::string PlayText::Refusal(int32_t code) const {
  const sheet::ErrorMsgDefine* row = _table.GetErrorMsgByID(code);
  return row && !row->TextZh.empty() ? row->TextZh + " (" + std::to_string(code) + ")" : std::to_string(code);
}

std::string PlayText::Cards(const quarn::PBPlayerInfo& player) const {
  std::string text;
  for (const quarn::PBCardInfo& c : player.cards()) {
    if (!text.empty()) text += ", ";
    text += Card(c.id());
    if (c.count() != 1) text += " x" + std::to_string(c.count());
  }
  return text.empty() ? "empty" : text;
}

// The limit is not read from the message but worked out from the base limit and the buffs: with a
// base of 7, an expand of 2 and a shrink of 1 show 8. Expand and shrink count for as long as the
// player's buff list carries them, whatever nowUnix is.
std::string PlayText::Hand(const quarn::PBPlayerInfo& player, int64_t nowUnix) const {
  int32_t held = 0;
  int32_t limit = BriskoServer::kHandLimit;
  // count() is the number of copies of one kind, so the hand size is their sum: two of one kind
  // and one of another make 3, not 2.
  for (const quarn::PBCardInfo& c : player.cards()) held += c.count();
  for (const quarn::PBBuffInfo& b : player.buffs()) {
    if (b.id() == static_cast<int32_t>(Buff::kExpand)) limit += b.effect();
    if (b.id() == static_cast<int32_t>(Buff::kShrink)) limit -= b.effect();
  }
  std::string text = "hand " + std::to_string(held) + "/" + std::to_string(limit) + ": " + Cards(player);
  if (player.items_size() > 0) {
    text += " | items:";
    for (const quarn::PBItemInfo& i : player.items()) {
      // The number in brackets is the id that the manual "item ID" command expects, so it has to
      // stay visible beside the name.
      text.append(" ").append(Item(i.id())).append(" [").append(std::to_string(i.id())).append("]");
      if (i.count() != 1) text.append(" x").append(std::to_string(i.count()));
    }
  }
  std::string effects;
  for (const quarn::PBBuffInfo& b : player.buffs()) {
    // An effect whose end equals nowUnix counts as over, so a timed effect that is shown with a
    // time has at least 1 second left.
    if (nowUnix > 0 && Timed(static_cast<Buff>(b.id())) && b.value() <= nowUnix) continue;
    effects += (effects.empty() ? " " : ", ") + Effect(b, nowUnix);
  }
  if (!effects.empty()) text += " | effects:" + effects;
  return text;
}

std::string PlayText::Profile(const quarn::PBUserInfo& user) const {
  return "profile: " + user.name() + " (uid " + std::to_string(user.uid()) + "): vigor " +
         std::to_string(user.now_vigor()) + "/" + std::to_string(user.max_vigor()) + ", today " +
         std::to_string(user.score()) + " (best match " + std::to_string(user.win_score()) + ", best hell " +
         std::to_string(user.hell_mode_score()) + "), all-time " + std::to_string(user.all_score()) +
         ", wins " + std::to_string(user.all_win_times());
}

std::vector<std::string> PlayText::Standings(const quarn::PBRoomEndNotify& end) const {
  // As the result screen ranks them: best score first, equal scores in the notice's order and sharing
  // a rank, the next score one rank below (50, 50, 30: 1, 1, 2).
  std::vector<const quarn::PBEndInfo*> sorted;
  // The pointers refer into end, which must stay unchanged until the lines are built; sorting them
  // avoids copying the messages.
  for (const quarn::PBEndInfo& e : end.info()) sorted.push_back(&e);
  std::stable_sort(sorted.begin(), sorted.end(), [](const quarn::PBEndInfo* a, const quarn::PBEndInfo* b) {
    return a->score() > b->score();
  });
  std::vector<std::string> lines;
  int32_t rank = 0;
  for (size_t i = 0; i < sorted.size(); ++i) {
    const quarn::PBEndInfo& e = *sorted[i];
    // The test for i == 0 comes first because there is no earlier entry to compare with; it also
    // makes the first rank 1.
    if (i == 0 || e.score() != sorted[i - 1]->score()) ++rank;
    lines.push_back("  " + std::to_string(rank) + ". " + e.name() + "  " + std::to_string(e.score()));
  }
  return lines;
}

std::string PlayText::RoomType(int32_t type) {
  // There is no default label, so a compiler that warns about unhandled enumerators points here
  // when a room type is added. Values outside the enum leave the switch and print as a number.
  switch (static_cast<BriskoServer::RoomType>(type)) {
    case BriskoServer::RoomType::kNone:
      break;
    case BriskoServer::RoomType::kMatch:
      return "match";
    case BriskoServer::RoomType::kCustom:
      return "private";
    case BriskoServer::RoomType::kHell:
      return "hell";
    case BriskoServer::RoomType::kGuide:
      return "tutorial";
  }
  return std::to_string(type);
}

std::string PlayText::PlayerState(int32_t state) {
  switch (static_cast<BriskoServer::PlayerState>(state)) {
    case BriskoServer::PlayerState::kNotReady:
      return "not ready";
    case BriskoServer::PlayerState::kReady:
      return "ready";
    case BriskoServer::PlayerState::kPlaying:
      return "playing";
    case BriskoServer::PlayerState::kOut:
      return "out";
    case BriskoServer::PlayerState::kNone:
      break;
  }
  return "state " + std::to_string(state);
}

}  // namespace BriskoTools
