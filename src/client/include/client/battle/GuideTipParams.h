#pragma once

#include <cstdint>
#include <string>

#include "client/framework/events/IEvent.h"

namespace Brisko {

// Opens the tutorial's closing screen with its text and the step it closes.
struct GuideTipParams : Velmora::Core::Event::IShowEvent {
  std::string messageText;
  int32_t index = 0;
};

}  // namespace Brisko
