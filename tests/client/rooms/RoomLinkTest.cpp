// A room passed on as a link: the link for a room, and the room a page's fragment names.

#include <gtest/gtest.h>

#include "client/rooms/RoomLink.h"
#include "engine/scene/Widget.h"
#include "engine/ui/Text.h"

namespace Brisko {
namespace {

// For drops a fragment the page already has before adding its own, so a page opened through
// #room=111111 passes on 424242 alone. A query stays ahead of the fragment. 1234567890 would fit
// in 32 bits, so its refusal shows a tighter limit here than the 32-bit one.
TEST(RoomLink, TheLinkIsThePageWithTheRoomAsItsFragment) {
  struct Case {
    const char* room;
    const char* page;
    const char* link;
  };
  for (const Case& c : {
           Case{"424242", "https://brisko.example/play/", "https://brisko.example/play/#room=424242"},
           Case{"424242", "http://127.0.0.1:8080/play/#room=111111",
                "http://127.0.0.1:8080/play/#room=424242"},
           Case{"424242", "http://host/play/index.html?v=2", "http://host/play/index.html?v=2#room=424242"},
           // No page, or a number that is no room number: no link.
           Case{"424242", "", ""},
           Case{"", "http://host/play/", ""},
           Case{"42a", "http://host/play/", ""},
           Case{"1234567890", "http://host/play/", ""},
       }) {
    EXPECT_EQ(RoomLink::For(c.room, c.page), c.link) << c.room << " on " << c.page;
  }
}

// The key must be room as a whole, so bedroom=424242 names nothing while lang=zh&room=424242 names
// 424242. When the key is repeated the first value wins, and one character that is no digit
// refuses the whole value.
TEST(RoomLink, AFragmentNamesARoomOnlyWithDigits) {
  struct Case {
    const char* fragment;
    std::optional<std::string> room;
  };
  for (const Case& c : {
           Case{"room=424242", "424242"},
           Case{"lang=zh&room=424242", "424242"},
           Case{"room=", std::nullopt},
           Case{"room=42 42", std::nullopt},
           Case{"room=424242&room=7", "424242"},
           Case{"room=<script>", std::nullopt},
           Case{"bedroom=424242", std::nullopt},
           Case{"", std::nullopt},
       }) {
    EXPECT_EQ(RoomLink::RoomIn(c.fragment), c.room) << c.fragment;
  }
}

TEST(RoomLink, TheDesktopShowsNoButtonAndOffersNoRoom) {
  Engine::Widget room("RoomID");
  auto* number = room.AddComponent<Engine::UI::Text>();
  // The label holds a usable number, so a missing button can't be put down to a refused one.
  number->Value = "424242";
  RoomLink::AddCopyButton(number);
  EXPECT_TRUE(room.Children().empty());
  EXPECT_FALSE(RoomLink::TakeOffer());
}

}  // namespace
}  // namespace Brisko
