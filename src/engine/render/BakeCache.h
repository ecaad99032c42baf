#pragma once

// Software rendering only: pictures kept as they are finally drawn (scaled, tinted, faded, turned,
// mirrored), so that a frame copies them plainly. SDL's software renderer is several times slower
// when it modulates colour or opacity, blends while scaling, or turns a copy, and scaling even an
// opaque copy costs it several plain copies; a still scene pays that once, a changing one about what
// it would pay anyway.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

struct SDL_Renderer;
struct SDL_Texture;

namespace Engine {

class BakeCache {
 public:
  struct Key {
    SDL_Texture* Source = nullptr;
    int SrcX = 0, SrcY = 0, SrcW = 0, SrcH = 0;
    int W = 0, H = 0;  // drawn size in pixels, before turning
    uint8_t R = 255, G = 255, B = 255, A = 255;
    float Degrees = 0;
    bool Mirrored = false;
    // Scaled as SDL copies the source (its own scale mode), not smoothed: the very pixels of a
    // direct copy.
    bool AsCopied = false;
    auto operator<=>(const Key&) const = default;
  };
  struct Baked {
    SDL_Texture* Texture = nullptr;
    int W = 0, H = 0;  // the texture's size: the turned picture's bounding box
    bool Opaque = false;
    uint64_t LastUsed = 0;
    size_t Bytes = 0;
  };

  // Bakes larger than this many pixels are not made (the caller draws directly).
  static constexpr int64_t kMaxPixels = 4'000'000;

  // destroyed hears of every bake just before it is destroyed.
  BakeCache(SDL_Renderer* renderer, std::function<void(SDL_Texture*)> destroyed)
      : _renderer(renderer), _destroyed(std::move(destroyed)) {}
  ~BakeCache();
  BakeCache(const BakeCache&) = delete;
  BakeCache& operator=(const BakeCache&) = delete;

  // The baked picture, made now when missing; nullptr when it cannot be made. sourceOpaque: the
  // source has no transparent pixel in that rectangle.
  const Baked* Get(const Key& key, bool sourceOpaque, uint64_t frame);
  // Drops every bake of a source texture that is about to be destroyed.
  void Forget(SDL_Texture* source);
  // Keeps memory bounded: drops bakes idle for long, then the least recently used over the budget.
  void Trim(uint64_t frame);
  size_t Size() const { return _entries.size(); }
  size_t Bytes() const { return _bytes; }

 private:
  SDL_Texture* Make(const Key& key, int w, int h);
  void Destroy(Baked& baked);

  SDL_Renderer* _renderer;
  std::function<void(SDL_Texture*)> _destroyed;
  std::map<Key, Baked> _entries;
  size_t _bytes = 0;
};

}  // namespace Engine
