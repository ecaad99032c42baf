#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "client/framework/SettingsAsset.h"

namespace Velmora::Core {

// Turns a settings document {"type": "<Name>", ...} into the C++ settings type registered under
// that name. GameSetting is registered from the start; a game registers its own types.
class SettingsFactory {
 public:
  using Maker = std::function<std::shared_ptr<SettingsAsset>(const nlohmann::json&, std::string* error)>;

  static SettingsFactory& Shared();

  // Registers (or replaces) the maker of one type name.
  void Register(const std::string& typeName, Maker maker);
  // Registers T under T::TypeName, made by T::FromJson(document, error).
  template <typename T>
  void Register() {
    Register(T::TypeName,
             [](const nlohmann::json& doc, std::string* error) -> std::shared_ptr<SettingsAsset> {
               return T::FromJson(doc, error);
             });
  }
  bool Has(const std::string& typeName) const { return _makers.count(typeName) != 0; }
  // The settings object, or null with the reason in *error (no "type", an unknown type, bad fields).
  std::shared_ptr<SettingsAsset> Create(const nlohmann::json& document, std::string* error) const;

 private:
  SettingsFactory();
  std::map<std::string, Maker> _makers;
};

}  // namespace Velmora::Core
