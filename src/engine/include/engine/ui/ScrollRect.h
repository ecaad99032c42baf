#pragma once

#include <string>

#include "engine/ui/Selectable.h"

namespace Engine::UI {

// A viewport whose content child is dragged (or wheeled) vertically and/or horizontally, kept within
// bounds. The viewport clips what it draws to its rect. While the content is longer than the viewport
// on a scrolling axis, a thin bar along its edge (the child kIndicatorName, made when first needed)
// shows that there is more and which part is in view.
//   {"type": "ScrollRect", "content": "Content", "horizontal": false, "vertical": true}
class ScrollRect final : public ClonableComponent<ScrollRect, Selectable> {
 public:
  std::string TypeName() const override { return "ScrollRect"; }
  bool ClipsChildren() const override { return true; }
  void Configure(const nlohmann::json& entry, LayoutReader& reader) override;
  void OnDrag(Vec2 point, Vec2 delta) override;
  bool WantsDrag() const override { return true; }
  void Update() override { ShowIndicator(); }

  // The content widget (the child at ContentPath), or nullptr.
  Widget* Content() const;
  // Moves the content by a canvas-space delta on the enabled axes, within bounds.
  void ScrollBy(Vec2 delta);

  // Places the scroll bar for the content as it lies now (the frame update does this).
  void ShowIndicator();

  static constexpr const char* kIndicatorName = "ScrollIndicator";
  std::string ContentPath = "Content";
  bool Horizontal = false;
  bool Vertical = true;
};

}  // namespace Engine::UI
