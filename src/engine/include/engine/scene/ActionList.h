#pragma once

#include "engine/core/Event.h"

namespace Engine {

// The actions of a widget component (click, value changed). Copying a component for Instantiate
// must not copy who listens to the template, so a copy starts with no handlers.
template <typename... Args>
class ActionList : public Event<Args...> {
 public:
  ActionList() = default;
  ActionList(const ActionList&) : Event<Args...>() {}
  ActionList& operator=(const ActionList&) { return *this; }
};

}  // namespace Engine
