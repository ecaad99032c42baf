#pragma once

#include <functional>

#include "client/framework/BootContext.h"
#include "client/framework/events/SystemEventBase.h"

namespace Velmora::Core {

class GameContext;

using InitCallback = std::function<void(bool success, BootContextPtr ctx)>;

// Base of every long-lived service. A system stores its context, does its start-up work and then
// reports through the callback exactly once: true when ready, false on failure.
class BaseSystem : public Event::SystemEventBase {
 public:
  virtual ~BaseSystem() = default;

  bool Init(GameContext* context);
  // Default start-up: store the context and report success at once.
  virtual void InitAsync(BootContextPtr ctx, InitCallback callback);

  GameContext* Context() const { return _context; }
  // A system that sets this in its constructor is initialised but never registered.
  bool UseOnce() const { return _useOnce; }

 protected:
  GameContext* _context = nullptr;
  bool _useOnce = false;
};

}  // namespace Velmora::Core
