#include "server/net/WebFileCache.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <array>
#include <fstream>
#include <iterator>
#include <set>

#include "server/core/Log.h"

namespace BriskoServer {

namespace fs = std::filesystem;

namespace {

// Formats whose bytes are compressed already: gzip would spend time and save nothing.
bool Precompressed(const fs::path& file) {
  static const std::set<std::string> kExtensions = {".png", ".jpg", ".jpeg", ".gif", ".webp", ".gz",
                                                    ".br",  ".zip", ".mp3",  ".ogg", ".woff2"};
  return kExtensions.count(file.extension().string()) > 0;
}

// A strong validator from the bytes themselves: the same file gives the same tag after a restart or on
// another server behind the same name.
std::string ContentTag(const std::string& bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string tag;
  for (unsigned int i = 0; i < 16 && i < length; ++i) {
    tag.push_back(kHex[digest[i] >> 4]);
    tag.push_back(kHex[digest[i] & 0x0F]);
  }
  return tag;
}

// The gzip form of bytes (RFC 1952), or nothing when zlib fails.
std::optional<std::string> Gzip(const std::string& bytes) {
  z_stream z{};
  // 15 window bits plus 16: a gzip header and trailer rather than zlib's.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::nullopt;
  std::string out(deflateBound(&z, bytes.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (result != Z_STREAM_END) return std::nullopt;
  return out;
}

}  // namespace

WebFileCache::WebFileCache(size_t maxCachedBytes) : _maxCachedBytes(maxCachedBytes) {}

size_t WebFileCache::Reads() const {
  std::lock_guard lock(_mutex);
  return _reads;
}

std::shared_ptr<const WebFileCache::Entry> WebFileCache::Load(const fs::path& file, size_t* bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return nullptr;
  auto entry = std::make_shared<Entry>();
  const std::string tag = ContentTag(raw);
  if (!Precompressed(file)) {
    std::optional<std::string> packed = Gzip(raw);
    if (packed && packed->size() < raw.size())
      entry->Gzip =
          Representation{std::make_shared<const std::string>(std::move(*packed)), '"' + tag + "-gz\""};
  }
  entry->Identity = Representation{std::make_shared<const std::string>(std::move(raw)), '"' + tag + '"'};
  *bytes = entry->Identity.Body->size() + (entry->Gzip ? entry->Gzip->Body->size() : 0);
  return entry;
}

std::shared_ptr<const WebFileCache::Entry> WebFileCache::Get(const fs::path& file) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  if (ec || size > kMaxFileBytes) return nullptr;
  const fs::file_time_type modified = fs::last_write_time(file, ec);
  if (ec) return nullptr;
  {
    std::lock_guard lock(_mutex);
    auto it = _slots.find(file);
    if (it != _slots.end() && it->second.size == size && it->second.modified == modified)
      return it->second.entry;
  }
  // Read and compressed outside the lock: another file's request need not wait for this one. Two first
  // requests for one file may both do the work; the later simply replaces the earlier.
  size_t bytes = 0;
  std::shared_ptr<const Entry> entry = Load(file, &bytes);
  if (!entry) {
    LogWarning("http: cannot read " + file.filename().string() + " from the web root");
    return nullptr;
  }
  std::lock_guard lock(_mutex);
  ++_reads;
  if (auto it = _slots.find(file); it != _slots.end()) {
    _cachedBytes -= it->second.bytes;
    _slots.erase(it);
  }
  // A web root larger than the budget is served all the same; what was kept makes room first.
  if (_cachedBytes + bytes > _maxCachedBytes) {
    _slots.clear();
    _cachedBytes = 0;
  }
  if (bytes <= _maxCachedBytes) {
    _slots[file] = Slot{modified, size, entry, bytes};
    _cachedBytes += bytes;
  }
  return entry;
}

}  // namespace BriskoServer
