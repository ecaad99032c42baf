#include "client/framework/MetaInfo.h"

#include "client/framework/Crypto.h"
#include "client/framework/GameSetting.h"
#include "client/framework/MetaInfoInternal.h"
#include "client/framework/Setting.h"

namespace Velmora::Core {

std::string MetaInfo::UUID() const {
  std::string identity = MetaInfoInternal::UUID();
  if (auto setting = Setting::Get<GameSetting>(); setting && !setting->FakeUUID.empty())
    identity += setting->FakeUUID;
  return Crypto::MD5(identity);
}

std::string MetaInfo::Version() const {
  auto setting = Setting::Get<GameSetting>();
  return setting ? setting->Version : std::string();
}

}  // namespace Velmora::Core
