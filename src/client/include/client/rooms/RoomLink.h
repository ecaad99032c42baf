#pragma once

// A room passed on as a link, where the game is a web page: the battle screen's room number gets a button
// that copies "…/play/#room=424242", and a page opened with such a link offers, once logged in, to join
// that room (the join dialog comes up with the number filled in; the password is still asked). On the
// desktop there is no page: no button, no offer.

#include <optional>
#include <string>

namespace Engine {
class Widget;
namespace UI {
class Text;
}
}  // namespace Engine

namespace Brisko {

class RoomLink {
 public:
  static constexpr const char* kButtonName = "BtnCopyRoomLink";

  // The link to the room on this page ("" where the game is no page, or the room number is no number).
  static std::string For(const std::string& roomId, const std::string& pageUrl);
  // The room a fragment names ("room=424242" gives "424242"), if any.
  static std::optional<std::string> RoomIn(const std::string& fragment);

  // Adds the copy-link button beside the room number, in the browser only.
  static void AddCopyButton(Engine::UI::Text* roomNumber);
  // The room of the link the page was opened with, once per page load: the caller opens the join dialog.
  static std::optional<std::string> TakeOffer();
  // The number for the join dialog that the offer opened, handed over once.
  static std::optional<std::string> TakePrefill();
};

}  // namespace Brisko
