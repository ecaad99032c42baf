#pragma once

#include "client/framework/events/IEvent.h"

namespace Velmora::Core::UI {

// Opens a screen that needs no parameters.
struct GeneralShowEvent : Event::IShowEvent {};

}  // namespace Velmora::Core::UI
