#include "client/framework/events/EventBase.h"

namespace Velmora::Core::Event {

void EventBase::OnEvent(std::type_index type, const void* e) {
  auto it = _events.find(type);
  if (it == _events.end() || !it->second) return;
  const std::shared_ptr<const ListBase> snapshot = it->second;
  snapshot->Invoke(e);
}

}  // namespace Velmora::Core::Event
