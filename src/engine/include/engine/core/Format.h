#pragma once

#include <concepts>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Text of one format argument: numbers in decimal, text as it is, anything else through operator<<.
template <typename T>
std::string ToText(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "True" : "False";
  } else if constexpr (std::is_arithmetic_v<T>) {
    std::ostringstream out;
    out << +value;
    return out.str();
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else {
    std::ostringstream out;
    out << value;
    return out.str();
  }
}

// Replaces {0}, {1}, ... with the matching argument; "{{" and "}}" stand for braces. A placeholder
// without an argument is left as written, so a bad format shows up in the log instead of crashing.
std::string FormatPositional(std::string_view format, const std::vector<std::string>& args);

template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
  return FormatPositional(format, std::vector<std::string>{ToText(args)...});
}

}  // namespace Engine
