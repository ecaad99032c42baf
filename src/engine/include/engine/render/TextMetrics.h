#pragma once

// Sizes of text in the configured text font, found without drawing it: how much room a label needs
// at a font size, and the size a best-fit label is drawn at in its box. The renderer draws with the
// same sizes, so a check made here holds on screen.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/render/Canvas.h"
#include "engine/scene/Geometry.h"

typedef struct _TTF_Font TTF_Font;

namespace Engine {

class TextMetrics {
 public:
  TextMetrics() = default;
  ~TextMetrics();
  TextMetrics(const TextMetrics&) = delete;
  TextMetrics& operator=(const TextMetrics&) = delete;

  // Width and height of utf8 at pixelSize, wrapped at wrapPixels (0: one line, except at line
  // breaks); nullopt when the text font cannot be opened.
  std::optional<Vec2> Measure(std::string_view utf8, int pixelSize, int wrapPixels = 0);
  // The font size text is drawn at in a box of this size (canvas units, without the widget's own
  // scale): its own size, or for best fit the largest size from there down to its minimum at which
  // it fits (wrapped text: fits the width and the height; one line: the width). The minimum when
  // even that does not fit.
  int FittedSize(const TextBlock& text, Vec2 box);
  // Whether text at size fits box by the rule above.
  bool Fits(const TextBlock& text, int size, Vec2 box);

  // The text font set to a pixel size, or nullptr; for the renderer's text runs. There is one font
  // for every size: what it returns holds that size only until the next call.
  TTF_Font* Font(int pixelSize);
  // The emoji font at its one size, or nullptr when none is configured or it cannot be opened.
  TTF_Font* EmojiFont();
  // False (with the reason logged once) when the text font cannot be opened.
  bool FontAvailable();
  // Closes every font; the next use opens them again from the engine configuration in force.
  void Reset();
  // Reopens the fonts when the engine configuration changed since they were opened; true if it did.
  bool FollowConfig();

 private:
  bool EnsureFonts();

  uint64_t _generation = 0;
  bool _tried = false;
  bool _ok = false;
  bool _ttfInit = false;
  bool _emojiTried = false;
  TTF_Font* _emoji = nullptr;
  TTF_Font* _text = nullptr;
  int _textSize = 0;
  std::map<std::string, int> _fitted;
};

}  // namespace Engine
