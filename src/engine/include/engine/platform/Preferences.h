#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace Engine {

// Key-value store of integers and floats, kept in one JSON file that is replaced durably after every
// change (DurableFile: a crash or power cut leaves the old file or the new one, never a torn one). A
// file that cannot be read is logged and kept aside as "<name>.corrupt" so nothing the player had is
// silently destroyed.
class Preferences {
 public:
  // An empty path keeps the values in memory only.
  explicit Preferences(std::filesystem::path file = {});

  bool HasKey(const std::string& key) const;
  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void DeleteKey(const std::string& key);
  void DeleteAll();
  const std::filesystem::path& File() const { return _file; }

  // The store used by the game: the current application's (Application::Prefs()); until one is
  // installed, an in-memory store. Install it once the application lives, or it goes to none.
  static Preferences& Shared();
  static void InstallShared(std::filesystem::path file);

 private:
  using Value = std::variant<int, float>;
  void Load();
  void Save() const;

  std::filesystem::path _file;
  std::map<std::string, Value> _values;
};

}  // namespace Engine
