/*
 * Keeps ready-made textures of pictures already scaled, tinted, mirrored and turned, so that
 * drawing one again needs only a plain copy. Get returns the cached texture or makes it, stamping
 * it with the frame number. Trim drops entries that have been idle for long and then, if still
 * over budget, the least recently used ones. Forget drops all that were made from one source
 * texture. The byte total must follow each insertion and removal, as the budget check relies on
 * it.
 */
#include "render/BakeCache.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine {

namespace {
// 64 MiB at four bytes a pixel, which is room for sixteen textures of 1024 by 1024.
constexpr size_t kBudgetBytes = size_t{64} << 20;
constexpr uint64_t kIdleFrames = 300;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

void BakeCache::Destroy(Baked& baked) {
  // Called while the texture is still valid, so the listener can drop its own uses of it first.
  if (_destroyed) _destroyed(baked.Texture);
  SDL_DestroyTexture(baked.Texture);
  baked.Texture = nullptr;
}

BakeCache::~BakeCache() {
  for (auto& [key, baked] : _entries) SDL_DestroyTexture(baked.Texture);
}

const BakeCache::Baked* BakeCache::Get(const Key& key, bool sourceOpaque, uint64_t frame) {
  auto it = _entries.find(key);
  if (it != _entries.end()) {
    it->second.LastUsed = frame;
    return &it->second;
  }
  if (key.W <= 0 || key.H <= 0) return nullptr;
  // A turned picture needs its bounding box.
  int w = key.W, h = key.H;
  if (key.Degrees != 0) {
    const double rad = static_cast<double>(key.Degrees) * kPi / 180.0;
    const double c = std::abs(std::cos(rad)), s = std::abs(std::sin(rad));
    // The small subtraction absorbs rounding noise: 100 by 50 turned by 90 degrees gives 50 by
    // 100, where a bare ceil could give 51.
    w = static_cast<int>(std::ceil(key.W * c + key.H * s - 1e-4));
    h = static_cast<int>(std::ceil(key.W * s + key.H * c - 1e-4));
  }
  // Widened to 64 bits so that the product cannot overflow before the comparison.
  if (static_cast<int64_t>(w) * h > kMaxPixels) return nullptr;
  SDL_Texture* texture = Make(key, w, h);
  if (!texture) return nullptr;
  // Turning leaves transparent corners, and an alpha below 255 shows through; in either case
  // blending is needed.
  const bool opaque = sourceOpaque && key.A == 255 && key.Degrees == 0;
  SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  const size_t bytes = static_cast<size_t>(w) * h * 4;
  _bytes += bytes;
  // The pointer stays valid while other entries come and go, but not after Trim or Forget removes
  // this one.
  return &(_entries[key] = {texture, w, h, opaque, frame, bytes});
}

SDL_Texture* BakeCache::Make(const Key& key, int w, int h) {
  SDL_Texture* target = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!target) return nullptr;
  // Remembered so that baking in the middle of a frame returns to the target the caller was
  // drawing to.
  SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
  if (SDL_SetRenderTarget(_renderer, target) != 0) {
    SDL_DestroyTexture(target);
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
  SDL_RenderClear(_renderer);
  // Written straight into the transparent target: the colour and opacity end up in its pixels,
  // and the final copy blends it once.
  SDL_Texture* src = key.Source;
  SDL_ScaleMode mode = SDL_ScaleModeNearest;
  SDL_GetTextureScaleMode(src, &mode);
  SDL_SetTextureBlendMode(src, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(src, key.R, key.G, key.B);
  SDL_SetTextureAlphaMod(src, key.A);
  if (!key.AsCopied) SDL_SetTextureScaleMode(src, SDL_ScaleModeLinear);
  const SDL_Rect from{key.SrcX, key.SrcY, key.SrcW, key.SrcH};
  // Centred, since the turn goes around the middle. For 100 by 50 at 90 degrees the rectangle
  // starts at -25, 25 and fills the 50 by 100 target once turned.
  const SDL_Rect to{(w - key.W) / 2, (h - key.H) / 2, key.W, key.H};
  if (key.Degrees == 0 && !key.Mirrored)
    SDL_RenderCopy(_renderer, src, &from, &to);
  else
    SDL_RenderCopyEx(_renderer, src, &from, &to, key.Degrees, nullptr,
                     key.Mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
  // The source is shared with other drawing: its scale mode goes back to what it was, and its
  // colour and alpha to neutral.
  SDL_SetTextureScaleMode(src, mode);
  SDL_SetTextureColorMod(src, 255, 255, 255);
  SDL_SetTextureAlphaMod(src, 255);
  SDL_SetRenderTarget(_renderer, previous);
  return target;
}

void BakeCache::Forget(SDL_Texture* source) {
  for (auto it = _entries.begin(); it != _entries.end();) {
    if (it->first.Source == source) {
      _bytes -= it->second.Bytes;
      Destroy(it->second);
      it = _entries.erase(it);
    } else {
      ++it;
    }
  }
}

void BakeCache::Trim(uint64_t frame) {
  // The idle sweep walks every entry, so it runs only on each 30th frame unless memory is over
  // budget.
  if (frame % 30 == 0 || _bytes > kBudgetBytes) {
    for (auto it = _entries.begin(); it != _entries.end();) {
      // The subtraction is unsigned, so frame must not be lower than any stamp given to Get;
      // otherwise it wraps and the entry looks long idle.
      if (frame - it->second.LastUsed > kIdleFrames) {
        _bytes -= it->second.Bytes;
        Destroy(it->second);
        it = _entries.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (_bytes <= kBudgetBytes) return;
  // Least recently used first; what this frame drew stays.
  std::vector<std::map<Key, Baked>::iterator> order;
  // Entries stamped with this frame are left out, so the total may stay over budget when a single
  // frame needs more than that.
  for (auto it = _entries.begin(); it != _entries.end(); ++it)
    if (it->second.LastUsed < frame) order.push_back(it);
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a->second.LastUsed < b->second.LastUsed; });
  for (auto it : order) {
    if (_bytes <= kBudgetBytes) break;
    _bytes -= it->second.Bytes;
    Destroy(it->second);
    // Erasing from a map leaves the other iterators in order valid.
    _entries.erase(it);
  }
}

}  // namespace Engine
