#pragma once

#include <string>
#include <string_view>

namespace Engine {

class Widget;

// Driver paths name one widget each: slash-separated child names from a root, where the second and
// later of several siblings with one name carry their index among those namesakes, counting from 0
// ("Layout/CardLayout[3]/card"; "CardLayout" and "CardLayout[0]" are the same widget). Widgets
// waiting to be destroyed are not counted.
class AutomationPaths {
 public:
  // The path of w below root (exclusive); the full path when root is null.
  static std::string PathOf(const Widget& w, const Widget* root);
  // The path segment of child among its parent's children.
  static std::string Segment(const Widget& child);
  // The widget at path below root (both forms accepted), or nullptr; "" is root itself.
  static Widget* Resolve(const Widget* root, std::string_view path);
};

}  // namespace Engine
