#pragma once

#include <cstdint>
#include <type_traits>

#include "server/ResultCode.h"
#include "server/core/Constants.h"

namespace BriskoServer {

// The number an enumeration of the rules (result code, room type, player state, buff) goes on the wire
// as, so that tests name what they expect instead of spelling the number.
template <typename E>
requires std::is_enum_v<E>
constexpr int32_t Wire(E value) {
  return static_cast<int32_t>(value);
}

}  // namespace BriskoServer
