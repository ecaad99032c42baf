/*
 * Reads the ad settings from a JSON document and turns them into options for the ad SDK. FromJson
 * starts with the defaults and lets the document overwrite them: an absent or null field keeps its
 * default, a wrong one rejects the whole document. Current falls back to default settings, so its
 * callers need no null test.
 */
#include "client/ads/AdSetting.h"

#include <nlohmann/json.hpp>

#include "client/framework/GameContext.h"

namespace Brisko {

namespace {

// Returns false so that a reader can fail in one return statement. A null error means the caller
// does not want the reason.
bool Fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

bool ReadMode(const nlohmann::json& doc, AdSetting& setting, std::string* error) {
  auto it = doc.find("Mode");
  if (it == doc.end() || it->is_null()) return true;
  if (!it->is_string() || (*it != "video" && *it != "pc"))
    return Fail(error, "field Mode must be \"video\" or \"pc\"");
  setting.PcMode = *it == "pc";
  return true;
}

// Both bounds are allowed. LoadSeconds with 61 fails as "field LoadSeconds must be a number from 0
// to 60", and the output keeps its old value.
bool ReadNumber(const nlohmann::json& doc, const char* name, double low, double high, double* out,
                std::string* error) {
  auto it = doc.find(name);
  if (it == doc.end() || it->is_null()) return true;
  if (!it->is_number() || it->get<double>() < low || it->get<double>() > high)
    return Fail(error, std::string("field ") + name + " must be a number from " + std::to_string(int(low)) +
                           " to " + std::to_string(int(high)));
  *out = it->get<double>();
  return true;
}

}  // namespace

std::shared_ptr<const AdSetting> AdSetting::Current() {
  auto* context = Velmora::Core::GameContext::Instance();
  std::shared_ptr<const AdSetting> setting = context ? context->GetSetting<AdSetting>() : nullptr;
  return setting ? setting : std::make_shared<const AdSetting>();
}

std::shared_ptr<AdSetting> AdSetting::FromJson(const nlohmann::json& document, std::string* error) {
  if (!document.is_object()) {
    Fail(error, "the document is not a JSON object");
    return nullptr;
  }
  auto setting = std::make_shared<AdSetting>();
  if (!ReadMode(document, *setting, error)) return nullptr;
  if (auto it = document.find("ExpressRewardAdId"); it != document.end() && !it->is_null()) {
    if (!it->is_string()) {
      Fail(error, "field ExpressRewardAdId must be text");
      return nullptr;
    }
    setting->ExpressRewardAdId = it->get<std::string>();
  }
  // ReadNumber writes a double but the field is an int, so the value takes a detour that starts
  // with the default. The cast cuts the fraction after the range check: 5.9 becomes 5.
  double videoSeconds = setting->VideoSeconds;
  if (!ReadNumber(document, "LoadSeconds", 0, 60, &setting->LoadSeconds, error) ||
      !ReadNumber(document, "VideoSeconds", 1, 60, &videoSeconds, error))
    return nullptr;
  setting->VideoSeconds = static_cast<int>(videoSeconds);
  return setting;
}

Engine::AdSdkOptions AdSetting::SdkOptions() const {
  Engine::AdSdkOptions options;
  options.PcMode = PcMode;
  options.LoadSeconds = LoadSeconds;
  options.VideoSeconds = VideoSeconds;
  return options;
}

}  // namespace Brisko
