#pragma once

// Engine::Image pictures as SDL textures, made on first use and kept while the picture lives.

#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/assets/Image.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace Engine {

class TextureCache {
 public:
  struct Entry {
    std::weak_ptr<const Image> Source;
    SDL_Texture* Texture = nullptr;
    bool Opaque = false;  // no pixel of the picture is transparent
    // Otherwise: which pixels are transparent, a bit each, row by row. Kept instead of the pixels,
    // which the picture may let go once they are in the texture.
    std::vector<bool> Transparent;
    // Whether rectangles of it (x, y, w, h) are opaque, worked out when first drawn.
    std::map<std::tuple<int, int, int, int>, bool> OpaqueParts;
  };

  // linearFilter: scaled copies are smoothed (GPU renderers; software rendering smooths when baking).
  // destroyed hears of every texture just before it is destroyed.
  TextureCache(SDL_Renderer* renderer, bool linearFilter, std::function<void(SDL_Texture*)> destroyed);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The texture of a picture, or nullptr when the picture is empty or malformed (or its pixels,
  // once let go, cannot be made again). Once the texture is made, a picture that can make its
  // pixels again lets them go: the texture holds them.
  Entry* Of(const std::shared_ptr<const Image>& image);
  // True when no pixel of the rectangle (inside the picture) is transparent.
  static bool OpaqueIn(Entry& entry, const Image& image, int x, int y, int w, int h);
  // Destroys the textures of pictures that no longer exist.
  void DropDead();
  // Bytes of decoded pixels let go since the last call.
  size_t TakeBytesLetGo() { return std::exchange(_bytesLetGo, 0); }
  // Textures held (pictures refused are remembered, not counted).
  size_t Size() const;

 private:
  void Destroy(SDL_Texture* texture);

  SDL_Renderer* _renderer;
  bool _linear;
  std::function<void(SDL_Texture*)> _destroyed;
  std::map<const Image*, Entry> _entries;
  size_t _bytesLetGo = 0;
};

}  // namespace Engine
