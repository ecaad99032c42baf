#include "client/battle/cows/CowCrash.h"

namespace Brisko {

CowCrash& CowCrash::Instance() {
  static CowCrash instance;
  return instance;
}

void CowCrash::Init() {}

void CowCrash::Dispose() {}

void CowCrash::ForceClear() {}

void CowCrash::UpdateStatus(Engine::Widget*, int32_t, int64_t, float, float) {}

bool CowCrash::CheckNeedClear(const quarn::PBPlayerInfo& player) const {
  for (const auto& buff : player.buffs())
    if (buff.id() == 6) return false;
  return true;
}

}  // namespace Brisko
