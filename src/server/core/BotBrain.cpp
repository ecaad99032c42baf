/*
 * Tunes a bot's temperament and picks the card it takes next. PersonalStyle turns a room's shared
 * style into one bot's own, and ChooseCard uses such a style to weigh the free cards against the
 * hand, or now and then to pick at random.
 */
#include "server/core/BotBrain.h"

#include <algorithm>
#include <cstddef>
#include <map>

namespace BriskoServer {

BotStyle PersonalStyle(const BotStyle& room, Rng& rng) {
  BotStyle own = room;
  // One shift moves both bounds, so a bot is slow or quick throughout. With bounds 800 and 1500, a
  // shift of -750 gives 100 and 750.
  int32_t shift = rng.Range(-room.paceSpreadMs, room.paceSpreadMs);
  own.minThinkMs = std::max(100, room.minThinkMs + shift);
  own.maxThinkMs = std::max(own.minThinkMs, room.maxThinkMs + shift);
  own.mistakePercent = std::clamp(
      room.mistakePercent + rng.Range(-room.mistakeSpreadPercent, room.mistakeSpreadPercent), 0, 100);
  own.paceSpreadMs = 0;
  own.mistakeSpreadPercent = 0;
  return own;
}

int32_t ChooseCard(const std::vector<FreeCard>& free, const std::vector<std::pair<int32_t, int32_t>>& hand,
                   int32_t limit, const BotStyle& style, Rng& rng) {
  if (free.empty()) return -1;
  // A mistake may take any free card, even one that overfills the hand.
  if (rng.Chance(style.mistakePercent)) return rng.Range(0, static_cast<int32_t>(free.size()) - 1);
  std::map<int32_t, int32_t> held;
  int32_t handSize = 0;
  for (const auto& [kind, count] : hand) {
    held[kind] = count;
    handSize += count;
  }
  std::map<int32_t, int32_t> freeCopies;
  for (const FreeCard& c : free) ++freeCopies[c.kind];
  int32_t best = -1;
  int32_t bestValue = -1;
  for (size_t i = 0; i < free.size(); ++i) {
    auto it = held.find(free[i].kind);
    int32_t count = it == held.end() ? 0 : it->second;
    bool clears = count == 2;
    // A card that neither clears nor fits would put the player out.
    if (!clears && handSize + 1 > limit) continue;
    // Held copies outweigh free ones: a pair with one free copy scores 210, a single with three
    // scores 130. Ties keep the earlier card.
    int32_t value = count * 100 + freeCopies[free[i].kind] * 10;
    if (value > bestValue) {
      bestValue = value;
      best = static_cast<int32_t>(i);
    }
  }
  return best;
}

}  // namespace BriskoServer
