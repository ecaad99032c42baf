#pragma once

#include <string>

#include "engine/ui/Selectable.h"

namespace Engine::UI {

// A viewport whose content child is dragged vertically and/or horizontally, kept within bounds.
// The viewport clips what it draws to its rect.
//   {"type": "ScrollRect", "content": "Content", "horizontal": false, "vertical": true}
class ScrollRect final : public ClonableComponent<ScrollRect, Selectable> {
 public:
  std::string TypeName() const override { return "ScrollRect"; }
  bool ClipsChildren() const override { return true; }
  void Configure(const nlohmann::json& entry, LayoutReader& reader) override;
  void OnDrag(Vec2 point, Vec2 delta) override;
  bool WantsDrag() const override { return true; }

  // The content widget (the child at ContentPath), or nullptr.
  Widget* Content() const;
  // Moves the content by a canvas-space delta on the enabled axes, within bounds.
  void ScrollBy(Vec2 delta);

  std::string ContentPath = "Content";
  bool Horizontal = false;
  bool Vertical = true;
};

}  // namespace Engine::UI
