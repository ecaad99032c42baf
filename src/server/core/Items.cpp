/*
 * Maps an item id from 1 to 19 to its kind, strength, duration in seconds and whether it strikes a
 * rival; other ids give the default effect.
 */
#include "server/core/Items.h"

namespace BriskoServer {

ItemEffect EffectOf(int32_t itemId) {
  if (itemId < 1 || itemId > 19) return {};
  // Must precede the switch, whose default case would take 16 for cows of level -1.
  if (itemId == 16) return {ItemKind::kSunshine, 0, 0, false};
  int32_t level = (itemId - 1) % 3;  // 0, 1, 2 within a family of three
  switch ((itemId - 1) / 3) {
    case 0:
      return {ItemKind::kWarmth, 1 + level, 0, true};
    case 1:
      return {ItemKind::kFog, 2 + level, 0, true};
    case 2:
      return {ItemKind::kExpand, 1 + level, 0, false};
    case 3:
      return {ItemKind::kImmunity, 0, 10 + 5 * level, false};
    case 4:
      return {ItemKind::kParalysis, 0, 3 + 2 * level + (level == 2 ? 1 : 0), true};
    default:
      break;
  }
  // 17..19
  int32_t cowLevel = itemId - 17;
  return {ItemKind::kCows, 2 + cowLevel, 8 + 2 * cowLevel, true};
}

}  // namespace BriskoServer
