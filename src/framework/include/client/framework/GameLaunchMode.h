/*
 * Declares a launch mode whose single value, zero, is also the value-initialised one.
 */
#pragma once

namespace Velmora::Core {

enum class GameLaunchMode { kNormal = 0 };

}  // namespace Velmora::Core
