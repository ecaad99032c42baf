// Request targets resolved against a web root: whatever the target (percent escapes, dots, slashes,
// NULs, links), a resolved path lies below the root and names no dot-file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "server/net/WebFiles.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Root() {
  static const fs::path root = [] {
    fs::path base = BriskoFuzz::ScratchFolder("path");
    fs::create_directories(base / "web" / "brisko" / "notes");
    fs::create_directories(base / "web" / ".git");
    std::ofstream(base / "web" / "brisko" / "privacy.html") << "page";
    std::ofstream(base / "web" / "brisko" / "notes" / "a b.txt") << "page";
    std::ofstream(base / "web" / ".git" / "config") << "dot";
    std::ofstream(base / "outside.txt") << "outside";
    std::error_code ec;
    // With an error code, a link that can't be made is simply left out instead of throwing.
    fs::create_symlink(base / "outside.txt", base / "web" / "out.html", ec);
    // This link's target lies below the root, so a check for leaving the root alone would not
    // catch it; the dot-file rule must.
    fs::create_symlink(base / "web" / ".git" / "config", base / "web" / "dot.html", ec);
    // Resolves links in the temporary path itself, so that the root can be compared with resolved
    // paths part by part.
    return fs::canonical(base / "web");
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string target(reinterpret_cast<const char*>(data), size);
  std::optional<std::string> file = BriskoServer::ResolveWebPath(Root().string(), target);
  if (!file) return 0;
  fs::path path(*file);
  // Compares whole path components, not characters: /t/web2/a does not count as below /t/web,
  // since "web2" differs from "web". The second iterator is left at the first component after the
  // root.
  auto [rootEnd, inside] = std::mismatch(Root().begin(), Root().end(), path.begin(), path.end());
  if (rootEnd != Root().end()) std::abort();
  for (; inside != path.end(); ++inside) {
    // This also catches a remaining ".." component.
    if (inside->string().starts_with('.')) std::abort();
  }
  return 0;
}
