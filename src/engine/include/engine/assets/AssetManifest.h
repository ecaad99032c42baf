#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// What kind of file a key names; a key may have one file of each kind (an atlas has a picture and
// a sheet of rectangles under the same key).
enum class AssetFileKind { kImage, kSpriteSheet, kJson, kAudio };

// The rules of assets/manifest.json and the index of the asset folder built from them:
//   {"extensions": {".png": "image", ".sheet.json": "spritesheet", ".json": "json", ".wav": "audio"},
//    "labels": {"settings": ["Assets/settings/"]},      (a pattern ending in "/" is a key prefix)
//    "ignore": ["web/"]}                                  (folders of the asset root left out)
// Keys are "Assets/" + the file's path below the root without its extension; the path with its
// extension ("Assets/GameRes/Audio/Click.mp3") finds the same entry.
class AssetManifest {
 public:
  struct Entry {
    std::map<AssetFileKind, std::filesystem::path> Files;  // relative to the root
    std::vector<std::string> Labels;
  };

  // The rules used when the root has no manifest.json.
  static nlohmann::json DefaultRules();

  // Parses the rules; false with the reason in *error when they are malformed.
  bool SetRules(const nlohmann::json& rules, std::string* error);
  // Reads root/manifest.json (or the defaults when absent) and indexes every file below root.
  // Problems (malformed manifest, duplicate keys) go to *warnings; the index is built regardless.
  void Scan(const std::filesystem::path& root, std::vector<std::string>* warnings);

  const Entry* Find(std::string_view key) const;
  // Every key carrying the label, sorted.
  std::vector<std::string> KeysWithLabel(std::string_view label) const;
  const std::map<std::string, Entry, std::less<>>& Entries() const { return _entries; }
  const std::filesystem::path& Root() const { return _root; }

  // The key and kind of a relative path, or false when no extension rule matches it.
  bool Classify(const std::filesystem::path& relative, std::string* key, AssetFileKind* kind) const;

 private:
  std::vector<std::pair<std::string, AssetFileKind>> _extensions;  // longest suffix first
  std::map<std::string, std::vector<std::string>> _labels;
  std::vector<std::string> _ignore;
  std::map<std::string, Entry, std::less<>> _entries;
  std::map<std::string, std::string, std::less<>> _aliases;  // key with extension -> key
  std::filesystem::path _root;
};

}  // namespace Engine
