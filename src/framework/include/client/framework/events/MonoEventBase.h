#pragma once

#include "client/framework/events/EventFront.h"

namespace Velmora::Core::Event {

// The event front of every screen view; views are never bound, so forwarding to them is inert.
class MonoEventBase : public EventFront {};

}  // namespace Velmora::Core::Event
