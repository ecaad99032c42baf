#include "server/net/HttpRequestReader.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>

namespace BriskoServer {

namespace http = boost::beast::http;

void HttpRequestReader::Reset() {
  _parser.emplace();
  // The reader counts the header itself; the parser's own limit only measures what one call could not
  // take, which a header sent in small complete lines never reaches.
  _parser->header_limit(static_cast<uint32_t>(kMaxHeaderBytes + 1024));
  _parser->body_limit(kMaxBodyBytes);
  // One step at a time, so that what the header took is known apart from the body.
  _parser->eager(false);
  _headerBytes = 0;
  _done = false;
}

HttpRequestReader::Result HttpRequestReader::Refuse(http::status status, const char* text) {
  _refusal = {status, text};
  _done = true;
  return Result::kRefused;
}

HttpRequestReader::Result HttpRequestReader::Feed(std::string_view bytes) {
  if (_done) return Result::kBroken;
  if (!bytes.empty()) {
    auto space = _buffer.prepare(bytes.size());
    boost::asio::buffer_copy(space, boost::asio::buffer(bytes.data(), bytes.size()));
    _buffer.commit(bytes.size());
  }
  return Parse();
}

HttpRequestReader::Result HttpRequestReader::HeaderTooLarge() {
  // The parser takes nothing of a header until it has the whole of it, so the request line is looked
  // at here: when it has not ended within the limit, or its target is too long, the target is what
  // overflowed.
  std::string_view target = _parser->get().target();
  if (target.empty()) {
    std::string_view held(static_cast<const char*>(_buffer.data().data()), _buffer.size());
    size_t end = held.find("\r\n");
    std::string_view line = held.substr(0, end);
    size_t first = line.find(' ');
    size_t last = line.rfind(' ');
    target = end == std::string_view::npos || first == last ? held : line.substr(first + 1, last - first - 1);
  }
  if (target.size() > kMaxTargetBytes) return Refuse(http::status::uri_too_long, "request target too long\n");
  return Refuse(http::status::request_header_fields_too_large, "request header too large\n");
}

HttpRequestReader::Result HttpRequestReader::Parse() {
  while (_buffer.size() > 0) {
    bool inHeader = !_parser->is_header_done();
    boost::system::error_code ec;
    size_t used = _parser->put(_buffer.data(), ec);
    _buffer.consume(used);
    if (inHeader) _headerBytes += used;
    if (ec == http::error::header_limit) return HeaderTooLarge();
    if (ec == http::error::body_limit)
      return Refuse(http::status::payload_too_large, "request body too large\n");
    if (ec && ec != http::error::need_more) {
      _done = true;
      return Result::kBroken;
    }
    // No page here takes a body, and Beast's chunk parser asserts when the final chunk arrives in
    // small pieces: a body is taken with a Content-Length only.
    if (_parser->is_header_done() && _parser->chunked())
      return Refuse(http::status::length_required, "a request body needs a Content-Length\n");
    // What the parser took, and what it waits to see whole.
    if (_parser->is_header_done() ? inHeader && _headerBytes > kMaxHeaderBytes
                                  : _headerBytes + _buffer.size() > kMaxHeaderBytes) {
      return HeaderTooLarge();
    }
    if (_parser->is_done()) {
      if (_parser->get().target().size() > kMaxTargetBytes) {
        return Refuse(http::status::uri_too_long, "request target too long\n");
      }
      _done = true;
      return Result::kRequest;
    }
    if (used == 0) break;
  }
  return Result::kNeedMore;
}

HttpRequestReader::Request HttpRequestReader::Release() {
  Request req = _parser->release();
  Reset();
  return req;
}

std::string HttpRequestReader::Rest() const {
  return boost::beast::buffers_to_string(_buffer.data());
}

}  // namespace BriskoServer
