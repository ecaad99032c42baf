#pragma once

#include <nlohmann/json_fwd.hpp>

namespace Brisko {

// The game's part of the automation driver's "state" answer: boot progress, the session, the
// profile and the open screens. Systems that do not exist yet report their defaults.
class DriverState {
 public:
  DriverState() = delete;
  static nlohmann::json Fill();
};

}  // namespace Brisko
