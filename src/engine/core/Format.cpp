/*
 * Replaces "{0}", "{1}" and so on with the matching arguments in a single pass, so braces inside
 * an argument are not expanded.
 */
#include "engine/core/Format.h"

namespace Engine {

std::string FormatPositional(std::string_view format, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // Doubled braces give one literal brace: "{{0}}" becomes "{0}".
    if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
      out.push_back(c);
      ++i;
      continue;
    }
    if (c == '{') {
      const size_t close = format.find('}', i);
      if (close != std::string_view::npos && close > i + 1) {
        const std::string_view digits = format.substr(i + 1, close - i - 1);
        // Fewer than six digits keeps stoul within range.
        if (digits.find_first_not_of("0123456789") == std::string_view::npos && digits.size() < 6) {
          const size_t index = std::stoul(std::string(digits));
          if (index < args.size()) {
            out += args[index];
            i = close;
            continue;
          }
        }
      }
    }
    // Unmatched placeholders stay as written, such as "{7}" with two arguments.
    out.push_back(c);
  }
  return out;
}

}  // namespace Engine
