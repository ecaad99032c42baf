/*
 * Reads back a stored four-component vector by property name, with nullopt when the name has no
 * entry.
 */
#include "client/battle/guide/GuideMaterial.h"

namespace Brisko {

std::optional<GuideMaterial::Vector4> GuideMaterial::GetVector(const std::string& property) const {
  auto it = _vectors.find(property);
  if (it == _vectors.end()) return std::nullopt;
  return it->second;
}

}  // namespace Brisko
