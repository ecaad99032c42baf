#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "client/framework/GameLaunchMode.h"
#include "client/framework/VelmoraException.h"

namespace Velmora::Core {

class GameContext;

// The bag of start-up data handed from one system to the next during the boot.
class BootContext {
 public:
  std::map<std::type_index, std::any> TypeKeyData;
  std::map<std::string, std::any> StringKeyData;
  ::Velmora::Core::GameContext* GameContext = nullptr;
  GameLaunchMode LaunchMode = GameLaunchMode::kNormal;

  // Adds data under the key type TKey; a key already present is an error.
  template <typename TKey, typename TValue>
  void PushData(TValue data) {
    if (!TypeKeyData.emplace(typeid(TKey), std::any(std::move(data))).second)
      throw VelmoraException("BootContext: type key already present");
  }

  // The entry under TKey as a TValue, or nullptr when absent; an entry of another type is an error.
  template <typename TKey, typename TValue>
  TValue* GetData() {
    auto it = TypeKeyData.find(typeid(TKey));
    if (it == TypeKeyData.end()) return nullptr;
    TValue* value = std::any_cast<TValue>(&it->second);
    if (!value) throw VelmoraException("BootContext: entry has another type");
    return value;
  }

  void PushData(const std::string& key, std::any data) {
    if (!StringKeyData.emplace(key, std::move(data)).second)
      throw VelmoraException("BootContext: key already present: " + key);
  }

  // The entry under key, or nullptr.
  const std::any* GetData(const std::string& key) const {
    auto it = StringKeyData.find(key);
    return it == StringKeyData.end() ? nullptr : &it->second;
  }
};

using BootContextPtr = std::shared_ptr<BootContext>;

}  // namespace Velmora::Core
