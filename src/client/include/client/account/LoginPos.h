#pragma once

#include <cstdint>

namespace Brisko {

// Which login path is active: the first login from the login screen, or a login that restores a
// lost connection.
enum class LoginPos : int32_t { kGameEntry = 0, kPostLogin = 1 };

}  // namespace Brisko
