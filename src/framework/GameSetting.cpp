#include "client/framework/GameSetting.h"

#include <nlohmann/json.hpp>

namespace Velmora::Core {

namespace {
template <typename T>
bool ReadField(const nlohmann::json& doc, const char* name, T* out, std::string* error) {
  auto it = doc.find(name);
  if (it == doc.end() || it->is_null()) return true;
  const bool fits = std::is_same_v<T, bool> ? it->is_boolean() : it->is_string();
  if (!fits) {
    if (error)
      *error = std::string("field ") + name +
               (std::is_same_v<T, bool> ? " must be true or false" : " must be text");
    return false;
  }
  *out = it->get<T>();
  return true;
}
}  // namespace

std::shared_ptr<GameSetting> GameSetting::FromJson(const nlohmann::json& document, std::string* error) {
  if (!document.is_object()) {
    if (error) *error = "the document is not a JSON object";
    return nullptr;
  }
  auto setting = std::make_shared<GameSetting>();
  if (!ReadField(document, "Server", &setting->Server, error) ||
      !ReadField(document, "FakeUUID", &setting->FakeUUID, error) ||
      !ReadField(document, "Dev", &setting->Dev, error) ||
      !ReadField(document, "Version", &setting->Version, error))
    return nullptr;
  return setting;
}

}  // namespace Velmora::Core
