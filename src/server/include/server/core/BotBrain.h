#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "server/core/Rng.h"

namespace BriskoServer {

// A card a player could take now.
struct FreeCard {
  int32_t index = 0;
  int32_t kind = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// How a bot plays: its rhythm and how often it slips.
struct BotStyle {
  int32_t minThinkMs = 900;
  int32_t maxThinkMs = 2400;
  int32_t mistakePercent = 12;
  int32_t itemUsePercent = 40;  // chance per turn to use a held item instead of picking
  // The bots of a room differ as people do: each shifts its rhythm by up to paceSpreadMs either way and
  // its mistakes by up to mistakeSpreadPercent.
  int32_t paceSpreadMs = 0;
  int32_t mistakeSpreadPercent = 0;
};

// One bot's own style, drawn within the spreads of the room's style.
BotStyle PersonalStyle(const BotStyle& room, Rng& rng);

// Chooses a card the way a fair human would: finish a pair, then start on a held kind, then the kind
// with most free copies; with a small chance it takes any free card. Returns the position in `free`, or
// -1 to wait (nothing safe fits the hand).
int32_t ChooseCard(const std::vector<FreeCard>& free, const std::vector<std::pair<int32_t, int32_t>>& hand,
                   int32_t limit, const BotStyle& style, Rng& rng);

}  // namespace BriskoServer
