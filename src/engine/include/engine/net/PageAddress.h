#pragma once

// Where the program was loaded from when it runs as a web page: the page's own address, and the server
// addresses that follow from it. On the desktop there is no page: InBrowser is false and the rest is
// empty, so a caller shows nothing web-only there.

#include <string>

namespace Engine {

class PageAddress {
 public:
  // True in the browser build.
  static bool InBrowser();
  // The page's full address (location.href), "" on the desktop.
  static std::string PageUrl();
  // The page's address without its fragment ("https://host/play/"), "" on the desktop.
  static std::string PageUrlWithoutFragment();
  // The page's fragment without its '#' ("room=424242"), "" when it has none and on the desktop.
  static std::string Fragment();
  // url itself when it names a scheme; otherwise (empty, or a path such as "/") the WebSocket address back
  // to the page's own host and port, wss:// for a page that came over https. On the desktop: url.
  static std::string WebSocketUrl(const std::string& url);
  // Puts text on the system clipboard from the page (the browser's clipboard, or the older copy command
  // where that is refused); false on the desktop and where the browser allows neither.
  static bool CopyText(const std::string& text);
  // The WebSocket address for a page at pageUrl (the rule of WebSocketUrl, for any page address).
  static std::string WebSocketUrlFor(const std::string& pageUrl, const std::string& url);
};

}  // namespace Engine
