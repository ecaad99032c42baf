#pragma once

#include "client/framework/events/IEvent.h"

namespace Velmora::Core::UI {

// Closes a screen.
struct GeneralCloseEvent : Event::IEvent {};

}  // namespace Velmora::Core::UI
