/*
 * Makes the files that asset tests load: Bmp builds a picture in memory from a colour function,
 * and the Write overloads store text or bytes, creating parent folders first.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace AssetTestFiles {

struct Rgb {
  uint8_t r, g, b;
};

// A 24-bit BMP of w x h whose pixel (x, y) (top-left origin) is colour(x, y).
template <typename ColourOf>
inline std::vector<uint8_t> Bmp(int w, int h, ColourOf colour) {
  // BMP rows are padded to a multiple of 4 bytes: 3 pixels take 9 bytes and become 12, while 4
  // pixels take 12 and stay so.
  const int rowBytes = (w * 3 + 3) & ~3;
  const uint32_t dataSize = static_cast<uint32_t>(rowBytes * h);
  std::vector<uint8_t> out;
  // BMP numbers are stored lowest byte first, on any machine.
  auto u16 = [&](uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  out.push_back('B');
  out.push_back('M');
  // The pixels start after a 14-byte file header and a 40-byte info header, hence 54.
  u32(54 + dataSize);
  u32(0);
  u32(54);
  u32(40);
  u32(static_cast<uint32_t>(w));
  u32(static_cast<uint32_t>(h));  // positive height: rows stored bottom-up
  u16(1);
  u16(24);
  u32(0);
  u32(dataSize);
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  // The bottom row goes out first, to match the positive height.
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const Rgb c = colour(x, y);
      // Channels are stored blue, green, red.
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
    for (int pad = w * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  return out;
}

inline void Write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

inline void Write(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace AssetTestFiles
