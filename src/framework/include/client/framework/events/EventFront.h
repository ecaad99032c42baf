#pragma once

#include <typeindex>

#include "client/framework/events/EventBase.h"

namespace Velmora::Core::Event {

// A forwarding front: bound to a store it passes registrations and notifications on; unbound it
// ignores them. The base of SystemEventBase and MonoEventBase.
class EventFront {
 public:
  virtual ~EventFront() = default;

  void SetEventDelegate(EventBase* store) { _eventDelegate = store; }
  EventBase* EventDelegate() const { return _eventDelegate; }

  template <typename TEvent>
  void Register(EventHandler<TEvent> handler) {
    if (_eventDelegate) _eventDelegate->Register<TEvent>(std::move(handler));
  }
  template <typename TEvent>
  void UnRegister(const EventHandler<TEvent>& handler) {
    if (_eventDelegate) _eventDelegate->UnRegister<TEvent>(handler);
  }
  template <typename TEvent>
  void Notify(TEvent e) {
    Notify(typeid(TEvent), &e);
  }
  virtual void Notify(std::type_index type, const void* e) {
    if (_eventDelegate) _eventDelegate->OnEvent(type, e);
  }

 protected:
  EventBase* _eventDelegate = nullptr;
};

}  // namespace Velmora::Core::Event
