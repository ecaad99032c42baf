/*
 * Exercises HttpClient over real sockets against a loopback TinyHttpServer, and over file
 * addresses for local files. An asynchronous request is started on the client, then Finish runs
 * application frames until it reports done; the blocking calls are used without frames. The server
 * chooses its answer by path, so the path in a test decides whether it meets an image, an echo, an
 * oversized body, a redirect or a 404. Failures share one parameterized test that looks for the
 * reason in the error text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/assets/AssetTestFiles.h"
#include "engine/net/HttpClient.h"
#include "engine/net/TinyHttpServer.h"
#include "support/TempDir.h"

namespace {

using namespace Engine;

// The two pixels differ in every channel, so a decoded byte shows which pixel and channel it came
// from.
std::string Bmp2x1() {
  const auto bytes = AssetTestFiles::Bmp(2, 1, [](int x, int) {
    return x == 0 ? AssetTestFiles::Rgb{10, 20, 30} : AssetTestFiles::Rgb{40, 50, 60};
  });
  return std::string(bytes.begin(), bytes.end());
}

class HttpClientTest : public ::testing::Test {
 protected:
  // Runs frames (with a short real pause, the transfer runs on sockets) until the request is done.
  bool Finish(const HttpRequest& request) {
    return app.RunUntil(
        [&] {
          // The pause is skipped once the request is done, so a finished one costs no extra wait.
          if (!request.IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
          return request.IsDone();
        },
        2500);
  }

  Application app{std::make_shared<ManualClock>()};
  HttpClient client;
  // The handler runs on the server's thread, so it captures nothing and shares no fixture state
  // with the test.
  TinyHttpServer server{[](const std::string& method, const std::string& path, const std::string& body) {
    if (path == "/avatar.bmp") return TinyHttpServer::Response{200, Bmp2x1(), ""};
    if (path == "/echo") return TinyHttpServer::Response{200, method + ":" + body, ""};
    if (path == "/big") return TinyHttpServer::Response{200, std::string(5000, 'x'), ""};
    if (path == "/to-file") return TinyHttpServer::Response{302, "", "Location: file:///etc/hostname\r\n"};
    if (path == "/to-avatar") return TinyHttpServer::Response{302, "", "Location: /avatar.bmp\r\n"};
    return TinyHttpServer::Response{404, "missing", ""};
  }};
};

TEST_F(HttpClientTest, PackagedFileArrivesInALaterFrame) {
  BriskoTestSupport::TempDir dir;
  // The length 9 is two control bytes plus the seven letters of "payload". The spaces in both
  // names check that the path is escaped on its way into an address.
  AssetTestFiles::Write(dir.Path() / "with space" / "Sheet Data.bin", std::string("\x01\x02payload", 9));
  auto request = client.GetFile(dir.Path() / "with space" / "Sheet Data.bin");
  EXPECT_FALSE(request->IsDone());
  app.RunFrame();
  ASSERT_TRUE(Finish(*request));
  ASSERT_TRUE(request->Succeeded()) << request->Error();
  EXPECT_EQ(request->Text(), std::string("\x01\x02payload", 9));
  EXPECT_EQ(request->ResponseCode(), 0) << "file:// has no status";
}

TEST_F(HttpClientTest, MissingFileFailsWithTheAddress) {
  auto request = client.GetFile("/nonexistent/SheetData.bin");
  ASSERT_TRUE(Finish(*request));
  EXPECT_FALSE(request->Succeeded());
  EXPECT_EQ(request->TransferResult(), 37);
  EXPECT_NE(request->Error().find("SheetData.bin"), std::string::npos) << request->Error();
}

TEST_F(HttpClientTest, ImageIsDownloadedAndDecoded) {
  auto request = client.GetImage(server.Url("/avatar.bmp"));
  ASSERT_TRUE(Finish(*request));
  ASSERT_TRUE(request->Succeeded()) << request->Error();
  EXPECT_EQ(request->ResponseCode(), 200);
  ASSERT_NE(request->Picture(), nullptr);
  EXPECT_EQ(request->Picture()->Width, 2);
  // With four bytes per pixel, index 4 starts the second pixel. Its first channel is 40; a swapped
  // channel order would give 60 here.
  EXPECT_EQ(request->Picture()->Pixels[4], 40);
}

struct FailureCase {
  // Becomes the suffix of the test's name, so it must be unique and use just letters and digits.
  const char* name;
  const char* path;  // on the test server, or a full address when it has a scheme
  bool image;
  const char* reason;
};

class HttpFailureTest : public HttpClientTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HttpFailureTest, FailsWithAReason) {
  const FailureCase& c = GetParam();
  const std::string url = std::string(c.path).find("://") != std::string::npos ? c.path : server.Url(c.path);
  HttpOptions options;
  options.DecodeImage = c.image;
  options.MaxBodyBytes = 1000;
  auto request = client.Send(url, options);
  ASSERT_TRUE(Finish(*request));
  EXPECT_FALSE(request->Succeeded());
  EXPECT_NE(request->Error().find(c.reason), std::string::npos) << request->Error();
  EXPECT_EQ(request->Picture(), nullptr);
}

// The cases fail at different points: /nothing by its status, /echo because its 200 answer "GET:"
// does not decode as an image, /big because 5000 bytes exceed the limit of 1000, and the last two
// by their scheme, given directly or reached through a redirect.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpFailureTest,
    ::testing::Values(FailureCase{"NotFound", "/nothing", false, "HTTP 404"},
                      FailureCase{"NotAPicture", "/echo", true, "not a picture"},
                      FailureCase{"TooLarge", "/big", false, "larger than 1000 bytes"},
                      // Addresses from other players must not read local files, directly or by redirect.
                      FailureCase{"FileSchemeRefused", "file:///etc/hostname", false, "not supported"},
                      FailureCase{"RedirectToFileRefused", "/to-file", false, "not supported"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart to the refused redirect: here Location is a bare path, which has to be resolved
// against the server's address and fetched over a second connection.
TEST_F(HttpClientTest, RedirectWithinHttpIsFollowed) {
  auto request = client.GetImage(server.Url("/to-avatar"));
  ASSERT_TRUE(Finish(*request));
  EXPECT_TRUE(request->Succeeded()) << request->Error();
}

TEST_F(HttpClientTest, BlockingGetAndPost) {
  const HttpResult get = HttpClient::GetBlocking(server.Url("/echo"));
  EXPECT_TRUE(get.Ok) << get.Error;
  EXPECT_EQ(get.Body, "GET:");
  const HttpResult post =
      HttpClient::PostBlocking(server.Url("/echo"), "a=1", "application/x-www-form-urlencoded");
  EXPECT_TRUE(post.Ok) << post.Error;
  EXPECT_EQ(post.Body, "POST:a=1");
  // The status is still reported when the call fails, so callers can tell a 404 from a failed
  // transfer.
  const HttpResult missing = HttpClient::GetBlocking(server.Url("/nothing"));
  EXPECT_FALSE(missing.Ok);
  EXPECT_EQ(missing.ResponseCode, 404);
}

TEST(HttpFileUrlTest, PercentEncodesThePath) {
  // The space becomes %20 and the Chinese character its three UTF-8 bytes E8 A1 A8, while the
  // slashes stay as separators.
  EXPECT_EQ(HttpClient::FileUrl("/a b/表.bin"), "file:///a%20b/%E8%A1%A8.bin");
}

}  // namespace
