#include "server/net/WebFiles.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string_view>

#include "server/core/Log.h"

namespace BriskoServer {

namespace http = boost::beast::http;
namespace fs = std::filesystem;

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes once, left to right: %41 becomes 4 * 16 + 1 = 65, the letter A, while %252e becomes the
// literal text %2e. A cut-off or non-hex escape makes the whole input invalid.
std::optional<std::string> PercentDecode(const std::string& in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out.push_back(in[i]);
      continue;
    }
    if (i + 2 >= in.size()) return std::nullopt;
    int hi = HexValue(in[i + 1]);
    int lo = HexValue(in[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

std::string ContentType(const fs::path& path) {
  static const std::map<std::string, std::string> kTypes = {
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".json", "application/json"},
      // Browsers compile a module while it downloads only when it comes with this type.
      {".wasm", "application/wasm"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
  };
  auto it = kTypes.find(path.extension().string());
  return it == kTypes.end() ? "application/octet-stream" : it->second;
}

// The file or folder below root that a decoded request path names, without following it out of the root
// or into a dot-file; nothing otherwise.
std::optional<fs::path> Locate(const std::string& root, const std::string& target) {
  if (root.empty() || target.empty() || target[0] != '/') return std::nullopt;
  std::string path = target.substr(0, target.find_first_of("?#"));
  std::optional<std::string> decoded = PercentDecode(path);
  if (!decoded) return std::nullopt;
  fs::path relative;
  std::stringstream segments(decoded->substr(1));
  std::string segment;
  while (std::getline(segments, segment, '/')) {
    if (segment.empty()) continue;
    // Dot-files (".git", ".env", and "." and ".." themselves) are never pages.
    if (segment[0] == '.' || segment.find('\\') != std::string::npos ||
        segment.find('\0') != std::string::npos) {
      return std::nullopt;
    }
    relative /= segment;
  }
  std::error_code ec;
  fs::path base = fs::canonical(root, ec);
  if (ec) return std::nullopt;
  fs::path full = fs::canonical(base / relative, ec);
  if (ec) return std::nullopt;
  // A link inside the root must not lead out of it either.
  auto [rootEnd, inside] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  if (rootEnd != base.end()) return std::nullopt;
  // Nor may a link lead to a dot-file.
  for (; inside != full.end(); ++inside) {
    if (inside->string().starts_with('.')) return std::nullopt;
  }
  return full;
}

std::string PathOf(const std::string& target) {
  return target.substr(0, target.find_first_of("?#"));
}

// The folder's index page, when it has one that is a regular file inside the root.
std::optional<std::string> IndexOf(const std::string& root, const std::string& folderTarget) {
  const std::string path = PathOf(folderTarget);
  const std::string query = folderTarget.substr(path.size());
  std::optional<fs::path> index =
      Locate(root, path + (path.ends_with('/') ? "" : "/") + "index.html" + query);
  std::error_code ec;
  if (!index || !fs::is_regular_file(*index, ec)) return std::nullopt;
  return index->string();
}

// Whether the Accept-Encoding field lets gzip through: named with a weight above 0, or "*" when gzip is
// not named (RFC 9110, 12.5.3).
bool AcceptsGzip(std::string_view field) {
  std::optional<bool> named;
  bool star = false;
  size_t start = 0;
  while (start <= field.size()) {
    size_t end = field.find(',', start);
    if (end == std::string_view::npos) end = field.size();
    std::string_view item = field.substr(start, end - start);
    start = end + 1;
    const size_t semicolon = item.find(';');
    std::string_view coding = item.substr(0, semicolon);
    auto trim = [](std::string_view v) {
      while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
      while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
      return v;
    };
    coding = trim(coding);
    bool allowed = true;
    if (semicolon != std::string_view::npos) {
      std::string params(trim(item.substr(semicolon + 1)));
      for (char& c : params) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (params.rfind("q=", 0) == 0) allowed = std::strtod(params.c_str() + 2, nullptr) > 0;
    }
    std::string lower(coding);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "gzip" || lower == "x-gzip")
      named = allowed;
    else if (lower == "*")
      star = allowed;
  }
  return named.value_or(star);
}

// Whether an If-None-Match field names the tag (weak comparison, as the field asks for) or is "*".
bool MatchesTag(std::string_view field, const std::string& tag) {
  size_t start = 0;
  while (start < field.size()) {
    size_t end = field.find(',', start);
    if (end == std::string_view::npos) end = field.size();
    std::string_view item = field.substr(start, end - start);
    start = end + 1;
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    if (item == "*") return true;
    if (item.rfind("W/", 0) == 0) item.remove_prefix(2);
    if (item == tag) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> ResolveWebPath(const std::string& root, const std::string& target) {
  std::optional<fs::path> found = Locate(root, target);
  if (!found) return std::nullopt;
  std::error_code ec;
  if (fs::is_regular_file(*found, ec)) return found->string();
  // A folder is its index page, named with the closing slash that lets the page's relative links work.
  if (fs::is_directory(*found, ec) && PathOf(target).ends_with('/')) return IndexOf(root, target);
  return std::nullopt;
}

http::response<http::string_body> ServeWebFile(WebFileCache& cache, const std::string& root,
                                               const http::request<http::string_body>& req) {
  http::response<http::string_body> res;
  res.version(req.version());
  res.keep_alive(req.keep_alive());
  res.set(http::field::server, "brisko-server");
  auto fail = [&](http::status status, const char* text) {
    res.result(status);
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    res.body() = text;
    res.prepare_payload();
    return res;
  };
  if (req.method() != http::verb::get && req.method() != http::verb::head) {
    return fail(http::status::method_not_allowed, "method not allowed\n");
  }
  std::string target(req.target());
  std::optional<std::string> file = ResolveWebPath(root, target);
  if (!file) {
    // "/play" is the folder "/play/": sent there, so that its page's relative addresses resolve inside it.
    const std::string path = PathOf(target);
    std::optional<fs::path> folder = Locate(root, path);
    std::error_code ec;
    if (folder && !path.ends_with('/') && fs::is_directory(*folder, ec) && IndexOf(root, target)) {
      res.result(http::status::moved_permanently);
      res.set(http::field::location, path + "/" + target.substr(path.size()));
      res.set(http::field::content_type, "text/plain; charset=utf-8");
      res.body() = "moved\n";
      res.prepare_payload();
      return res;
    }
    LogInfo("http: no page for request target of " + std::to_string(target.size()) + " bytes");
    return fail(http::status::not_found, "not found\n");
  }
  std::shared_ptr<const WebFileCache::Entry> entry = cache.Get(*file);
  if (!entry) return fail(http::status::not_found, "not found\n");
  const bool gzip = entry->Gzip && AcceptsGzip(req[http::field::accept_encoding]);
  const WebFileCache::Representation& sent = gzip ? *entry->Gzip : entry->Identity;
  res.set(http::field::content_type, ContentType(*file));
  // Always asked again, never taken blindly from the cache: the page's files keep their names from one
  // build to the next, and the tag makes the asking cheap.
  res.set(http::field::cache_control, "no-cache");
  res.set(http::field::etag, sent.ETag);
  if (entry->Gzip) res.set(http::field::vary, "Accept-Encoding");
  if (gzip) res.set(http::field::content_encoding, "gzip");
  auto match = req.find(http::field::if_none_match);
  if (match != req.end() && MatchesTag(match->value(), sent.ETag)) {
    res.result(http::status::not_modified);
    return res;
  }
  res.result(http::status::ok);
  if (req.method() == http::verb::head) {
    res.content_length(sent.Body->size());
  } else {
    res.body() = *sent.Body;
    res.prepare_payload();
  }
  return res;
}

http::response<http::string_body> ServeWebFile(const std::string& root,
                                               const http::request<http::string_body>& req) {
  // One for the process: every server in it serves the same files by their full paths.
  static WebFileCache cache;
  return ServeWebFile(cache, root, req);
}

}  // namespace BriskoServer
