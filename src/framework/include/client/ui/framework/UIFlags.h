#pragma once

namespace Velmora::Core::UI {

// How a screen uses the shared mask (a bit set).
enum class UIFlags : int { kNone = 0, kMask = 1, kPassThrough = 2 };

inline UIFlags operator|(UIFlags a, UIFlags b) {
  return static_cast<UIFlags>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool HasFlag(UIFlags set, UIFlags flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) != 0;
}

}  // namespace Velmora::Core::UI
