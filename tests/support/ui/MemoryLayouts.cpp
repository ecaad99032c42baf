/*
 * Stands in for the asset catalogue: the loader only queues a request, and Complete later gives it
 * a layout or an error. The functions from Loader and Sprites capture this object, so it must
 * outlive them and stay at the same address.
 */
#include "engine/assets/LayoutAsset.h"
#include "support/ui/MemoryLayouts.h"

namespace BriskoTestSupport {

struct MemoryLayouts::Request final : Velmora::Core::UI::LayoutRequest {
  std::string key;
  bool done = false;
  std::string error;
  std::shared_ptr<const Engine::LayoutAsset> result;
  // Shared with the source, so a request released after the source is gone still has a valid map
  // to count in.
  std::shared_ptr<std::map<std::string, int>> releases;

  bool IsDone() const override { return done; }
  bool Succeeded() const override { return done && error.empty(); }
  std::string Error() const override { return error; }
  std::shared_ptr<const Engine::LayoutAsset> Result() const override { return result; }
  void Release() override { ++(*releases)[key]; }
};

void MemoryLayouts::Add(const std::string& key, nlohmann::json document) {
  auto asset = std::make_shared<Engine::LayoutAsset>();
  asset->Key = key;
  asset->File = key + ".json";
  asset->Document = std::move(document);
  // Replaces the map entry rather than the asset, so requests completed earlier keep the document
  // they were given.
  _layouts[key] = asset;
}

void MemoryLayouts::AddText(const std::string& key, const std::string& text) {
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  // Both maps are cleared for the key so that the newest text decides; Complete looks in _layouts
  // first, and an old good layout would hide the new error.
  _layouts.erase(key);
  _bad.erase(key);
  if (parsed.is_discarded())
    _bad[key] = key + ".json: invalid JSON";
  else
    Add(key, parsed);
}

void MemoryLayouts::AddSprite(const std::string& key, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  auto image = std::make_shared<Engine::Image>();
  image->Width = w;
  image->Height = h;
  // The cast comes first so that the product is computed in size_t; four bytes a pixel make a 2 by
  // 3 sprite 24 bytes.
  image->Pixels.resize(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < image->Pixels.size(); i += 4) {
    image->Pixels[i] = r;
    image->Pixels[i + 1] = g;
    image->Pixels[i + 2] = b;
    image->Pixels[i + 3] = 255;
  }
  auto sprite = std::make_shared<Engine::Sprite>();
  sprite->Texture = image;
  sprite->W = w;
  sprite->H = h;
  sprite->Name = key;
  _sprites[key] = sprite;
}

Velmora::Core::UI::LayoutLoader MemoryLayouts::Loader() {
  // An unknown key is accepted here as well and fails only in Complete, so errors arrive as late
  // as results do.
  return [this](const std::string& key) -> std::shared_ptr<Velmora::Core::UI::LayoutRequest> {
    auto request = std::make_shared<Request>();
    request->key = key;
    request->releases = _releases;
    _pending.push_back(request);
    return request;
  };
}

Engine::SpriteSource MemoryLayouts::Sprites() {
  return [this](const std::string& key, std::string* error) -> std::shared_ptr<const Engine::Sprite> {
    auto it = _sprites.find(key);
    if (it != _sprites.end()) return it->second;
    if (error) *error = "no such key";
    return nullptr;
  };
}

void MemoryLayouts::Complete() {
  if (Held) return;
  std::vector<std::shared_ptr<Request>> pending;
  // Emptying _pending first lets the loop put requests for held keys back without changing the
  // vector it walks.
  pending.swap(_pending);
  for (auto& r : pending) {
    if (HeldKeys.contains(r->key)) {
      _pending.push_back(r);
      continue;
    }
    r->done = true;
    if (auto it = _layouts.find(r->key); it != _layouts.end())
      r->result = it->second;
    else if (auto bad = _bad.find(r->key); bad != _bad.end())
      r->error = bad->second;
    else
      r->error = r->key + ": no such layout";
  }
}

int MemoryLayouts::Releases(const std::string& key) const {
  auto it = _releases->find(key);
  return it == _releases->end() ? 0 : it->second;
}

size_t MemoryLayouts::Pending() const {
  return _pending.size();
}

}  // namespace BriskoTestSupport
