#include "server/net/WebFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "server/core/Log.h"

namespace BriskoServer {

namespace http = boost::beast::http;
namespace fs = std::filesystem;

namespace {

constexpr uintmax_t kMaxFileBytes = 4 * 1024 * 1024;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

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
  std::string ext = path.extension().string();
  if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".txt") return "text/plain; charset=utf-8";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  return "application/octet-stream";
}

}  // namespace

std::optional<std::string> ResolveWebPath(const std::string& root, const std::string& target) {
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
  if (relative.empty()) return std::nullopt;
  std::error_code ec;
  fs::path base = fs::canonical(root, ec);
  if (ec) return std::nullopt;
  fs::path full = fs::canonical(base / relative, ec);
  if (ec) return std::nullopt;
  // A link inside the root must not lead out of it either.
  auto [rootEnd, inside] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  if (rootEnd != base.end() || !fs::is_regular_file(full, ec)) return std::nullopt;
  // Nor may a link lead to a dot-file.
  for (; inside != full.end(); ++inside) {
    if (inside->string().starts_with('.')) return std::nullopt;
  }
  return full.string();
}

http::response<http::string_body> ServeWebFile(const std::string& root,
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
    LogInfo("http: no page for request target of " + std::to_string(target.size()) + " bytes");
    return fail(http::status::not_found, "not found\n");
  }
  std::error_code ec;
  if (fs::file_size(*file, ec) > kMaxFileBytes || ec) return fail(http::status::not_found, "not found\n");
  std::ifstream in(*file, std::ios::binary);
  std::ostringstream body;
  body << in.rdbuf();
  res.result(http::status::ok);
  res.set(http::field::content_type, ContentType(*file));
  res.set(http::field::cache_control, "no-cache");
  res.body() = req.method() == http::verb::head ? std::string() : body.str();
  res.prepare_payload();
  if (req.method() == http::verb::head) res.content_length(body.str().size());
  return res;
}

}  // namespace BriskoServer
