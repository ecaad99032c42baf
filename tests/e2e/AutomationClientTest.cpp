// The scenarios read the whole widget tree of a full board, an answer of several hundred kilobytes
// that reaches the reader in pieces.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/ui/AutomationClient.h"

namespace {

TEST(AutomationClientTest, AnAnswerThatArrivesInPiecesIsReadWhole) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  const std::string text(300'000, 'x');
  std::thread peer([&] {
    const int fd = accept(listener, nullptr, nullptr);
    char request[256];
    (void)recv(fd, request, sizeof request, 0);
    const std::string answer = "{\"ok\":true,\"text\":\"" + text + "\"}\n";
    // Half now and half a moment later, as a busy sender's writes arrive.
    (void)send(fd, answer.data(), answer.size() / 2, MSG_NOSIGNAL);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    (void)send(fd, answer.data() + answer.size() / 2, answer.size() - answer.size() / 2, MSG_NOSIGNAL);
    close(fd);
  });
  BriskoTestSupport::AutomationClient client(ntohs(addr.sin_port));
  ASSERT_TRUE(client.Connected());
  const nlohmann::json answer = client.RequestBlocking({{"op", "tree"}}, 20000);
  peer.join();
  close(listener);
  ASSERT_TRUE(answer.is_object());
  EXPECT_EQ(answer.value("text", "").size(), text.size());
}

}  // namespace
