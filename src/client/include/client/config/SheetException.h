#pragma once

#include <stdexcept>
#include <string>

namespace sheet {

// A table file that cannot be read: a value past its bound, a duplicate ID. Ends the whole load.
class SheetException : public std::runtime_error {
 public:
  explicit SheetException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace sheet
