#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/net/HttpRequestReader.h"

namespace BriskoServer {
namespace {

namespace http = boost::beast::http;

std::string Fields(int count, size_t valueBytes) {
  std::string fields;
  for (int i = 0; i < count; ++i)
    fields += "X-" + std::to_string(i) + ": " + std::string(valueBytes, 'v') + "\r\n";
  return fields;
}

// What the reader makes of a request fed in pieces of `piece` bytes (0: all at once).
struct Outcome {
  HttpRequestReader::Result result;
  unsigned status;
};
Outcome Read(const std::string& request, size_t piece) {
  HttpRequestReader reader;
  HttpRequestReader::Result result = HttpRequestReader::Result::kNeedMore;
  size_t step = piece == 0 ? request.size() : piece;
  for (size_t at = 0; at < request.size() && result == HttpRequestReader::Result::kNeedMore; at += step)
    result = reader.Feed(std::string_view(request).substr(at, step));
  unsigned status =
      result == HttpRequestReader::Result::kRefused ? static_cast<unsigned>(reader.Refused().status) : 0;
  return {result, status};
}

// The header limit holds whatever the layout of the bytes: one long field, many small ones, the whole
// header in one piece or a byte at a time.
TEST(HttpRequestReader, TheLimitsHoldWhateverTheLayoutOfTheBytes) {
  using R = HttpRequestReader::Result;
  const std::string line = "GET /brisko/privacy.html HTTP/1.1\r\nHost: localhost\r\n";
  struct Case {
    const char* what;
    std::string request;
    R result;
    unsigned status;
  };
  const std::vector<Case> cases = {
      {"a plain request", line + "\r\n", R::kRequest, 0},
      {"a header just under 8 KiB", line + Fields(1, 8000) + "\r\n", R::kRequest, 0},
      {"one long field", line + Fields(1, 9000) + "\r\n", R::kRefused, 431},
      {"many small fields", line + Fields(1000, 10) + "\r\n", R::kRefused, 431},
      {"about 200 KB of small fields", line + Fields(10000, 10) + "\r\n", R::kRefused, 431},
      {"a long target", "GET /" + std::string(3000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", R::kRefused, 414},
      {"a request line without end", "GET /" + std::string(20000, 'a'), R::kRefused, 414},
      {"a body over 1 KiB", line + "Content-Length: 2000\r\n\r\n" + std::string(2000, 'b'), R::kRefused, 413},
      {"a chunked body", line + "Transfer-Encoding: chunked\r\n\r\n0\r\nabcd\r\n0\r\n\r\n", R::kRefused, 411},
      {"not HTTP", "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", R::kBroken, 0},
  };
  for (const Case& c : cases) {
    for (size_t piece : {size_t{0}, size_t{1}, size_t{7}, size_t{1000}}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
      Outcome o = Read(c.request, piece);
      EXPECT_EQ(o.result, c.result);
      EXPECT_EQ(o.status, c.status);
    }
  }
}

// Requests that follow each other on one connection are read one by one, and what follows a request
// (after an upgrade, the first WebSocket frames) is kept.
TEST(HttpRequestReader, ReadsRequestsInTurnAndKeepsWhatFollows) {
  HttpRequestReader reader;
  const std::string first = "GET /a HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc";
  const std::string second = "GET /b HTTP/1.1\r\nHost: x\r\n\r\n";
  ASSERT_EQ(reader.Feed(first + second + "\x82\x80"), HttpRequestReader::Result::kRequest);
  HttpRequestReader::Request a = reader.Release();
  EXPECT_EQ(a.target(), "/a");
  EXPECT_EQ(a.body(), "abc");
  ASSERT_EQ(reader.Feed({}), HttpRequestReader::Result::kRequest);
  EXPECT_EQ(reader.Rest(), "\x82\x80");
  EXPECT_EQ(reader.Release().target(), "/b");
  HttpRequestReader trickle;
  EXPECT_EQ(trickle.Feed("GET /c HT"), HttpRequestReader::Result::kNeedMore);
  EXPECT_EQ(trickle.Feed("TP/1.1\r\nHost: x\r\n\r\n"), HttpRequestReader::Result::kRequest);
  EXPECT_EQ(trickle.Release().target(), "/c");
}

}  // namespace
}  // namespace BriskoServer
