// The web root as a browser meets it: types, gzip, tags and 304s, folders and their index pages, and the
// cache that reads each file once.

#include <gtest/gtest.h>
#include <zlib.h>

#include <boost/asio/ip/tcp.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "server/Server.h"
#include "server/net/WebFiles.h"
#include "support/TempDir.h"

namespace BriskoServer::Testing {
namespace {

namespace http = boost::beast::http;
namespace fs = std::filesystem;

// A small game page: text that gzip shrinks, and a picture it must leave alone.
class WebFilesTest : public ::testing::Test {
 protected:
  // Runs before each test, so a test may overwrite these files without touching the next one's.
  // "empty" has no index page on purpose, for the folder cases.
  void SetUp() override {
    fs::create_directories(Root() / "play");
    fs::create_directories(Root() / "empty");
    Write("play/index.html", "<!doctype html><script src=\"brisko.js\"></script>" + std::string(2000, ' '));
    Write("play/brisko.js", Repeated("var Module = {};\n", 400));
    // The length 4 is needed because the literal starts with a zero byte; taken as a C string it
    // would be empty. The file comes to 4 + 4 * 1000 = 4004 bytes.
    Write("play/brisko.wasm", std::string("\0asm", 4) + Repeated("\x01\x02\x03\x04", 1000));
    Write("play/brisko.data", Repeated("data", 1000));
    Write("play/head.png", Repeated("\x89PNG", 500));
  }

  const fs::path& Root() const { return _root.Path(); }
  // The folder must exist already, since an output stream makes files but not folders. An existing
  // file is replaced whole, and the temporary stream closes at the end of the statement, so the
  // bytes are on disk before the next request.
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(Root() / name, std::ios::binary) << bytes;
  }
  static std::string Repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
  }
  // Goes to the disk past the cache, so it gives the expected bytes without adding to Reads().
  std::string Read(const std::string& name) const {
    std::ifstream in(Root() / name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }

  // Asks ServeWebFile directly, without a socket. An empty acceptEncoding or ifNoneMatch leaves
  // that header out altogether rather than sending it empty. Calls within a test share one cache,
  // so an earlier Get decides what a later one finds there.
  http::response<http::string_body> Get(const std::string& target, const std::string& acceptEncoding = "",
                                        const std::string& ifNoneMatch = "",
                                        http::verb method = http::verb::get) {
    http::request<http::string_body> req{method, target, 11};
    req.set(http::field::host, "localhost");
    if (!acceptEncoding.empty()) req.set(http::field::accept_encoding, acceptEncoding);
    if (!ifNoneMatch.empty()) req.set(http::field::if_none_match, ifNoneMatch);
    return ServeWebFile(cache, Root().string(), req);
  }

  // A fresh fixture object is built for each test, so the cache starts empty and Reads() counts
  // that test's reads alone.
  WebFileCache cache;

 private:
  BriskoTestSupport::TempDir _root;
};

// Unpacks in a single call, so the result must fit the 16 MiB buffer; a longer one would not reach
// Z_STREAM_END. Reaching it also means that the checksum and length in the gzip trailer were
// right.
std::string Gunzip(const std::string& packed) {
  z_stream z{};
  // 15 is the largest window, and adding 16 makes zlib demand a gzip header, so a bare zlib or
  // deflate stream fails here.
  EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
  std::string out(16 << 20, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

TEST_F(WebFilesTest, EachFileGoesOutWithItsType) {
  struct Case {
    const char* target;
    const char* type;
  };
  for (const Case& c :
       {Case{"/play/brisko.wasm", "application/wasm"},
        Case{"/play/brisko.js", "text/javascript; charset=utf-8"},
        Case{"/play/index.html", "text/html; charset=utf-8"},
        Case{"/play/brisko.data", "application/octet-stream"}, Case{"/play/head.png", "image/png"}}) {
    auto res = Get(c.target);
    EXPECT_EQ(res.result(), http::status::ok) << c.target;
    EXPECT_EQ(res[http::field::content_type], c.type) << c.target;
  }
}

TEST_F(WebFilesTest, GzipGoesOnlyWhereTheRequestAcceptsItAndUnpacksToTheFile) {
  struct Case {
    const char* acceptEncoding;
    bool gzip;
  };
  // Names match in either case, and x-gzip counts as gzip. A weight of 0 is a refusal, and an
  // entry naming gzip outweighs the star: "*, gzip;q=0" gets the plain file.
  for (const Case& c :
       {Case{"gzip", true}, Case{"gzip, deflate, br", true}, Case{"GZIP;Q=0.5", true}, Case{"x-gzip", true},
        Case{"*", true}, Case{"br", false}, Case{"gzip;q=0", false}, Case{"*;q=0", false},
        Case{"*, gzip;q=0", false}, Case{"identity", false}, Case{"", false}}) {
    auto res = Get("/play/brisko.wasm", c.acceptEncoding);
    ASSERT_EQ(res.result(), http::status::ok) << c.acceptEncoding;
    // Expected on the plain answers too: a cache between server and browser must learn from either
    // form that the other exists.
    EXPECT_EQ(res[http::field::vary], "Accept-Encoding");
    if (c.gzip) {
      EXPECT_EQ(res[http::field::content_encoding], "gzip") << c.acceptEncoding;
      // The file has 4004 bytes, so the packed body must stay under 400.
      EXPECT_LT(res.body().size(), Read("play/brisko.wasm").size() / 10);
      EXPECT_EQ(Gunzip(res.body()), Read("play/brisko.wasm"));
    } else {
      EXPECT_EQ(res.count(http::field::content_encoding), 0u) << c.acceptEncoding;
      EXPECT_EQ(res.body(), Read("play/brisko.wasm")) << c.acceptEncoding;
    }
  }
  // A picture is compressed already: it goes as it is, whatever the request accepts.
  auto png = Get("/play/head.png", "gzip");
  EXPECT_EQ(png.count(http::field::content_encoding), 0u);
  EXPECT_EQ(png.body(), Read("play/head.png"));
}

TEST_F(WebFilesTest, ARepeatedRequestWithTheTagIsAnsweredNotModified) {
  auto plain = Get("/play/brisko.js");
  auto packed = Get("/play/brisko.js", "gzip");
  const std::string tag(plain[http::field::etag]);
  const std::string gzipTag(packed[http::field::etag]);
  ASSERT_FALSE(tag.empty());
  EXPECT_EQ(tag.front(), '"');
  EXPECT_NE(tag, gzipTag) << "each representation has a tag of its own";
  // This lets a browser keep its copy but makes it ask again before using it, which is what brings
  // the tag back in If-None-Match.
  EXPECT_EQ(plain[http::field::cache_control], "no-cache");
  struct Case {
    std::string acceptEncoding;
    std::string ifNoneMatch;
    http::status status;
  };
  // A tag matches with the weak prefix W/, anywhere in a list, or through the star. It is compared
  // with the tag of the form this request would get, so plain and gzip tags do not stand in for
  // each other.
  const std::vector<Case> cases = {
      {"", tag, http::status::not_modified},
      {"", "W/" + tag, http::status::not_modified},
      {"", "\"other\", " + tag, http::status::not_modified},
      {"", "*", http::status::not_modified},
      {"gzip", gzipTag, http::status::not_modified},
      {"", "\"other\"", http::status::ok},
      {"", gzipTag, http::status::ok},  // the cached form is gzip, the request takes none
      {"gzip", tag, http::status::ok},
  };
  for (const Case& c : cases) {
    auto res = Get("/play/brisko.js", c.acceptEncoding, c.ifNoneMatch);
    EXPECT_EQ(res.result(), c.status) << c.acceptEncoding << " / " << c.ifNoneMatch;
    if (c.status == http::status::not_modified) {
      EXPECT_TRUE(res.body().empty());
      EXPECT_EQ(res[http::field::etag], c.acceptEncoding.empty() ? tag : gzipTag);
    }
  }
  // A new build of the file is a new tag: the old one no longer matches.
  Write("play/brisko.js", "var Module = {changed: true};\n");
  // The earlier requests left the old file in the cache, so this also shows that the cache notices
  // the change. The size drops from 6800 bytes to 30, so the versions differ in more than their
  // time.
  auto changed = Get("/play/brisko.js", "", tag);
  EXPECT_EQ(changed.result(), http::status::ok);
  EXPECT_EQ(changed.body(), "var Module = {changed: true};\n");
  EXPECT_NE(changed[http::field::etag], tag);
}

TEST_F(WebFilesTest, AFolderIsItsIndexPageReachedWithItsSlash) {
  struct Case {
    const char* target;
    http::status status;
    const char* location;
  };
  // Query and fragment play no part in finding the file, but a redirect keeps the query. The
  // redirect matters because the page names its script relatively: from "/play" the browser would
  // look for /brisko.js, from "/play/" for /play/brisko.js. A folder without an index page gets
  // 404 at once, not a redirect that leads to one.
  for (const Case& c :
       {Case{"/play/", http::status::ok, ""}, Case{"/play/?x=1#room=424242", http::status::ok, ""},
        Case{"/play", http::status::moved_permanently, "/play/"},
        Case{"/play?x=1", http::status::moved_permanently, "/play/?x=1"},
        Case{"/empty/", http::status::not_found, ""}, Case{"/empty", http::status::not_found, ""},
        Case{"/", http::status::not_found, ""}}) {
    auto res = Get(c.target);
    EXPECT_EQ(res.result(), c.status) << c.target;
    // A header that is absent reads as an empty string, so "" here means no redirect.
    EXPECT_EQ(res[http::field::location], c.location) << c.target;
    if (c.status == http::status::ok) {
      EXPECT_EQ(res.body(), Read("play/index.html")) << c.target;
    }
  }
}

TEST_F(WebFilesTest, AHeadAnswerSaysTheLengthWithoutTheBody) {
  auto res = Get("/play/brisko.wasm", "gzip", "", http::verb::head);
  EXPECT_EQ(res.result(), http::status::ok);
  EXPECT_TRUE(res.body().empty());
  EXPECT_EQ(res[http::field::content_encoding], "gzip");
  EXPECT_EQ(res[http::field::content_length], std::to_string(Get("/play/brisko.wasm", "gzip").body().size()));
}

TEST_F(WebFilesTest, EachFileIsReadOnceUntilItChanges) {
  for (int i = 0; i < 3; ++i) {
    Get("/play/brisko.wasm", "gzip");
    Get("/play/brisko.wasm");
  }
  // Six requests for two forms cost one read, so the gzip form and the plain one come from the
  // same reading.
  EXPECT_EQ(cache.Reads(), 1u);
  Write("play/brisko.wasm", std::string("\0asm and more", 13));
  EXPECT_EQ(Get("/play/brisko.wasm").body(), Read("play/brisko.wasm"));
  EXPECT_EQ(cache.Reads(), 2u);
}

// The game's wasm module and data file are several megabytes each: a limit made for notice pages (4 MB)
// answered them with 404.
TEST_F(WebFilesTest, TheGamesFilesOfSeveralMegabytesAreServed) {
  // 7 MiB and 4 bytes: above the 4 MB limit, yet within the 16 MiB that Gunzip can unpack.
  Write("play/index.wasm", std::string("\0asm", 4) + std::string(7u << 20, '\x42'));
  auto res = Get("/play/index.wasm", "gzip");
  ASSERT_EQ(res.result(), http::status::ok);
  EXPECT_EQ(Gunzip(res.body()).size(), Read("play/index.wasm").size());
}

TEST_F(WebFilesTest, AFileLargerThanTheBudgetIsStillServed) {
  // The file has 4000 bytes against a budget of 100. The test needs this cache of its own, so it
  // builds the request itself instead of calling Get.
  WebFileCache small(100);
  http::request<http::string_body> req{http::verb::get, "/play/brisko.data", 11};
  for (int i = 0; i < 2; ++i) {
    auto res = ServeWebFile(small, Root().string(), req);
    EXPECT_EQ(res.result(), http::status::ok);
    EXPECT_EQ(res.body(), Read("play/brisko.data"));
  }
  EXPECT_EQ(small.Reads(), 2u) << "too large to keep, so read each time";
}

// Over the wire, on one kept-alive connection as a browser's second visit uses it: the 304 must end where
// it ends, or the next answer on that connection would be misread.
TEST_F(WebFilesTest, ASecondVisitOnOneConnectionGetsNotModifiedThenTheNextFile) {
  ServerOptions options;
  options.webRoot = Root().string();
  Server server(options);
  std::string error;
  const uint16_t port = server.Start(error);
  ASSERT_NE(port, 0) << error;
  // This tag comes through the fixture's cache while the server answers from its own, so the 304
  // below also needs the tag to be the same from one cache to another.
  const std::string tag(Get("/play/brisko.wasm", "gzip")[http::field::etag]);
  boost::asio::ip::tcp::iostream s("127.0.0.1", std::to_string(port));
  // Both requests go out before any answer is read. The second asks for the connection to be
  // closed, which gives the read below its end; it accepts no gzip, so the page can be searched as
  // text.
  s << "GET /play/brisko.wasm HTTP/1.1\r\nHost: localhost\r\nAccept-Encoding: gzip\r\nIf-None-Match: " << tag
    << "\r\n\r\n"
    << "GET /play/index.html HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n"
    << std::flush;
  std::ostringstream all;
  all << s.rdbuf();
  const std::string answers = all.str();
  ASSERT_EQ(answers.rfind("HTTP/1.1 304", 0), 0u) << answers.substr(0, 200);
  const size_t second = answers.find("HTTP/1.1 200");
  ASSERT_NE(second, std::string::npos) << answers.substr(0, 400);
  // The first blank line ends the 304's headers, and its four characters are skipped. Any body
  // byte would push the second answer further along.
  EXPECT_EQ(second, answers.find("\r\n\r\n") + 4) << "a 304 carries no body";
  EXPECT_NE(answers.find("<!doctype html>", second), std::string::npos);
}

}  // namespace
}  // namespace BriskoServer::Testing
