#pragma once

#include <cstdint>

namespace Brisko {

// The kind of the last login.
enum class AccountType : int32_t { kInvalid = 0, kGuest = 1 };

}  // namespace Brisko
