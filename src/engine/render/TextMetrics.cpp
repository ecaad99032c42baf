/*
 * Opens the configured text and emoji fonts on first use and measures text with them, including
 * finding the largest size at which a label fits its box. FittedSize searches by calling Fits,
 * which asks Measure, which gets its font through Font and EnsureFonts. The one text font is
 * resized in place, so a pointer from Font keeps the requested size only until a call with another
 * size. A new configuration generation drops the fonts and the fitted sizes together, and the next
 * use opens the fonts again.
 */
#include "engine/render/TextMetrics.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/EngineConfig.h"
#include "log/Log.h"
#include "engine/render/EmojiRuns.h"

namespace Engine {

namespace {
constexpr size_t kFittedLimit = 512;
}  // namespace

TextMetrics::~TextMetrics() {
  Reset();
  // Fonts are closed first because they need the library running. _ttfInit records that this
  // object's own TTF_Init succeeded, so only that call is paired with a TTF_Quit.
  if (_ttfInit && TTF_WasInit()) TTF_Quit();
}

void TextMetrics::Reset() {
  if (_text) TTF_CloseFont(_text);
  _text = nullptr;
  _textSize = 0;
  if (_emoji) TTF_CloseFont(_emoji);
  _emoji = nullptr;
  _emojiTried = false;
  // Clearing _tried lets a font that failed to open be tried again; until then EnsureFonts repeats
  // its first answer without logging.
  _tried = false;
  _ok = false;
  _fitted.clear();
}

bool TextMetrics::FollowConfig() {
  if (_generation == EngineConfig::Generation()) return false;
  _generation = EngineConfig::Generation();
  Reset();
  return true;
}

bool TextMetrics::EnsureFonts() {
  if (_tried) return _ok;
  _tried = true;
  _generation = EngineConfig::Generation();
  const FontFile& file = EngineConfig::Current().TextFont;
  if (file.Path.empty()) {
    Log::Warning("[Render] no text font configured; text is not drawn");
    return _ok = false;
  }
  if (!_ttfInit) {
    if (TTF_Init() != 0) {
      Log::Error(std::string("[Render] SDL_ttf unavailable: ") + TTF_GetError());
      return _ok = false;
    }
    _ttfInit = true;
  }
  TTF_Font* probe = TTF_OpenFontIndex(file.Path.c_str(), 16, file.Face);
  if (!probe) {
    Log::Error("[Render] cannot open font " + file.Path + ": " + TTF_GetError() + "; text is not drawn");
    return _ok = false;
  }
  _text = probe;
  _textSize = 16;
  return _ok = true;
}

bool TextMetrics::FontAvailable() {
  return EnsureFonts();
}

TTF_Font* TextMetrics::Font(int pixelSize) {
  if (!EnsureFonts()) return nullptr;
  pixelSize = std::clamp(pixelSize, 4, 512);
  // One face serves every size: a face per size held a copy of the (large) font for each.
  if (pixelSize != _textSize) {
    if (TTF_SetFontSize(_text, pixelSize) != 0) {
      Log::Warning("[Render] cannot set the text font to " + std::to_string(pixelSize) + " px: " + TTF_GetError());
      return nullptr;
    }
    _textSize = pixelSize;
  }
  return _text;
}

TTF_Font* TextMetrics::EmojiFont() {
  if (!_emojiTried && EnsureFonts()) {
    // Set only once the text font is open. After that, an empty path or a failed open keeps giving
    // nullptr until Reset.
    _emojiTried = true;
    const FontFile& file = EngineConfig::Current().EmojiFont;
    if (file.Path.empty()) return nullptr;
    _emoji = TTF_OpenFontIndex(file.Path.c_str(), file.FixedSize > 0 ? file.FixedSize : 64, file.Face);
    if (!_emoji) Log::Warning("[Render] no emoji font (" + file.Path + "): " + TTF_GetError());
  }
  return _emoji;
}

std::optional<Vec2> TextMetrics::Measure(std::string_view utf8, int pixelSize, int wrapPixels) {
  TTF_Font* font = Font(pixelSize);
  if (!font) return std::nullopt;
  const std::string value(utf8);
  if (value.empty()) return Vec2{0, 0};
  const bool oneLine = wrapPixels == 0 && value.find('\n') == std::string::npos;
  if (!oneLine) {
    // Wrapping is SDL_ttf's own; the size of what it makes is the only faithful measure.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, value.c_str(), SDL_Color{255, 255, 255, 255},
                                                    static_cast<Uint32>(std::max(0, wrapPixels)));
    if (!s) return Vec2{0, static_cast<float>(TTF_FontHeight(font))};
    const Vec2 size{static_cast<float>(s->w), static_cast<float>(s->h)};
    SDL_FreeSurface(s);
    return size;
  }
  // Emoji are drawn with their own font, scaled to the line as the text runs compose them.
  TTF_Font* emoji = EmojiFont();
  // Emoji stand at 115% of the text size: at 20 px the height is 23, and a glyph measured at 136
  // by 128 adds 136 * 23 / 128 = 24 to the width. TextRuns::ComposeLine scales the same way, and
  // the two must agree or fitted labels would not match their runs.
  const int emojiHeight = std::max(1, pixelSize * 23 / 20);
  int width = 0;
  for (const TextPiece& piece : SplitEmoji(value)) {
    int w = 0, h = 0;
    if (piece.Emoji && emoji) {
      if (TTF_SizeUTF8(emoji, piece.Utf8.c_str(), &w, &h) == 0) width += w * emojiHeight / std::max(1, h);
    } else if (TTF_SizeUTF8(font, piece.Utf8.c_str(), &w, &h) == 0) {
      width += w;
    }
  }
  return Vec2{static_cast<float>(width), static_cast<float>(TTF_FontHeight(font))};
}

bool TextMetrics::Fits(const TextBlock& text, int size, Vec2 box) {
  // Measure takes 0 as no wrapping, so a box narrower than one pixel still wraps at 1.
  const int wrap = text.Wrap ? std::max(1, static_cast<int>(box.X)) : 0;
  const std::optional<Vec2> need = Measure(text.Utf8, size, wrap);
  // Without a usable font any size passes, so FittedSize returns the label's full size.
  if (!need) return true;
  if (need->X > box.X + 0.5f) return false;
  return !text.Wrap || need->Y <= box.Y + 0.5f;
}

int TextMetrics::FittedSize(const TextBlock& text, Vec2 box) {
  if (!text.BestFit || text.Utf8.empty()) return text.FontSize;
  const int largest = text.FontSize;
  const int smallest = std::clamp(text.MinFontSize, 1, largest);
  // Box sides are rounded, so widths 99.8 and 100.2 share one entry.
  std::string key = std::to_string(largest) + "|" + std::to_string(smallest) + "|" +
                    std::to_string(text.Wrap) + "|" + std::to_string(std::lround(box.X)) + "|" +
                    std::to_string(std::lround(box.Y)) + "|";
  key += text.Utf8;
  if (auto it = _fitted.find(key); it != _fitted.end()) return it->second;
  // Stays the answer when no size fits.
  int found = smallest;
  if (Fits(text, largest, box)) {
    found = largest;
  } else {
    // Fitting grows with shrinking size: search for the largest size that fits.
    int lo = smallest, hi = largest - 1;
    // With sizes 10 to 40 and 23 the largest that fits, 40 fails first, then the tries are 24, 16,
    // 20, 22 and 23.
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      if (Fits(text, mid, box)) {
        found = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
  }
  if (_fitted.size() >= kFittedLimit) _fitted.clear();
  _fitted.emplace(std::move(key), found);
  return found;
}

}  // namespace Engine
