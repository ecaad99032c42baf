/*
 * Turns a JSON object into the deployment settings, matching each text field by name through one
 * table. Keys outside the table are ignored, and the error pointer may be null.
 */
#include "client/common/ProductSetting.h"

#include <nlohmann/json.hpp>

namespace Brisko {

std::shared_ptr<ProductSetting> ProductSetting::FromJson(const nlohmann::json& document, std::string* error) {
  if (!document.is_object()) {
    if (error) *error = "the document is not a JSON object";
    return nullptr;
  }
  auto setting = std::make_shared<ProductSetting>();
  const std::pair<const char*, std::string*> fields[] = {
      {"WeChatAppId", &setting->WeChatAppId},
      {"WeChatAppSecret", &setting->WeChatAppSecret},
      {"WebHost", &setting->WebHost},
      {"MapServiceHost", &setting->MapServiceHost},
      {"MapServiceKey", &setting->MapServiceKey},
      {"TapClientId", &setting->TapClientId},
      {"TapClientToken", &setting->TapClientToken},
      {"TapAppId", &setting->TapAppId},
      {"TapServerUrl", &setting->TapServerUrl},
  };
  for (const auto& [name, into] : fields) {
    auto it = document.find(name);
    // A missing or null field keeps its default, so a partial document is accepted.
    if (it == document.end() || it->is_null()) continue;
    if (!it->is_string()) {
      if (error) *error = std::string("field ") + name + " must be text";
      // One field of the wrong type rejects the whole document; the half-filled setting is dropped
      // with its shared pointer.
      return nullptr;
    }
    *into = it->get<std::string>();
  }
  return setting;
}

}  // namespace Brisko
