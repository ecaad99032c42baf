// The server the client starts in-process listens on loopback, where any page the player opens in a
// browser could reach it: it lets in the client itself (no Origin header) and the pages it is told of,
// and no other page.

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <sstream>

#include "client/net/EmbeddedServer.h"
#include "engine/platform/Paths.h"
#include "support/TempDir.h"

namespace {

// The status line the server answers an upgrade request with.
std::string StatusOfUpgrade(uint16_t port, const std::string& extraFields) {
  boost::asio::ip::tcp::iostream s("127.0.0.1", std::to_string(port));
  s << "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
       "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
    << extraFields << "\r\n"
    << std::flush;
  std::string line;
  std::getline(s, line);
  return line;
}

class EmbeddedServerOriginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _saved = Engine::Paths::PersistentDataPath();
    Engine::Paths::SetPersistentDataPath(_dir.Path());
  }
  void TearDown() override { Engine::Paths::SetPersistentDataPath(_saved); }

 private:
  BriskoTestSupport::TempDir _dir;
  std::filesystem::path _saved;
};

TEST_F(EmbeddedServerOriginTest, OnlyTheClientAndTheListedPagesGetIn) {
  struct Case {
    std::vector<std::string> allowed;
    std::string fields;
    const char* status;
  };
  const std::vector<Case> cases = {
      {{}, "", "HTTP/1.1 101"},
      {{}, "Origin: https://any.example\r\n", "HTTP/1.1 403"},
      {{}, "Origin: http://127.0.0.1\r\n", "HTTP/1.1 403"},
      {{"http://127.0.0.1:8000"}, "Origin: http://127.0.0.1:8000\r\n", "HTTP/1.1 101"},
      {{"http://127.0.0.1:8000"}, "Origin: https://any.example\r\n", "HTTP/1.1 403"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    Brisko::EmbeddedServer embedded;
    embedded.SetAllowedOrigins(c.allowed);
    std::string error;
    ASSERT_FALSE(embedded.Start(&error).empty()) << error;
    EXPECT_EQ(StatusOfUpgrade(embedded.Port(), c.fields).rfind(c.status, 0), 0u);
  }
}

}  // namespace
