#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace Engine::UI {

using Engine::HorizontalAlign;
using Engine::VerticalAlign;

// A UTF-8 label.
//   {"type": "Text", "text": "开始", "fontSize": 48, "color": "#000000",
//    "align": "left|center|right", "valign": "top|middle|bottom", "wrap": true, "raycast": false,
//    "bestFit": true, "minFontSize": 18}
// With bestFit the label is drawn at the largest size from fontSize down to minFontSize at which it
// fits its rect, so a long name or a big score shrinks instead of running into its neighbours.
class Text final : public ClonableComponent<Text, Graphic> {
 public:
  Text() { RaycastTarget = false; }
  std::string TypeName() const override { return "Text"; }
  void Configure(const nlohmann::json& entry, LayoutReader& reader) override;
  void Draw(Canvas& canvas, const Widget::Geometry& at) const override;

  std::string Value;
  int FontSize = 36;
  HorizontalAlign Align = HorizontalAlign::kCenter;
  VerticalAlign VAlign = VerticalAlign::kMiddle;
  bool Wrap = false;
  bool BestFit = false;
  int MinFontSize = 1;

  // What Draw hands the canvas.
  TextBlock Block() const;
};

}  // namespace Engine::UI
