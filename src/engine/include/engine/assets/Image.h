#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// A decoded picture: RGBA8, row-major, top-left origin, straight (not premultiplied) alpha.
struct Image {
  int Width = 0;
  int Height = 0;
  // Mutable for one purpose: a renderer that holds the picture as a texture lets the pixels go
  // (LetPixelsGo) when Reload can make them again, and has them made again (EnsurePixels) when it
  // needs them once more. Pictures are shared as const; to everything else the pixels are fixed.
  mutable std::vector<uint8_t> Pixels;
  // How to make the whole of Pixels again (decode the file once more); false, with the reason
  // logged, when that failed. Set by whoever made the picture from a file that stays where it is
  // (the asset catalogue). Empty: the pixels are never let go.
  std::function<bool(std::vector<uint8_t>& pixels)> Reload;

  bool Empty() const { return Width <= 0 || Height <= 0; }
  // True when Pixels hold the whole picture, made again by Reload if they had been let go.
  bool EnsurePixels() const;
  // Frees Pixels when Reload can make them again; true when it did.
  bool LetPixelsGo() const;

  // Decodes PNG/JPEG/BMP bytes; nullptr with the reason in *error when they are not a picture. With
  // maxPixels above 0 only a PNG, JPEG, GIF or BMP whose header declares at most that many pixels is
  // decoded: a small file from outside cannot make the decoder allocate without bound.
  static std::shared_ptr<Image> Decode(const std::vector<uint8_t>& bytes, std::string* error = nullptr,
                                       int64_t maxPixels = 0);
  // The size a PNG, JPEG, GIF or BMP file declares in its header, read without decoding; false for
  // anything else or a header cut short.
  static bool PeekSize(const std::vector<uint8_t>& bytes, int* width, int* height);
  // Frees what decoding left in the calling thread (call before a decoding thread ends).
  static void ReleaseThreadState();
};

}  // namespace Engine
