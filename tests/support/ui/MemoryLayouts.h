#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "client/ui/framework/LayoutRequest.h"
#include "engine/assets/Sprite.h"
#include "engine/scene/LayoutReader.h"

namespace BriskoTestSupport {

// Layouts and sprites served from memory. A layout request completes when Complete() runs (the
// world calls it once per frame, like the catalogue), unless the source is held.
class MemoryLayouts {
 public:
  void Add(const std::string& key, nlohmann::json document);
  // Text that is not a JSON document fails like a bad file would.
  void AddText(const std::string& key, const std::string& text);
  void AddSprite(const std::string& key, int w, int h, uint8_t r, uint8_t g, uint8_t b);

  Velmora::Core::UI::LayoutLoader Loader();
  Engine::SpriteSource Sprites();

  // While held, requests stay pending; requests for a held key stay pending while others complete.
  bool Held = false;
  std::set<std::string> HeldKeys;
  void Complete();
  int Releases(const std::string& key) const;
  size_t Pending() const;

 private:
  struct Request;
  std::map<std::string, std::shared_ptr<const Engine::LayoutAsset>> _layouts;
  std::map<std::string, std::string> _bad;
  std::map<std::string, std::shared_ptr<const Engine::Sprite>> _sprites;
  std::vector<std::shared_ptr<Request>> _pending;
  std::shared_ptr<std::map<std::string, int>> _releases = std::make_shared<std::map<std::string, int>>();
};

}  // namespace BriskoTestSupport
