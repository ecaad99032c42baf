#pragma once

#include <functional>
#include <string>

#include "client/framework/events/IEvent.h"

namespace Brisko {

// The show record of the confirm box: the question or notice, what OK and cancel do (either may be
// empty: the button then only closes the box) and the cancel caption (empty keeps the layout's).
struct ConfirmParams : Velmora::Core::Event::IShowEvent {
  std::string messageText;
  std::function<void()> OkCallback;
  std::function<void()> CancelCallback;
  std::string cancelText;
};

}  // namespace Brisko
