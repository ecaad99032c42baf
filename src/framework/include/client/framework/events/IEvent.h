#pragma once

namespace Velmora::Core::Event {

// Marker of every event record. Records are small values, copied when notified.
struct IEvent {};

// Marker of the records that open a screen.
struct IShowEvent : IEvent {};

}  // namespace Velmora::Core::Event
