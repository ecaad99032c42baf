#pragma once

// Reads one HTTP request at a time from a connection's bytes as they arrive, in any pieces, and
// refuses what is too long: the request target (414), the header as a whole (431) and the body (413).
// The header's size is counted over every byte of it, held or parsed, so many small fields, one long
// field and a header that trickles in a byte at a time all meet the same limit.

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace BriskoServer {

class HttpRequestReader {
 public:
  using Request = boost::beast::http::request<boost::beast::http::string_body>;

  static constexpr size_t kMaxTargetBytes = 2048;
  static constexpr size_t kMaxHeaderBytes = 8 * 1024;
  static constexpr size_t kMaxBodyBytes = 1024;

  enum class Result { kNeedMore, kRequest, kRefused, kBroken };

  struct Refusal {
    boost::beast::http::status status;
    const char* text;
  };

  HttpRequestReader() { Reset(); }

  // Takes the next bytes (possibly none, to read on in what is already held). kRequest: a request is
  // whole (Release it); kRefused: answer Refused() and close; kBroken: not HTTP, close without an answer.
  Result Feed(std::string_view bytes);
  // The request just read; the reader then starts on the next one with the bytes that followed it.
  Request Release();
  const Refusal& Refused() const { return _refusal; }
  // The bytes held that follow the request just read (the first WebSocket frames after an upgrade).
  std::string Rest() const;

 private:
  void Reset();
  Result Refuse(boost::beast::http::status status, const char* text);
  Result Parse();
  Result HeaderTooLarge();

  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> _parser;
  boost::beast::flat_buffer _buffer;
  size_t _headerBytes = 0;  // header bytes the parser has taken of the request being read
  Refusal _refusal{boost::beast::http::status::ok, ""};
  bool _done = false;
};

}  // namespace BriskoServer
