// Fuzzed bytes as the requests of one HTTP connection, in pieces, read and answered as the server
// does: the reader's limits hold (nothing over them is handed on) and no answer serves a file from
// outside the web root. The first byte picks the piece size (1..256).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "server/core/Log.h"
#include "server/net/HttpRequestReader.h"
#include "server/net/WebFiles.h"

namespace {

namespace fs = std::filesystem;

// A web root with a page, a dot-file and a link out of it, next to a file that must never be served.
const std::string& WebRoot() {
  static const std::string root = [] {
    fs::path base = fs::temp_directory_path() / ("brisko-fuzz-http-" + std::to_string(::getpid()));
    fs::create_directories(base / "web" / "brisko");
    std::ofstream(base / "web" / "brisko" / "privacy.html") << "the page";
    std::ofstream(base / "web" / ".secret") << "OUTSIDE-SECRET";
    std::ofstream(base / "outside.txt") << "OUTSIDE-SECRET";
    std::error_code ec;
    fs::create_symlink(base / "outside.txt", base / "web" / "link.html", ec);
    return (base / "web").string();
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace BriskoServer;
  static const bool quiet = [] {
    SetLogLevel(LogLevel::kSilent);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const size_t piece = 1 + data[0];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  HttpRequestReader reader;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    HttpRequestReader::Result result = reader.Feed(bytes.substr(at, piece));
    while (result == HttpRequestReader::Result::kRequest) {
      HttpRequestReader::Request req = reader.Release();
      if (req.target().size() > HttpRequestReader::kMaxTargetBytes ||
          req.body().size() > HttpRequestReader::kMaxBodyBytes)
        std::abort();
      auto res = ServeWebFile(WebRoot(), req);
      if (res.body().find("OUTSIDE-SECRET") != std::string::npos) std::abort();
      result = reader.Feed({});
    }
    if (result != HttpRequestReader::Result::kNeedMore) return 0;
  }
  return 0;
}
