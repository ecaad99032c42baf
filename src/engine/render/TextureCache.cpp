#include "render/TextureCache.h"

#include <SDL.h>

namespace Engine {

namespace {
// A picture without any transparent pixel is copied, not blended: the software renderer's blended
// scaling is several times slower.
bool IsOpaque(const Image& image) {
  for (size_t i = 3; i < image.Pixels.size(); i += 4)
    if (image.Pixels[i] != 255) return false;
  return true;
}
}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, bool linearFilter,
                           std::function<void(SDL_Texture*)> destroyed)
    : _renderer(renderer), _linear(linearFilter), _destroyed(std::move(destroyed)) {}

TextureCache::~TextureCache() {
  for (auto& [image, entry] : _entries) SDL_DestroyTexture(entry.Texture);
}

TextureCache::Entry* TextureCache::Of(const std::shared_ptr<const Image>& image) {
  if (!image || image->Width <= 0 || image->Height <= 0 ||
      image->Pixels.size() < static_cast<size_t>(image->Width) * image->Height * 4)
    return nullptr;
  auto it = _entries.find(image.get());
  if (it != _entries.end()) {
    if (it->second.Source.lock() == image) return &it->second;
    // The address was reused by another picture: what was made from the old one's texture (bakes)
    // must not pass for the new one's when the new texture lands at the same address.
    Destroy(it->second.Texture);
    _entries.erase(it);
  }
  SDL_Texture* tex = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       image->Width, image->Height);
  if (!tex) return nullptr;
  SDL_UpdateTexture(tex, nullptr, image->Pixels.data(), image->Width * 4);
  SDL_SetTextureScaleMode(tex, _linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return &(_entries[image.get()] = {image, tex, IsOpaque(*image), {}});
}

bool TextureCache::OpaqueIn(Entry& entry, const Image& image, int x, int y, int w, int h) {
  if (entry.Opaque) return true;
  auto [it, added] = entry.OpaqueParts.try_emplace({x, y, w, h}, true);
  if (!added) return it->second;
  for (int row = y; row < y + h && it->second; ++row)
    for (int col = x; col < x + w; ++col)
      if (image.Pixels[(static_cast<size_t>(row) * image.Width + col) * 4 + 3] != 255) {
        it->second = false;
        break;
      }
  return it->second;
}

void TextureCache::Destroy(SDL_Texture* texture) {
  if (_destroyed) _destroyed(texture);
  SDL_DestroyTexture(texture);
}

void TextureCache::DropDead() {
  for (auto it = _entries.begin(); it != _entries.end();) {
    if (it->second.Source.expired()) {
      Destroy(it->second.Texture);
      it = _entries.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace Engine
