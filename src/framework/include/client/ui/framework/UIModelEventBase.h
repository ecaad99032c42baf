#pragma once

#include <functional>

#include "client/framework/events/EventBase.h"
#include "client/ui/framework/ShowRecord.h"

namespace Velmora::Core::UI {

// The event store of a screen model, with the show hooks. The typed entry points are templates;
// they land on type-erased virtual hooks, so screens override one function per hook.
class UIModelEventBase : public Event::EventBase {
 public:
  // The handler registered for a show record type: starts showing the screen with it.
  template <typename TShowEvent>
  void LoadResAsync(const TShowEvent& info) {
    LoadResAsyncRecord(ShowRecord::Of(info));
  }
  // Runs the show handling for a record once the view exists.
  template <typename TShowEvent>
  void OnShowView(const TShowEvent& info) {
    OnShowViewRecord(ShowRecord::Of(info));
  }

 protected:
  virtual void LoadResAsyncRecord(const ShowRecord& /*info*/) {}
  // Default: the custom show handler, when one is set.
  virtual void OnShowViewRecord(const ShowRecord& info) {
    if (_customShowEvent) _customShowEvent(info);
  }

  // The screen's own show handler, taking the record type it was registered for.
  std::function<void(const ShowRecord&)> _customShowEvent;
};

}  // namespace Velmora::Core::UI
