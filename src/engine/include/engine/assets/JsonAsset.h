#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Engine {

// Any JSON asset (for example a settings asset), with the labels the manifest gives its key.
struct JsonAsset {
  std::string Key;
  std::string File;
  std::vector<std::string> Labels;
  nlohmann::json Document;
};

}  // namespace Engine
