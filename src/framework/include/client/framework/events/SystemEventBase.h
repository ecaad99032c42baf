#pragma once

#include "client/framework/events/EventFront.h"

namespace Velmora::Core::Event {

// The event front of every system; no system is ever bound, so it is inert in this game.
class SystemEventBase : public EventFront {};

}  // namespace Velmora::Core::Event
