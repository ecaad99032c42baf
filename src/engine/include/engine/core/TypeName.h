#pragma once

#include <string>
#include <string_view>

namespace Engine {

namespace Detail {
template <typename T>
constexpr std::string_view RawTypeName() {
  return __PRETTY_FUNCTION__;
}
}  // namespace Detail

// The short name of a type, without namespaces or template arguments: TypeName<Foo::Bar>() is "Bar".
template <typename T>
std::string TypeName() {
  std::string_view raw = Detail::RawTypeName<T>();
  const size_t key = raw.find("T = ");
  if (key == std::string_view::npos) return std::string(raw);
  raw.remove_prefix(key + 4);
  size_t end = raw.find_first_of(";]");
  raw = raw.substr(0, end);
  const size_t angle = raw.find('<');
  std::string_view head = raw.substr(0, angle);
  const size_t colon = head.rfind("::");
  if (colon != std::string_view::npos) head.remove_prefix(colon + 2);
  return std::string(head);
}

}  // namespace Engine
