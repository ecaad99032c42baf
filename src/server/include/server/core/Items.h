#pragma once

#include <cstdint>

namespace BriskoServer {

// The families of items 1..19.
enum class ItemKind { kNone, kWarmth, kFog, kExpand, kImmunity, kParalysis, kSunshine, kCows };

// What one item id does: its family, its strength (cards, cows or limit steps) and its duration.
struct ItemEffect {
  ItemKind kind = ItemKind::kNone;
  int32_t amount = 0;   // cards pushed, fog cards, limit steps or cows
  int32_t seconds = 0;  // duration of timed effects
  bool targetsRival = false;
};

// The effect of an item id; kind kNone for ids outside 1..19.
ItemEffect EffectOf(int32_t itemId);

}  // namespace BriskoServer
