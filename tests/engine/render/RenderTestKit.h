#pragma once

// Small pieces shared by the drawing tests: a configuration installed for one test, pictures made
// in memory, and pixel reading.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/Sprite.h"
#include "engine/core/EngineConfig.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/scene/Geometry.h"

namespace RenderTestKit {

// The system fonts the tests draw with (Debian's fonts-noto-cjk and fonts-noto-color-emoji).
inline Engine::FontFile TestTextFont() {
  return {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2, 0};
}
inline Engine::FontFile TestEmojiFont() {
  return {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", 0, 109};
}

// Installs a configuration for the life of the object, then puts the previous one back.
class ScopedConfig {
 public:
  explicit ScopedConfig(float canvasWidth = 400, float canvasHeight = 400, bool fonts = true)
      : _previous(Engine::EngineConfig::Current()) {
    Engine::EngineConfig config;
    config.CanvasWidth = canvasWidth;
    config.CanvasHeight = canvasHeight;
    if (fonts) {
      config.TextFont = TestTextFont();
      config.EmojiFont = TestEmojiFont();
    }
    Engine::EngineConfig::Install(config);
  }
  explicit ScopedConfig(Engine::EngineConfig config) : _previous(Engine::EngineConfig::Current()) {
    Engine::EngineConfig::Install(std::move(config));
  }
  ~ScopedConfig() { Engine::EngineConfig::Install(_previous); }
  ScopedConfig(const ScopedConfig&) = delete;
  ScopedConfig& operator=(const ScopedConfig&) = delete;

 private:
  Engine::EngineConfig _previous;
};

// A picture of one colour.
inline std::shared_ptr<Engine::Image> Solid(int w, int h, Engine::Color c) {
  auto image = std::make_shared<Engine::Image>();
  image->Width = w;
  image->Height = h;
  image->Pixels.resize(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < image->Pixels.size(); i += 4) {
    image->Pixels[i] = c.R;
    image->Pixels[i + 1] = c.G;
    image->Pixels[i + 2] = c.B;
    image->Pixels[i + 3] = c.A;
  }
  return image;
}

inline void Paint(Engine::Image& image, int x0, int y0, int w, int h, Engine::Color c) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      uint8_t* p = &image.Pixels[(static_cast<size_t>(y) * image.Width + x) * 4];
      p[0] = c.R, p[1] = c.G, p[2] = c.B, p[3] = c.A;
    }
}

inline std::shared_ptr<const Engine::Sprite> WholeSprite(std::shared_ptr<const Engine::Image> image) {
  return std::make_shared<Engine::Sprite>(Engine::Sprite::FromImage(std::move(image)));
}

constexpr Engine::Color kRed{255, 0, 0, 255};
constexpr Engine::Color kGreen{0, 255, 0, 255};
constexpr Engine::Color kBlue{0, 0, 255, 255};
constexpr Engine::Color kYellow{255, 255, 0, 255};
constexpr Engine::Color kWhite{255, 255, 255, 255};

// A picture in four quarters: red top-left, green top-right, blue bottom-left, yellow bottom-right.
inline std::shared_ptr<Engine::Image> Quarters(int size = 40) {
  auto image = Solid(size, size, kRed);
  const int h = size / 2;
  Paint(*image, h, 0, h, h, kGreen);
  Paint(*image, 0, h, h, h, kBlue);
  Paint(*image, h, h, h, h, kYellow);
  return image;
}

inline Engine::Color ColorOf(uint32_t rgba) {
  return {static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16), static_cast<uint8_t>(rgba >> 8),
          static_cast<uint8_t>(rgba)};
}

inline bool Near(Engine::Color a, Engine::Color b, int tolerance = 8) {
  return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance &&
         std::abs(a.B - b.B) <= tolerance;
}

inline std::string Describe(Engine::Color c) {
  return "(" + std::to_string(c.R) + ", " + std::to_string(c.G) + ", " + std::to_string(c.B) + ")";
}

inline Engine::Color At(const Engine::HeadlessBackend& backend, float x, float y) {
  return ColorOf(backend.PixelAt(static_cast<int>(x), static_cast<int>(y)));
}

// Where the screenshots of the drawing tests go (build/<preset>/screenshots; looked at, not only
// compared).
inline std::string ScreenshotPath(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(BRISKO_DATA_DIR).parent_path() / "screenshots";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

}  // namespace RenderTestKit
