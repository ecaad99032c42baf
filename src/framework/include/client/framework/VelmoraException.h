#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace Velmora::Core {

// Raised only for programming errors (a screen layout without a view, a duplicate registration).
class VelmoraException : public std::runtime_error {
 public:
  VelmoraException() : std::runtime_error("VelmoraException") {}
  explicit VelmoraException(const std::string& message) : std::runtime_error(message) {}
  VelmoraException(const std::string& message, std::exception_ptr inner)
      : std::runtime_error(message), _inner(std::move(inner)) {}
  const std::exception_ptr& InnerException() const { return _inner; }

 private:
  std::exception_ptr _inner;
};

}  // namespace Velmora::Core
