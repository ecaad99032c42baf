#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Delegate.h"

namespace Engine {

// An ordered list of handlers with immediate delivery. The list is copy-on-write: adding or
// removing swaps in a new list, so a raise in progress keeps calling the list it started with.
template <typename... Args>
class Event {
 public:
  using Handler = Delegate<void(Args...)>;

  // Appends a handler; one added twice runs twice.
  void Add(Handler handler) {
    auto next = _handlers ? std::make_shared<List>(*_handlers) : std::make_shared<List>();
    next->push_back(std::move(handler));
    _handlers = std::move(next);
  }

  // Removes the most recently added handler equal to this one; unknown handlers change nothing.
  void Remove(const Handler& handler) {
    if (!_handlers) return;
    auto it = std::find(_handlers->rbegin(), _handlers->rend(), handler);
    if (it == _handlers->rend()) return;
    auto next = std::make_shared<List>(*_handlers);
    next->erase(next->begin() + (std::distance(it, _handlers->rend()) - 1));
    _handlers = std::move(next);
  }

  // Calls every handler in the order added, with the list as it was when the raise began.
  void Raise(Args... args) const {
    const std::shared_ptr<const List> snapshot = _handlers;
    if (!snapshot) return;
    for (const Handler& handler : *snapshot) handler(args...);
  }

  size_t Count() const { return _handlers ? _handlers->size() : 0; }
  void Clear() { _handlers.reset(); }

 private:
  using List = std::vector<Handler>;
  std::shared_ptr<const List> _handlers;
};

}  // namespace Engine
