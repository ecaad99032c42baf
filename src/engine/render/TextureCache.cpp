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

std::vector<bool> TransparentPixels(const Image& image) {
  std::vector<bool> transparent(image.Pixels.size() / 4);
  for (size_t i = 0; i < transparent.size(); ++i) transparent[i] = image.Pixels[i * 4 + 3] != 255;
  return transparent;
}
}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, bool linearFilter,
                           std::function<void(SDL_Texture*)> destroyed)
    : _renderer(renderer), _linear(linearFilter), _destroyed(std::move(destroyed)) {}

TextureCache::~TextureCache() {
  for (auto& [image, entry] : _entries) SDL_DestroyTexture(entry.Texture);
}

TextureCache::Entry* TextureCache::Of(const std::shared_ptr<const Image>& image) {
  if (!image || image->Empty()) return nullptr;
  auto it = _entries.find(image.get());
  if (it != _entries.end()) {
    if (it->second.Source.lock() == image) return it->second.Texture ? &it->second : nullptr;
    // The address was reused by another picture: what was made from the old one's texture (bakes)
    // must not pass for the new one's when the new texture lands at the same address.
    Destroy(it->second.Texture);
    _entries.erase(it);
  }
  if (!image->EnsurePixels()) {
    // Pixels let go that could not be made again: the loader said why; asking every frame would
    // say it every frame. A malformed picture is refused the same way.
    _entries[image.get()] = {image, nullptr, false, {}, {}};
    return nullptr;
  }
  SDL_Texture* tex = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       image->Width, image->Height);
  if (!tex) return nullptr;
  SDL_UpdateTexture(tex, nullptr, image->Pixels.data(), image->Width * 4);
  SDL_SetTextureScaleMode(tex, _linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  const bool opaque = IsOpaque(*image);
  Entry& entry = _entries[image.get()] = {
      image, tex, opaque, opaque ? std::vector<bool>() : TransparentPixels(*image), {}};
  // Nothing reads the pixels after this but another renderer's upload, which has them made again.
  const size_t bytes = image->Pixels.size();
  if (image->LetPixelsGo()) _bytesLetGo += bytes;
  return &entry;
}

bool TextureCache::OpaqueIn(Entry& entry, const Image& image, int x, int y, int w, int h) {
  if (entry.Opaque) return true;
  auto [it, added] = entry.OpaqueParts.try_emplace({x, y, w, h}, true);
  if (!added) return it->second;
  for (int row = y; row < y + h && it->second; ++row)
    for (int col = x; col < x + w; ++col)
      if (entry.Transparent[static_cast<size_t>(row) * static_cast<size_t>(image.Width) +
                            static_cast<size_t>(col)]) {
        it->second = false;
        break;
      }
  return it->second;
}

size_t TextureCache::Size() const {
  size_t textures = 0;
  for (const auto& [image, entry] : _entries) textures += entry.Texture != nullptr;
  return textures;
}

void TextureCache::Destroy(SDL_Texture* texture) {
  if (!texture) return;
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
