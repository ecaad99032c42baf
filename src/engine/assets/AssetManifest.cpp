/*
 * Turns a folder of files into named assets that can be looked up by key or by label. Scan takes
 * its rules from manifest.json in the root, or the built-in ones, then walks the tree, has
 * Classify turn each path into a key and a kind, and groups files that share a key into one entry.
 * Labels are added once the entries are complete. Find and KeysWithLabel read what the last Scan
 * left; since Scan clears it first, a pointer from Find must not be kept across a rescan.
 */
#include "engine/assets/AssetManifest.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

namespace Engine {

namespace {
bool KindFromName(const std::string& name, AssetFileKind* kind) {
  static const std::map<std::string, AssetFileKind> kKinds = {{"image", AssetFileKind::kImage},
                                                              {"spritesheet", AssetFileKind::kSpriteSheet},
                                                              {"json", AssetFileKind::kJson},
                                                              {"audio", AssetFileKind::kAudio}};
  auto it = kKinds.find(name);
  if (it == kKinds.end()) return false;
  *kind = it->second;
  return true;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  // Without the size test first, the subtraction would wrap for a short text and substr would
  // throw.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A pattern ending in / or * is a prefix, and anything else must equal the key. "Assets/ui/btn*"
// matches "Assets/ui/btn_ok"; a star elsewhere in the pattern is an ordinary character.
bool MatchesPattern(std::string_view key, std::string_view pattern) {
  if (EndsWith(pattern, "/")) return StartsWith(key, pattern);
  if (EndsWith(pattern, "*")) return StartsWith(key, pattern.substr(0, pattern.size() - 1));
  return key == pattern;
}
}  // namespace

nlohmann::json AssetManifest::DefaultRules() {
  // nlohmann reads a brace list as an object only if each element is a pair that starts with a
  // string, so new entries must keep that shape.
  return nlohmann::json{
      {"extensions",
       {{".png", "image"},
        {".jpg", "image"},
        {".bmp", "image"},
        {".sheet.json", "spritesheet"},
        {".json", "json"},
        {".wav", "audio"},
        {".ogg", "audio"},
        {".mp3", "audio"}}},
      {"labels", {{"settings", {"Assets/settings/"}}}},
      {"ignore", nlohmann::json::array()},
  };
}

// Everything is parsed into locals and moved into the members at the end, so a refused manifest
// leaves the rules in force as they were. "extensions" is required; "labels" and "ignore" may be
// absent.
bool AssetManifest::SetRules(const nlohmann::json& rules, std::string* error) {
  auto fail = [error](std::string reason) {
    if (error) *error = std::move(reason);
    return false;
  };
  if (!rules.is_object()) return fail("the manifest is not a JSON object");
  std::vector<std::pair<std::string, AssetFileKind>> extensions;
  std::map<std::string, std::vector<std::string>> labels;
  std::vector<std::string> ignore;
  const auto ext = rules.find("extensions");
  if (ext == rules.end() || !ext->is_object()) return fail("\"extensions\" must be an object");
  for (const auto& [suffix, kindName] : ext->items()) {
    AssetFileKind kind;
    if (!kindName.is_string() || !KindFromName(kindName.get<std::string>(), &kind))
      return fail("unknown kind for extension " + suffix);
    extensions.emplace_back(suffix, kind);
  }
  // The longest suffix wins, so "UIPets.sheet.json" is a sheet and not a plain JSON file.
  std::stable_sort(extensions.begin(), extensions.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  if (const auto lab = rules.find("labels"); lab != rules.end()) {
    if (!lab->is_object()) return fail("\"labels\" must be an object");
    for (const auto& [label, patterns] : lab->items()) {
      if (!patterns.is_array()) return fail("label " + label + " must list key patterns");
      for (const auto& p : patterns) {
        if (!p.is_string()) return fail("label " + label + " has a pattern that is not text");
        labels[label].push_back(p.get<std::string>());
      }
    }
  }
  if (const auto ign = rules.find("ignore"); ign != rules.end()) {
    if (!ign->is_array()) return fail("\"ignore\" must be an array");
    for (const auto& p : *ign) {
      if (!p.is_string()) return fail("\"ignore\" has an entry that is not text");
      ignore.push_back(p.get<std::string>());
    }
  }
  _extensions = std::move(extensions);
  _labels = std::move(labels);
  _ignore = std::move(ignore);
  return true;
}

bool AssetManifest::Classify(const std::filesystem::path& relative, std::string* key,
                             AssetFileKind* kind) const {
  // Ignore patterns are held against this root-relative path, label patterns against the finished
  // key: the folder "raw" is "raw/" in one and "Assets/raw/" in the other.
  const std::string path = relative.generic_string();
  if (path == "manifest.json") return false;  // the rules themselves are not an asset
  for (const std::string& ignored : _ignore)
    if (MatchesPattern(path, ignored)) return false;
  for (const auto& [suffix, k] : _extensions) {
    // A file at the root named just ".png" is passed over, as its key would have no name.
    // "ui/UIPets.sheet.json" loses 11 characters and becomes "Assets/ui/UIPets".
    if (path.size() > suffix.size() && EndsWith(path, suffix)) {
      *key = "Assets/" + path.substr(0, path.size() - suffix.size());
      *kind = k;
      return true;
    }
  }
  return false;
}

void AssetManifest::Scan(const std::filesystem::path& root, std::vector<std::string>* warnings) {
  auto warn = [warnings](std::string line) {
    if (warnings) warnings->push_back(std::move(line));
  };
  _root = root;
  _entries.clear();
  _aliases.clear();
  const std::filesystem::path manifestFile = root / "manifest.json";
  std::ifstream in(manifestFile, std::ios::binary);
  bool ruled = false;
  if (in) {
    nlohmann::json rules = nlohmann::json::parse(in, nullptr, false);
    std::string error;
    if (rules.is_discarded())
      warn(manifestFile.string() + " is not valid JSON; using the default rules");
    else if (!SetRules(rules, &error))
      warn(manifestFile.string() + ": " + error + "; using the default rules");
    else
      ruled = true;
  }
  // Reached when the manifest is absent, unparsable or refused. As a failed SetRules changes
  // nothing, a rescan would otherwise run on the rules of the scan before.
  if (!ruled) SetRules(DefaultRules(), nullptr);

  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // The error_code overloads keep an unreadable folder from throwing. A failed step ends the walk,
  // and the files found up to then are still classified.
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(std::filesystem::relative(it->path(), root, ec));
  }
  if (ec) warn("cannot list " + root.string() + ": " + ec.message());
  std::sort(files.begin(), files.end());  // so a duplicate key resolves the same way on every machine
  for (const auto& relative : files) {
    std::string key;
    AssetFileKind kind;
    if (!Classify(relative, &key, &kind)) continue;
    Entry& entry = _entries[key];
    _aliases.emplace("Assets/" + relative.generic_string(), key);
    // An entry holds one file per kind, so hero.png and hero.sheet.json share a key without
    // conflict. Of hero.jpg and hero.png, both images, hero.jpg sorts first and stays, and
    // "Assets/hero.png" is an alias of the same entry.
    if (!entry.Files.emplace(kind, relative).second)
      warn("two files for key " + key + ": keeping " + entry.Files[kind].generic_string() + ", ignoring " +
           relative.generic_string());
  }
  for (auto& [key, entry] : _entries)
    for (const auto& [label, patterns] : _labels)
      for (const std::string& pattern : patterns)
        if (MatchesPattern(key, pattern)) {
          // One match is enough; going on could add the label twice.
          entry.Labels.push_back(label);
          break;
        }
}

const AssetManifest::Entry* AssetManifest::Find(std::string_view key) const {
  auto it = _entries.find(key);
  if (it != _entries.end()) return &it->second;
  auto alias = _aliases.find(key);
  if (alias == _aliases.end()) return nullptr;
  it = _entries.find(alias->second);
  return it == _entries.end() ? nullptr : &it->second;
}

std::vector<std::string> AssetManifest::KeysWithLabel(std::string_view label) const {
  std::vector<std::string> keys;
  for (const auto& [key, entry] : _entries)
    if (std::find(entry.Labels.begin(), entry.Labels.end(), label) != entry.Labels.end()) keys.push_back(key);
  return keys;
}

}  // namespace Engine
