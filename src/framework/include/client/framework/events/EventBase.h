#pragma once

#include <map>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "client/framework/events/IEvent.h"
#include "engine/core/Delegate.h"

namespace Velmora::Core::Event {

template <typename TEvent>
using EventHandler = Engine::Delegate<void(const TEvent&)>;

// Immediate publish/subscribe keyed by the event type given at the call. Handlers of one type run
// in registration order; the list is taken once per notification, so changes made by a handler
// take effect from the next one.
class EventBase {
 public:
  virtual ~EventBase() = default;

  template <typename TEvent>
  void Register(EventHandler<TEvent> handler) {
    static_assert(std::is_base_of_v<IEvent, TEvent>, "events derive from IEvent");
    auto& slot = _events[typeid(TEvent)];
    auto next = std::make_shared<List<TEvent>>();
    if (slot) next->handlers = static_cast<const List<TEvent>&>(*slot).handlers;
    next->handlers.push_back(std::move(handler));
    slot = std::move(next);
  }

  // Removes the most recently added equal handler; an unknown handler changes nothing.
  template <typename TEvent>
  void UnRegister(const EventHandler<TEvent>& handler) {
    auto it = _events.find(typeid(TEvent));
    if (it == _events.end() || !it->second) return;
    const auto& current = static_cast<const List<TEvent>&>(*it->second).handlers;
    for (size_t i = current.size(); i-- > 0;) {
      if (current[i] == handler) {
        auto next = std::make_shared<List<TEvent>>();
        next->handlers = current;
        next->handlers.erase(next->handlers.begin() + static_cast<std::ptrdiff_t>(i));
        it->second = std::move(next);
        return;
      }
    }
  }

  template <typename TEvent>
  void Notify(TEvent e) {
    static_assert(std::is_base_of_v<IEvent, TEvent>, "events derive from IEvent");
    OnEvent(typeid(TEvent), &e);
  }

  // Number of handlers registered for a type (0 when it has no entry).
  template <typename TEvent>
  size_t HandlerCount() const {
    auto it = _events.find(typeid(TEvent));
    return it == _events.end() || !it->second ? 0 : it->second->Size();
  }

  // Delivery of one record whose type is named at run time; the typed Notify lands here.
  virtual void OnEvent(std::type_index type, const void* e);

 private:
  struct ListBase {
    virtual ~ListBase() = default;
    virtual void Invoke(const void* e) const = 0;
    virtual size_t Size() const = 0;
  };
  template <typename TEvent>
  struct List final : ListBase {
    std::vector<EventHandler<TEvent>> handlers;
    void Invoke(const void* e) const override {
      for (const auto& handler : handlers) handler(*static_cast<const TEvent*>(e));
    }
    size_t Size() const override { return handlers.size(); }
  };

  std::map<std::type_index, std::shared_ptr<const ListBase>> _events;
};

}  // namespace Velmora::Core::Event
