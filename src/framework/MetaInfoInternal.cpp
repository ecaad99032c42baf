#include "client/framework/MetaInfoInternal.h"

#include "engine/platform/DeviceId.h"
#include "engine/platform/Guid.h"

namespace Velmora::Core {

std::string MetaInfoInternal::UUID() {
  std::string id = Engine::DeviceId::Get();
  // Not stored: a device without an identifier presents a new identity each time it is asked.
  return id.empty() ? Engine::Guid::NewGuid() : id;
}

}  // namespace Velmora::Core
