#include "engine/assets/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <mutex>

namespace Engine {

namespace {
// SDL_image sets its codecs up lazily and without a lock; do it once before any worker decodes.
void InitCodecsOnce() {
  static std::once_flag once;
  std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

bool Fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}
}  // namespace

std::shared_ptr<Image> Image::Decode(const std::vector<uint8_t>& bytes, std::string* error) {
  if (bytes.empty()) {
    Fail(error, "empty file");
    return nullptr;
  }
  InitCodecsOnce();
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SurfacePtr decoded(rw ? IMG_Load_RW(rw, 1) : nullptr);
  if (!decoded) {
    Fail(error, std::string("not a picture: ") + IMG_GetError());
    return nullptr;
  }
  // RGBA32 is R, G, B, A in memory order whatever the machine's byte order.
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) {
    Fail(error, std::string("cannot convert picture: ") + SDL_GetError());
    return nullptr;
  }
  auto image = std::make_shared<Image>();
  image->Width = rgba->w;
  image->Height = rgba->h;
  const size_t row = static_cast<size_t>(rgba->w) * 4;
  image->Pixels.resize(row * static_cast<size_t>(rgba->h));
  const bool locked = SDL_MUSTLOCK(rgba.get()) && SDL_LockSurface(rgba.get()) == 0;
  const auto* src = static_cast<const uint8_t*>(rgba->pixels);
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(image->Pixels.data() + row * static_cast<size_t>(y),
                src + static_cast<size_t>(rgba->pitch) * y, row);
  if (locked) SDL_UnlockSurface(rgba.get());
  return image;
}

void Image::ReleaseThreadState() {
  SDL_TLSCleanup();  // SDL keeps its error text per thread
}

}  // namespace Engine
