// The server address a page goes back to, worked out from the page's own address.

#include <gtest/gtest.h>

#include "engine/net/PageAddress.h"

namespace Engine {
namespace {

TEST(PageAddress, APageGoesBackToItsOwnHostAndPort) {
  struct Case {
    const char* page;
    const char* url;
    const char* expected;
  };
  for (const Case& c : {
           Case{"http://127.0.0.1:8080/play/", "", "ws://127.0.0.1:8080/"},
           Case{"https://brisko.example/play/index.html?x=1#room=424242", "", "wss://brisko.example/"},
           Case{"http://[::1]:9000/play/", "/", "ws://[::1]:9000/"},
           Case{"http://host:81/play/", "/socket", "ws://host:81/socket"},
           Case{"http://host:81#room=5", "socket", "ws://host:81/socket"},
           Case{"http://user:secret@host:81/play/", "", "ws://host:81/"},
           // An address of its own is kept, whatever the page.
           Case{"https://brisko.example/play/", "ws://other:7000/", "ws://other:7000/"},
           // No server behind a page opened from a file: the address stays as it is, and is refused later.
           Case{"file:///tmp/play/index.html", "", ""},
       }) {
    EXPECT_EQ(PageAddress::WebSocketUrlFor(c.page, c.url), c.expected) << c.page << " + " << c.url;
  }
}

TEST(PageAddress, TheDesktopIsNoPage) {
  EXPECT_FALSE(PageAddress::InBrowser());
  EXPECT_EQ(PageAddress::PageUrl(), "");
  EXPECT_EQ(PageAddress::Fragment(), "");
  EXPECT_EQ(PageAddress::WebSocketUrl("ws://127.0.0.1:7000/"), "ws://127.0.0.1:7000/");
}

}  // namespace
}  // namespace Engine
