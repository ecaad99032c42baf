#include "engine/net/PageAddress.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace Engine {

namespace {

#ifdef __EMSCRIPTEN__
std::string Script(const char* expression) {
  const char* value = emscripten_run_script_string(expression);
  return value ? value : "";
}

// The asynchronous clipboard needs a focused page and may be refused; the copy command of a selected text
// field works from a tap in every browser, so it is tried first and the clipboard second. (The body goes
// through the preprocessor: double quotes only.)
EM_JS(int, BriskoCopyText, (const char* utf8), {
  var text = UTF8ToString(utf8);
  var copied = false;
  try {
    var field = document.createElement("textarea");
    field.value = text;
    field.setAttribute("readonly", "");
    field.style.position = "fixed";
    field.style.opacity = "0";
    document.body.appendChild(field);
    field.select();
    copied = document.execCommand("copy");
    document.body.removeChild(field);
  } catch (e) {
  }
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(text).catch(function(){});
    copied = true;
  }
  return copied ? 1 : 0;
});
#endif

}  // namespace

bool PageAddress::InBrowser() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return false;
#endif
}

std::string PageAddress::PageUrl() {
#ifdef __EMSCRIPTEN__
  return Script("String(location.href)");
#else
  return {};
#endif
}

std::string PageAddress::PageUrlWithoutFragment() {
  const std::string url = PageUrl();
  return url.substr(0, url.find('#'));
}

std::string PageAddress::Fragment() {
  const std::string url = PageUrl();
  const size_t hash = url.find('#');
  return hash == std::string::npos ? std::string() : url.substr(hash + 1);
}

std::string PageAddress::WebSocketUrl(const std::string& url) {
  return InBrowser() ? WebSocketUrlFor(PageUrl(), url) : url;
}

bool PageAddress::CopyText(const std::string& text) {
#ifdef __EMSCRIPTEN__
  return BriskoCopyText(text.c_str()) != 0;
#else
  (void)text;
  return false;
#endif
}

std::string PageAddress::WebSocketUrlFor(const std::string& pageUrl, const std::string& url) {
  if (url.find("://") != std::string::npos) return url;
  std::string scheme;
  std::string rest;
  if (pageUrl.rfind("https://", 0) == 0) {
    scheme = "wss://";
    rest = pageUrl.substr(8);
  } else if (pageUrl.rfind("http://", 0) == 0) {
    scheme = "ws://";
    rest = pageUrl.substr(7);
  } else {
    return url;  // a page from a file or elsewhere has no server to go back to
  }
  std::string authority = rest.substr(0, rest.find_first_of("/?#"));
  // Credentials in a page's address are never passed on.
  if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  return scheme + authority + (url.empty() ? "/" : url.front() == '/' ? url : "/" + url);
}

}  // namespace Engine
