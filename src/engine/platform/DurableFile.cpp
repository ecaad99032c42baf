/*
 * Replaces a file so that a reader finds either the old contents or the new, not a half-written
 * mix. The bytes go to a temporary file in the same folder, are flushed and closed, and are then
 * renamed over the target, after which the folder is flushed as well. A temporary file left behind
 * by an interrupted run is found by its name pattern and removed separately.
 */
#include "engine/platform/DurableFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace Engine {

namespace {

constexpr const char* kTempMark = ".tmp.";

// A function-local static, built on first use, so the hook can be set during static initialisation
// of other code.
std::function<void(const std::filesystem::path&)>& BeforeRenameHook() {
  static std::function<void(const std::filesystem::path&)> hook;
  return hook;
}

// A descriptor closed on every path out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : _fd(fd) {}
  ~Descriptor() {
    if (_fd >= 0) ::close(_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return _fd; }
  // Closes now, reporting the error a delayed write may only show here.
  bool Close() {
    const int fd = _fd;
    // Cleared before closing so that the destructor cannot close the same number again, which
    // might by then belong to another file.
    _fd = -1;
    return ::close(fd) == 0;
  }

 private:
  int _fd;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // A signal interrupted the call before anything was written, so the same bytes are tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take only part of the bytes; the next pass goes on with the rest.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

}  // namespace

bool DurableFile::Replace(const std::filesystem::path& file, std::string_view contents, std::string* error) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The temporary file must share the target's folder, because rename cannot cross file systems.
  std::string name = file.string() + kTempMark + "XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  // mkostemp fills in the six X characters in place, so it needs a writable, zero-terminated
  // buffer.
  buffer.push_back('\0');
  Descriptor out(::mkostemp(buffer.data(), O_CLOEXEC));
  if (out.Get() < 0) return Fail(error, "cannot create a temporary file beside " + file.string());
  const std::filesystem::path temp(buffer.data());
  // Until the rename, the temporary file is ours to remove.
  struct Cleanup {
    const std::filesystem::path& path;
    bool armed = true;
    ~Cleanup() {
      if (armed) ::unlink(path.c_str());
    }
  } cleanup{temp};
  if (!WriteAll(out.Get(), contents)) return Fail(error, "cannot write " + temp.string());
  if (::fsync(out.Get()) != 0) return Fail(error, "cannot flush " + temp.string());
  if (!out.Close()) return Fail(error, "cannot close " + temp.string());
  if (BeforeRenameHook()) BeforeRenameHook()(temp);
  if (::rename(temp.c_str(), file.c_str()) != 0) return Fail(error, "cannot replace " + file.string());
  // The temporary name no longer exists after the rename, so there is nothing left to unlink.
  cleanup.armed = false;
  // The rename lives in the folder: flushed too, or a power cut may bring the old file back.
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A failure here returns false although the new contents are already in place.
  if (dir.Get() < 0 || ::fsync(dir.Get()) != 0)
    return Fail(error, "replaced " + file.string() + " but cannot flush its folder");
  return true;
}

void DurableFile::RemoveLeftovers(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  const std::string prefix = file.filename().string() + kTempMark;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    // Matches the mark plus exactly six characters, so for "a.json" the name "a.json.tmp.Ab12Cd"
    // goes but "a.json.tmp.old" stays.
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
      std::filesystem::remove(entry.path(), ec);
  }
}

void DurableFile::SetBeforeRenameHook(std::function<void(const std::filesystem::path& temp)> hook) {
  BeforeRenameHook() = std::move(hook);
}

}  // namespace Engine
