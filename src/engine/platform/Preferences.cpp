/*
 * Keeps named int and float values in memory and mirrors them to a JSON file. The constructor
 * loads the file; each change then writes the whole set again, so there is no separate flush to
 * call. With an empty path nothing is read or written and the values live only in memory. The
 * shared instance is a service of the current or detached Application.
 */
#include "engine/platform/Preferences.h"

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Application.h"
#include "log/Log.h"
#include "engine/platform/DurableFile.h"

namespace Engine {

Preferences::Preferences(std::filesystem::path file) : _file(std::move(file)) {
  if (!_file.empty()) Load();
}

void Preferences::Load() {
  DurableFile::RemoveLeftovers(_file);
  std::error_code ec;
  if (!std::filesystem::exists(_file, ec)) return;
  std::ifstream in(_file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, a syntax error yields a discarded value, which the next line
  // tests.
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    const auto aside = std::filesystem::path(_file.string() + ".corrupt");
    // Moved out of the way so that the next Save does not write over the unreadable content.
    std::filesystem::rename(_file, aside, ec);
    Log::Error("[Preferences] " + _file.string() + " is not a JSON object; kept as " + aside.string() +
               " and starting empty");
    return;
  }
  for (const auto& [key, value] : doc.items()) {
    // The JSON number's form decides the type: 3 loads as an int, 3.0 as a float. Skipped entries
    // are not in _values, so the next Save leaves them out of the file.
    if (value.is_number_integer())
      _values[key] = value.get<int>();
    else if (value.is_number_float())
      _values[key] = value.get<float>();
    else
      Log::Warning("[Preferences] skipping " + key + ": not a number");
  }
}

void Preferences::Save() const {
  if (_file.empty()) return;
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : _values) {
    if (const int* i = std::get_if<int>(&value))
      doc[key] = *i;
    else
      doc[key] = std::get<float>(value);
  }
  std::string error;
  // A failed write is only logged; the new value stays in memory.
  if (!DurableFile::Replace(_file, doc.dump(2), &error)) Log::Error("[Preferences] " + error);
}

bool Preferences::HasKey(const std::string& key) const {
  return _values.count(key) > 0;
}

int Preferences::GetInt(const std::string& key, int defaultValue) const {
  auto it = _values.find(key);
  if (it == _values.end()) return defaultValue;
  // Types are not converted: a key stored by SetFloat gives defaultValue here, and GetFloat treats
  // ints likewise.
  if (const int* i = std::get_if<int>(&it->second)) return *i;
  return defaultValue;
}

float Preferences::GetFloat(const std::string& key, float defaultValue) const {
  auto it = _values.find(key);
  if (it == _values.end()) return defaultValue;
  if (const float* f = std::get_if<float>(&it->second)) return *f;
  return defaultValue;
}

void Preferences::SetInt(const std::string& key, int value) {
  _values[key] = value;
  Save();
}

void Preferences::SetFloat(const std::string& key, float value) {
  _values[key] = value;
  Save();
}

void Preferences::DeleteKey(const std::string& key) {
  if (_values.erase(key)) Save();
}

void Preferences::DeleteAll() {
  _values.clear();
  Save();
}

Preferences& Application::Prefs() {
  return Service<Preferences>();
}

Preferences& Preferences::Shared() {
  return Application::CurrentOrDetached().Prefs();
}

void Preferences::InstallShared(std::filesystem::path file) {
  Application::CurrentOrDetached().InstallService(std::make_shared<Preferences>(std::move(file)));
}

}  // namespace Engine
