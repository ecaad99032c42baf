/*
 * Decodes compressed pictures into tightly packed RGBA bytes, and reads their dimensions from the
 * header alone. Decode calls PeekSize first when a pixel limit is given, so that an oversized
 * picture is refused before memory is spent on it. A decoded Image can drop its pixels through
 * LetPixelsGo and get them back from its Reload callback through EnsurePixels; both change Pixels
 * from const methods and take no lock.
 */
#include "engine/assets/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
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

namespace {
// These readers index without a bounds check, so the caller has to test the size first. Bytes 01
// 2C give 0x012C, or 300.
uint32_t Big16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) << 8 | b[at + 1];
}
uint32_t Big32(const std::vector<uint8_t>& b, size_t at) {
  return Big16(b, at) << 16 | Big16(b, at + 2);
}
uint32_t Little16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at + 1]) << 8 | b[at];
}
uint32_t Little32(const std::vector<uint8_t>& b, size_t at) {
  return Little16(b, at + 2) << 16 | Little16(b, at);
}
bool Starts(const std::vector<uint8_t>& b, std::initializer_list<uint8_t> magic) {
  return b.size() >= magic.size() && std::equal(magic.begin(), magic.end(), b.begin());
}
bool Set(int* width, int* height, int64_t w, int64_t h) {
  if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}
// A JPEG's size is in its first start-of-frame segment, after any number of other segments.
bool JpegSize(const std::vector<uint8_t>& b, int* width, int* height) {
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return false;
    const uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // segments without a length
      at += 2;
      continue;
    }
    // C4, C8 and CC lie in the start-of-frame range but mark Huffman tables, a reserved code and
    // arithmetic-coding conditions.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    // Marker and length take four bytes and the sample precision one, so the height is at 5 and
    // the width at 7.
    if (frame) return at + 9 <= b.size() && Set(width, height, Big16(b, at + 7), Big16(b, at + 5));
    // The length counts its own two bytes but not the marker: 16 moves on by 18. Even a length of
    // 0 moves on by 2, so the loop ends.
    at += 2 + Big16(b, at + 2);
  }
  return false;
}
}  // namespace

bool Image::PeekSize(const std::vector<uint8_t>& b, int* width, int* height) {
  // IHDR has to be the first chunk: 8 bytes of signature, 4 of length and 4 of type put the width
  // at 16 and the height at 20.
  if (Starts(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
    return b.size() >= 24 && b[12] == 'I' && b[13] == 'H' && b[14] == 'D' && b[15] == 'R' &&
           Set(width, height, Big32(b, 16), Big32(b, 20));
  if (Starts(b, {0xFF, 0xD8})) return JpegSize(b, width, height);
  if (Starts(b, {'G', 'I', 'F', '8'}))
    return b.size() >= 10 && Set(width, height, Little16(b, 6), Little16(b, 8));
  if (Starts(b, {'B', 'M'}) && b.size() >= 26) {
    if (Little32(b, 14) == 12) return Set(width, height, Little16(b, 18), Little16(b, 20));
    const auto h = static_cast<int32_t>(Little32(b, 22));  // negative: rows stored top-down
    // Negated in 64 bits, as the lowest int32_t has no positive counterpart; Set then refuses
    // 2147483648.
    return Set(width, height, static_cast<int32_t>(Little32(b, 18)), h < 0 ? -static_cast<int64_t>(h) : h);
  }
  return false;
}

std::shared_ptr<Image> Image::Decode(const std::vector<uint8_t>& bytes, std::string* error,
                                     int64_t maxPixels) {
  if (bytes.empty()) {
    Fail(error, "empty file");
    return nullptr;
  }
  if (maxPixels > 0) {
    int w = 0, h = 0;
    if (!PeekSize(bytes, &w, &h)) {
      Fail(error, "not a PNG, JPEG, GIF or BMP picture with a readable size");
      return nullptr;
    }
    if (static_cast<int64_t>(w) * h > maxPixels) {
      Fail(error, "picture too large: " + std::to_string(w) + " x " + std::to_string(h));
      return nullptr;
    }
  }
  InitCodecsOnce();
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 has IMG_Load_RW close rw on failure too. rw reads straight from bytes, without a copy.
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
  // pitch may exceed row through padding, so rows are copied one at a time: a width of 3 fills 12
  // bytes whatever the pitch.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(image->Pixels.data() + row * static_cast<size_t>(y),
                src + static_cast<size_t>(rgba->pitch) * y, row);
  if (locked) SDL_UnlockSurface(rgba.get());
  return image;
}

bool Image::EnsurePixels() const {
  if (Empty()) return false;
  const size_t whole = static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4;
  if (Pixels.size() >= whole) return true;
  if (!Pixels.empty() || !Reload) return false;  // short pixels are a malformed picture, not a let-go one
  std::vector<uint8_t> again;
  // Reloaded into a local, so a failed or short reload leaves Pixels empty and a later call can
  // try again.
  if (!Reload(again) || again.size() < whole) return false;
  Pixels = std::move(again);
  return true;
}

bool Image::LetPixelsGo() const {
  if (!Reload || Pixels.empty()) return false;
  std::vector<uint8_t>().swap(Pixels);  // clear() would keep the storage
  return true;
}

// Affects the calling thread alone, so it has to run on the thread that is ending.
void Image::ReleaseThreadState() {
  SDL_TLSCleanup();  // SDL keeps its error text per thread
}

}  // namespace Engine
