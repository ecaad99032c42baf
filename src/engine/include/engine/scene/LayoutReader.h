#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/scene/Geometry.h"

namespace Engine {

// One problem found in a layout file.
struct LayoutError {
  std::string File;
  std::string Path;  // slash path of the widget inside the layout
  std::string Reason;

  // "file: path: reason", the line that goes to the log.
  std::string ToString() const;
};

// Finds a sprite by asset key; nullptr with the reason in *error when there is none.
using SpriteSource = std::function<std::shared_ptr<const Sprite>(const std::string& key, std::string* error)>;

// What a component sees while it reads its layout entry: typed field readers that report
// mistakes against the file and widget being read, and the sprite source.
class LayoutReader {
 public:
  explicit LayoutReader(std::string file) : _file(std::move(file)) {}

  // The source every layout uses to turn sprite keys into pictures (the asset catalogue in the
  // game, an in-memory table in tests). One per application: it goes when the application does.
  static void SetSpriteSource(SpriteSource source);
  static const SpriteSource& GetSpriteSource();

  void Error(const std::string& reason);
  const std::vector<LayoutError>& Errors() const { return _errors; }
  const std::string& File() const { return _file; }
  void SetPath(std::string path) { _path = std::move(path); }

  // Each reader returns the fallback when the field is absent, and reports a field of the wrong shape.
  float Float(const nlohmann::json& entry, const char* field, float fallback);
  int Int(const nlohmann::json& entry, const char* field, int fallback);
  bool Bool(const nlohmann::json& entry, const char* field, bool fallback);
  std::string String(const nlohmann::json& entry, const char* field, const std::string& fallback);
  Vec2 Vector(const nlohmann::json& entry, const char* field, Vec2 fallback);
  // "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] with 0-255 channels.
  Color ColorValue(const nlohmann::json& entry, const char* field, Color fallback);
  // The sprite named by key; reports a missing one and returns nullptr.
  std::shared_ptr<const Sprite> ResolveSprite(const std::string& key);

 private:
  std::string _file;
  std::string _path;
  std::vector<LayoutError> _errors;
};

}  // namespace Engine
