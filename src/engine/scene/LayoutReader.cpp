/*
 * Reads typed fields from layout JSON. The field readers share one rule: a missing field gives the
 * fallback silently, while a wrong type or range gives the fallback and records an error with the
 * file and the current path. Sprites are looked up through a function held as an application
 * service, so it has to be set before a sprite is resolved.
 */
#include "engine/scene/LayoutReader.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"

namespace Engine {

namespace {
struct SpriteSourceSlot {
  SpriteSource source;
};

// The game names where pictures come from per application, so a test world's choice goes with it.
SpriteSource& TheSpriteSource() {
  return Application::CurrentOrDetached().Service<SpriteSourceSlot>().source;
}

// Takes "#RRGGBB" or "#RRGGBBAA" and leaves out untouched on failure. The digits are checked first
// because strtoul would stop quietly at a bad one. "#FF8000" gives 255, 128, 0 and the default
// alpha of 255.
bool ParseHexColor(const std::string& text, Color* out) {
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  for (size_t i = 1; i < text.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  auto channel = [&](size_t at) {
    return static_cast<uint8_t>(std::strtoul(text.substr(at, 2).c_str(), nullptr, 16));
  };
  *out = {channel(1), channel(3), channel(5), text.size() == 9 ? channel(7) : uint8_t{255}};
  return true;
}

// A number a float field can hold (converting one beyond the float range is undefined).
bool IsFloat(const nlohmann::json& v) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  // The limit matters even for finite values: 1e39 fits a double but lies above the float maximum
  // of about 3.4e38.
  return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
}

bool IsInt(const nlohmann::json& v) {
  // Unsigned values are tested first because the library counts them as integers too. Read as
  // int64_t, 18446744073709551615 would turn into -1 and pass the range check below.
  if (v.is_number_unsigned())
    return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
  // A number written as 3.0 is stored as floating point and refused, although its value is whole.
  if (!v.is_number_integer()) return false;
  const int64_t i = v.get<int64_t>();
  return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
}
}  // namespace

std::string LayoutError::ToString() const {
  // Gives "file: path: reason", or "file: reason" when there is no path, as for a document that
  // does not parse.
  return File + ": " + (Path.empty() ? std::string() : Path + ": ") + Reason;
}

void LayoutReader::SetSpriteSource(SpriteSource source) {
  TheSpriteSource() = std::move(source);
}

const SpriteSource& LayoutReader::GetSpriteSource() {
  return TheSpriteSource();
}

void LayoutReader::Error(const std::string& reason) {
  _errors.push_back({_file, _path, reason});
}

float LayoutReader::Float(const nlohmann::json& entry, const char* field, float fallback) {
  auto it = entry.find(field);
  if (it == entry.end()) return fallback;
  if (!IsFloat(*it)) {
    Error(std::string("field \"") + field + "\" must be a number");
    return fallback;
  }
  return it->get<float>();
}

int LayoutReader::Int(const nlohmann::json& entry, const char* field, int fallback) {
  auto it = entry.find(field);
  if (it == entry.end()) return fallback;
  if (!IsInt(*it)) {
    Error(std::string("field \"") + field + "\" must be an integer");
    return fallback;
  }
  return it->get<int>();
}

bool LayoutReader::Bool(const nlohmann::json& entry, const char* field, bool fallback) {
  auto it = entry.find(field);
  if (it == entry.end()) return fallback;
  if (!it->is_boolean()) {
    Error(std::string("field \"") + field + "\" must be true or false");
    return fallback;
  }
  return it->get<bool>();
}

std::string LayoutReader::String(const nlohmann::json& entry, const char* field,
                                 const std::string& fallback) {
  auto it = entry.find(field);
  if (it == entry.end()) return fallback;
  if (!it->is_string()) {
    Error(std::string("field \"") + field + "\" must be text");
    return fallback;
  }
  return it->get<std::string>();
}

Vec2 LayoutReader::Vector(const nlohmann::json& entry, const char* field, Vec2 fallback) {
  auto it = entry.find(field);
  if (it == entry.end()) return fallback;
  // The type and size are checked before the elements are indexed, so a short list or an object
  // ends in the error instead of a bad access.
  if (!it->is_array() || it->size() != 2 || !IsFloat((*it)[0]) || !IsFloat((*it)[1])) {
    Error(std::string("field \"") + field + "\" must be [x, y]");
    return fallback;
  }
  return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

Color LayoutReader::ColorValue(const nlohmann::json& entry, const char* field, Color fallback) {
  auto it = entry.find(field);
  if (it == entry.end()) return fallback;
  Color c;
  // A string that is no valid colour falls through to the shared error at the end, since it is not
  // an array either.
  if (it->is_string() && ParseHexColor(it->get<std::string>(), &c)) return c;
  if (it->is_array() && (it->size() == 3 || it->size() == 4)) {
    // Alpha starts at 255, so [r, g, b] is opaque. A channel outside 0..255 is not clamped: [300,
    // 0, 0] rejects the whole colour and the fallback is used.
    uint8_t channels[4] = {255, 255, 255, 255};
    bool ok = true;
    for (size_t i = 0; i < it->size(); ++i) {
      const auto& v = (*it)[i];
      if (!IsInt(v) || v.get<int>() < 0 || v.get<int>() > 255)
        ok = false;
      else
        channels[i] = static_cast<uint8_t>(v.get<int>());
    }
    if (ok) return {channels[0], channels[1], channels[2], channels[3]};
  }
  Error(std::string("field \"") + field + "\" must be \"#RRGGBB(AA)\" or [r, g, b, a]");
  return fallback;
}

std::shared_ptr<const Sprite> LayoutReader::ResolveSprite(const std::string& key) {
  const SpriteSource& source = TheSpriteSource();
  // Calling an empty std::function would throw, so a source that was not set is reported as a
  // layout error instead.
  if (!source) {
    Error("sprite \"" + key + "\" cannot be loaded: no sprite source");
    return nullptr;
  }
  std::string why;
  std::shared_ptr<const Sprite> sprite = source(key, &why);
  // The source may explain a failure through why; the text is added only when there is some.
  if (!sprite) Error("missing sprite \"" + key + "\"" + (why.empty() ? "" : ": " + why));
  return sprite;
}

}  // namespace Engine
