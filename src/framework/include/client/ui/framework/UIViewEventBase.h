#pragma once

#include "client/framework/events/MonoEventBase.h"
#include "engine/scene/Component.h"

namespace Engine::UI {
class Button;
class Toggle;
}  // namespace Engine::UI

namespace Velmora::Core::UI {

// The base of every view: a component on a screen's widget tree with an (inert) event front.
class UIViewEventBase : public Engine::Component, public Event::MonoEventBase {
 public:
  UIViewEventBase() = default;
  UIViewEventBase(const UIViewEventBase& other) : Engine::Component(other), Event::MonoEventBase() {}

  virtual void AddBtnEvent(Engine::UI::Button* /*button*/) {}
  virtual void AddToggleValueEvent(Engine::UI::Toggle* /*toggle*/) {}
};

}  // namespace Velmora::Core::UI
