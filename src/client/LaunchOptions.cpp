#include "client/LaunchOptions.h"

#include <charconv>

namespace Brisko {

namespace {
LaunchOptions& CurrentSlot() {
  static LaunchOptions options;
  return options;
}

bool ParseInt(const std::string& text, int lo, int hi, int* out) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < lo || value > hi) return false;
  *out = value;
  return true;
}
}  // namespace

const char* LaunchOptions::Usage() {
  return "usage: brisko [--server URL] [--data-dir DIR] [--headless] [--automation PORT] [--manual-clock]\n"
         "              [--platform-account NAME] [--window WxH] [--log-all]";
}

bool LaunchOptions::Parse(const std::vector<std::string>& args, LaunchOptions* out, std::string* error) {
  LaunchOptions o;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option's value is the next word, which may be neither empty nor another option: taking
    // "--headless" as a folder would drop the option and leave a folder of that name behind.
    auto value = [&](std::string* into) {
      if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].rfind("--", 0) == 0) return false;
      *into = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.Headless = true;
    } else if (a == "--manual-clock") {
      o.ManualClock = true;
    } else if (a == "--log-all") {
      o.LogAll = true;
    } else if (a == "--help" || a == "-h") {
      o.Help = true;
    } else if (a == "--server") {
      if (!value(&o.Server)) return fail("--server needs a URL");
    } else if (a == "--data-dir") {
      if (!value(&o.DataDir)) return fail("--data-dir needs a folder");
    } else if (a == "--platform-account") {
      if (!value(&o.PlatformAccount)) return fail("--platform-account needs a name");
    } else if (a == "--automation") {
      int port = 0;
      if (!value(&v) || !ParseInt(v, 0, 65535, &port))
        return fail("--automation needs a port from 0 to 65535");
      o.AutomationPort = static_cast<uint16_t>(port);
    } else if (a == "--window") {
      const size_t x = value(&v) ? v.find('x') : std::string::npos;
      if (x == std::string::npos || !ParseInt(v.substr(0, x), 64, 16384, &o.WindowWidth) ||
          !ParseInt(v.substr(x + 1), 64, 16384, &o.WindowHeight))
        return fail("--window needs WIDTHxHEIGHT, for example 540x960");
      o.WindowSizeGiven = true;
    } else {
      return fail("unknown option " + a);
    }
  }
  *out = o;
  return true;
}

const LaunchOptions& LaunchOptions::Current() {
  return CurrentSlot();
}

void LaunchOptions::SetCurrent(const LaunchOptions& options) {
  CurrentSlot() = options;
}

}  // namespace Brisko
