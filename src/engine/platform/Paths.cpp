/*
 * Finds the folders for assets, streaming data and persistent data. Each is worked out on first
 * use and then kept, unless a setter has put a path there first; setters also replace a path
 * already kept. One mutex guards the three slots, and paths are returned by value so that callers
 * hold no reference into them.
 */
#include "engine/platform/Paths.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>

#include "engine/core/EngineConfig.h"

#ifndef BRISKO_BUILD_ASSETS_DIR
#define BRISKO_BUILD_ASSETS_DIR ""
#endif
#ifndef BRISKO_BUILD_DATA_DIR
#define BRISKO_BUILD_DATA_DIR ""
#endif

namespace Engine {

namespace {
std::mutex g_mutex;
std::optional<std::filesystem::path> g_assets, g_streaming, g_persistent;

// The first of dir, its parent, ... (up to four levels) that has `name` satisfying accept.
template <typename Accept>
std::filesystem::path FindUpwards(const std::filesystem::path& start, const char* name, Accept accept) {
  std::error_code ec;
  std::filesystem::path dir = start;
  // From /a/b/c/d this looks in /a/b/c/d, /a/b/c, /a/b and /a. An empty start finds nothing, and a
  // short relative path ends the loop when its parent becomes empty. The root is its own parent,
  // hence the break below.
  for (int level = 0; level < 4 && !dir.empty(); ++level) {
    const std::filesystem::path candidate = dir / name;
    if (std::filesystem::is_directory(candidate, ec) && accept(candidate)) return candidate;
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  return {};
}

std::filesystem::path DefaultAssets() {
  auto hasManifest = [](const std::filesystem::path& d) {
    std::error_code ec;
    return std::filesystem::exists(d / "manifest.json", ec);
  };
  if (auto found = FindUpwards(Paths::ExecutableDir(), "assets", hasManifest); !found.empty()) return found;
  return BRISKO_BUILD_ASSETS_DIR;
}

std::filesystem::path DefaultStreaming() {
  if (auto found = Paths::FindDataFolder(Paths::ExecutableDir()); !found.empty()) return found;
  return BRISKO_BUILD_DATA_DIR;
}

std::filesystem::path DefaultPersistent() {
  // A variable that is set but empty counts as unset. With only HOME=/home/u the result is
  // /home/u/.local/share/ followed by ProductId. The folder is not created here.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / EngineConfig::Current().ProductId;
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / EngineConfig::Current().ProductId;
  return std::filesystem::temp_directory_path() / EngineConfig::Current().ProductId;
}

// The default is worked out while the mutex is held, so a make function must not call back into
// the accessors or setters here: std::mutex cannot be locked twice by one thread. An empty result
// is kept as well, and the search is not repeated.
std::filesystem::path GetOr(std::optional<std::filesystem::path>& slot, std::filesystem::path (*make)()) {
  std::lock_guard lock(g_mutex);
  if (!slot) slot = make();
  return *slot;
}

void Set(std::optional<std::filesystem::path>& slot, std::filesystem::path dir) {
  std::lock_guard lock(g_mutex);
  slot = std::move(dir);
}
}  // namespace

std::filesystem::path Paths::AssetsRoot() {
  return GetOr(g_assets, &DefaultAssets);
}
void Paths::SetAssetsRoot(std::filesystem::path dir) {
  Set(g_assets, std::move(dir));
}
std::filesystem::path Paths::StreamingAssetsPath() {
  return GetOr(g_streaming, &DefaultStreaming);
}
void Paths::SetStreamingAssetsPath(std::filesystem::path dir) {
  Set(g_streaming, std::move(dir));
}
std::filesystem::path Paths::PersistentDataPath() {
  return GetOr(g_persistent, &DefaultPersistent);
}
void Paths::SetPersistentDataPath(std::filesystem::path dir) {
  Set(g_persistent, std::move(dir));
}

std::filesystem::path Paths::FindDataFolder(const std::filesystem::path& start) {
  const std::string marker = EngineConfig::Current().DataFolderMarker;
  auto hasMarker = [&marker](const std::filesystem::path& d) {
    std::error_code ec;
    // With no marker configured, the nearest folder named "data" is accepted.
    return marker.empty() || std::filesystem::exists(d / marker, ec);
  };
  return FindUpwards(start, "data", hasMarker);
}

std::filesystem::path Paths::ExecutableDir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // An empty path makes FindUpwards find nothing, so the defaults fall back on the build's
  // folders.
  return ec ? std::filesystem::path() : exe.parent_path();
}

}  // namespace Engine
