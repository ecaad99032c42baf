/*
 * Moves RGBA8 pictures between PNG files and memory and shrinks them to half size. Reading hands
 * all the file's bytes to the image decoder, while writing lays an SDL surface over the caller's
 * pixels and saves that. Both tell of failure by their return value and fill *error only when the
 * caller passed a pointer. Halving is plain arithmetic on the pixel array.
 */
#include "support/pictures/PictureFiles.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace BriskoTestSupport {

namespace fs = std::filesystem;

std::shared_ptr<Engine::Image> ReadPng(const fs::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + file.string();
    return nullptr;
  }
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string reason;
  auto image = Engine::Image::Decode(bytes, &reason);
  if (!image && error) *error = file.string() + ": " + reason;
  return image;
}

bool WritePng(const Engine::Image& image, const fs::path& file, std::string* error) {
  std::error_code ec;
  // The error code is not looked at: when the folder cannot be made, the save below fails and
  // gives the reason.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  // SDL only reads the pixels through the surface; the cast is for its C signature.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(image.Pixels.data()), image.Width, image.Height, 32, image.Width * 4,
      SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    if (error) *error = std::string("cannot wrap the pixels: ") + SDL_GetError();
    return false;
  }
  const bool ok = IMG_SavePNG(surface, file.string().c_str()) == 0;
  if (!ok && error) *error = "cannot write " + file.string() + ": " + IMG_GetError();
  // The surface was made over memory it does not own, so this frees the surface and leaves the
  // image's pixels alone.
  SDL_FreeSurface(surface);
  return ok;
}

Engine::Image HalfSize(const Engine::Image& image) {
  Engine::Image half;
  half.Width = image.Width / 2;
  half.Height = image.Height / 2;
  half.Pixels.resize(static_cast<size_t>(half.Width) * static_cast<size_t>(half.Height) * 4);
  const auto at = [&](int x, int y, int channel) {
    return static_cast<int>(image.Pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.Width) +
                                          static_cast<size_t>(x)) * 4 + static_cast<size_t>(channel)]);
  };
  for (int y = 0; y < half.Height; ++y)
    for (int x = 0; x < half.Width; ++x)
      for (int c = 0; c < 4; ++c) {
        // With x below Width / 2, column 2x + 1 stays inside the picture: a width of 5 gives 2
        // columns, and the last source column read is 3.
        const int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                        at(2 * x + 1, 2 * y + 1, c);
        // Adding 2 rounds to the nearest value: a sum of 5 gives 1, a sum of 6 gives 2. Four
        // channels of 255 give 1022 / 4 = 255, so the result fits a byte.
        half.Pixels[(static_cast<size_t>(y) * static_cast<size_t>(half.Width) + static_cast<size_t>(x)) * 4 +
                    static_cast<size_t>(c)] = static_cast<uint8_t>((sum + 2) / 4);
      }
  return half;
}

}  // namespace BriskoTestSupport
