#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace Engine {

// A layout file, parsed as JSON; the UI layer turns the document into widgets.
struct LayoutAsset {
  std::string Key;
  std::string File;
  nlohmann::json Document;
};

}  // namespace Engine
