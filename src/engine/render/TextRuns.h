#pragma once

// Lines of text made into textures with SDL_ttf: the configured text font at any pixel size, emoji
// from the configured emoji font composed into the line, and a cache of runs by size, wrap width,
// alignment and text.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/render/Canvas.h"
#include "engine/render/EmojiRuns.h"
#include "engine/render/TextMetrics.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace Engine {

class TextRuns {
 public:
  struct Run {
    SDL_Texture* Texture = nullptr;
    int W = 0, H = 0;
    uint64_t LastUsed = 0;
    // Made in its final colours (it holds emoji), so it is not colour-modulated; otherwise the
    // glyphs are white and take the text's colour by modulation, one run serving every colour.
    bool Coloured = false;
  };

  explicit TextRuns(SDL_Renderer* renderer) : _renderer(renderer) {}
  ~TextRuns();
  TextRuns(const TextRuns&) = delete;
  TextRuns& operator=(const TextRuns&) = delete;

  // The run for text at a pixel size (wrapped at wrapPixels, 0 for none), or nullptr when it
  // cannot be made (no font: logged once).
  const Run* Get(const TextBlock& text, int pixelSize, int wrapPixels, uint64_t frame);
  // False (with the reason logged once) when the text font cannot be opened.
  bool FontAvailable();
  // Reopens the fonts when the engine configuration changed since they were opened.
  void FollowConfig(const std::function<void(SDL_Texture*)>& forget);
  // Drops runs not drawn for a while once there are many.
  void Trim(uint64_t frame, const std::function<void(SDL_Texture*)>& forget);
  size_t Size() const { return _runs.size(); }
  // The fonts the runs are made with, for measuring and fitting labels.
  TextMetrics& Metrics() { return _metrics; }

 private:
  SDL_Surface* ComposeLine(TTF_Font* font, const std::vector<TextPiece>& pieces, int pixelSize, Color colour);
  void CloseAll(const std::function<void(SDL_Texture*)>& forget);

  SDL_Renderer* _renderer;
  TextMetrics _metrics;
  std::map<std::string, Run> _runs;
};

}  // namespace Engine
