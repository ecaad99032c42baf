/*
 * Answers HTTP requests for stored recordings: IsReplayTarget matches targets under kReplayPath,
 * and ServeReplay looks up what follows that prefix and builds the whole response.
 */
#include "server/net/ReplayFiles.h"

#include "server/core/RecordingStore.h"

namespace BriskoServer {

namespace http = boost::beast::http;

bool IsReplayTarget(std::string_view target) {
  return target.starts_with(kReplayPath);
}

http::response<http::string_body> ServeReplay(const RecordingStore* store,
                                              const http::request<http::string_body>& req) {
  http::response<http::string_body> res;
  res.version(req.version());
  res.keep_alive(req.keep_alive());
  res.set(http::field::server, "brisko-server");
  // A recording is one player's: no cache on the way may keep it for another.
  res.set(http::field::cache_control, "no-store");
  std::string_view target(req.target().data(), req.target().size());
  // Needs a target that passed IsReplayTarget: substr throws when the target is shorter than the
  // prefix.
  std::string_view token = target.substr(kReplayPath.size());
  std::optional<std::string> bytes;
  // Without a store a GET ends as 404, like a token Read finds nothing for; other methods leave
  // bytes empty and get 405.
  if (req.method() == http::verb::get && store != nullptr) bytes = store->Read(token);
  if (!bytes) {
    res.result(req.method() == http::verb::get ? http::status::not_found : http::status::method_not_allowed);
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    res.body() = req.method() == http::verb::get ? "not found\n" : "method not allowed\n";
  } else {
    res.result(http::status::ok);
    res.set(http::field::content_type, "application/octet-stream");
    res.body() = std::move(*bytes);
  }
  // Comes last, since it sets Content-Length from the body.
  res.prepare_payload();
  return res;
}

}  // namespace BriskoServer
