#pragma once

#include "client/framework/events/IEvent.h"

namespace Engine::UI {
class Toggle;
}

namespace Velmora::Core::UI {

// A toggle wired by a view changed; Toggle is valid while the event is delivered.
struct ToggleValueChangedEvent : Event::IEvent {
  Engine::UI::Toggle* Toggle = nullptr;
  bool IsChecked = false;
};

}  // namespace Velmora::Core::UI
