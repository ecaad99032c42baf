#pragma once

#include "engine/render/Canvas.h"
#include "engine/scene/Component.h"
#include "engine/scene/Widget.h"

namespace Engine {

// A component that shows something. The renderer asks each enabled component of a widget for its
// Drawable (Component::AsDrawable) and lets it draw; a new kind of picture needs no renderer change.
class Drawable {
 public:
  virtual ~Drawable() = default;
  // Draws the component of a widget laid out at `at` (World is its rect on the canvas).
  virtual void Draw(Canvas& canvas, const Widget::Geometry& at) const = 0;
  // True when the widget's children are drawn only inside its rect (a scroll area's viewport).
  virtual bool ClipsChildren() const { return false; }
};

// The usual base of a drawing component: a component that is its own Drawable.
class DrawableComponent : public Component, public Drawable {
 public:
  const Drawable* AsDrawable() const final { return this; }
};

}  // namespace Engine
