#pragma once

#include "engine/render/Canvas.h"
#include "engine/scene/Component.h"
#include "engine/scene/Widget.h"

namespace Engine {

// A component that shows something: the base of pictures, labels and any new kind of visual. The
// renderer asks each enabled component of a widget for its Drawable (Component::AsDrawable) and lets
// it draw; a new kind of picture needs no renderer change.
class Drawable : public Component {
 public:
  // Draws the component of a widget laid out at `at` (World is its rect on the canvas).
  virtual void Draw(Canvas& canvas, const Widget::Geometry& at) const = 0;
  // True when drawing at `at` lays full opacity on every point of at.World, so that whatever was drawn
  // there before cannot show (the renderer then skips it).
  virtual bool CoversOpaquely(const Widget::Geometry& /*at*/) const { return false; }
  const Drawable* AsDrawable() const final { return this; }
};

}  // namespace Engine
