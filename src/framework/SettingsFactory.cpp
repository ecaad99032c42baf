#include "client/framework/SettingsFactory.h"

#include <nlohmann/json.hpp>

#include "client/framework/GameSetting.h"

namespace Velmora::Core {

SettingsFactory::SettingsFactory() {
  Register(GameSetting::TypeName,
           [](const nlohmann::json& doc, std::string* error) -> std::shared_ptr<SettingsAsset> {
             return GameSetting::FromJson(doc, error);
           });
}

SettingsFactory& SettingsFactory::Shared() {
  static SettingsFactory factory;
  return factory;
}

void SettingsFactory::Register(const std::string& typeName, Maker maker) {
  _makers[typeName] = std::move(maker);
}

std::shared_ptr<SettingsAsset> SettingsFactory::Create(const nlohmann::json& document,
                                                       std::string* error) const {
  auto fail = [error](std::string reason) -> std::shared_ptr<SettingsAsset> {
    if (error) *error = std::move(reason);
    return nullptr;
  };
  if (!document.is_object()) return fail("the document is not a JSON object");
  auto type = document.find("type");
  if (type == document.end() || !type->is_string()) return fail("the document names no \"type\"");
  auto it = _makers.find(type->get<std::string>());
  if (it == _makers.end()) return fail("no settings type is called " + type->get<std::string>());
  std::string reason;
  auto made = it->second(document, &reason);
  if (!made) return fail(type->get<std::string>() + ": " + reason);
  return made;
}

}  // namespace Velmora::Core
