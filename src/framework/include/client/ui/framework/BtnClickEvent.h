#pragma once

#include "client/framework/events/IEvent.h"

namespace Engine::UI {
class Button;
}

namespace Velmora::Core::UI {

// A click of a button wired by a view; Btn is valid while the event is delivered.
struct BtnClickEvent : Event::IEvent {
  Engine::UI::Button* Btn = nullptr;
};

}  // namespace Velmora::Core::UI
