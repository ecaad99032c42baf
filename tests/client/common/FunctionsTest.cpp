/*
 * Tests the helper functions for hashing, decryption, share texts and reverse geocoding. The
 * geocoding tests put a ProductSetting with a local address and a known key into the GameContext,
 * then call Functions::GetAddress and look at three things: the text it returns, the request the
 * server received and the lines that were logged. The error texts share one prefix followed by a
 * code or a reason, and the service key must appear neither in the logs nor in the answer to a
 * refused connection.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>

#include "client/common/Constant.h"
#include "client/common/Functions.h"
#include "client/common/ProductSetting.h"
#include "client/framework/GameContext.h"
#include "engine/net/TinyHttpServer.h"
#include "engine/platform/Base64.h"
#include "engine/platform/Cipher.h"
#include "support/ui/LogLines.h"
#include "support/ui/UiTestWorld.h"

namespace {

using Brisko::Functions;

TEST(FunctionsTest, Sha1AndAesOverBase64) {
  EXPECT_EQ(Functions::SHA1_Encrypt("brisko"), "ed6b5f703350b9a9c06c680693d7ff77ac900dd4");
  // A 32-byte key selects AES-256, and the initialisation vector is one 16-byte block.
  const Engine::Cipher::Bytes key(32, 9), iv(16, 4);
  const std::string plain = "隐私政策 v1.1.0";
  auto sealed = Engine::Cipher::AesCbcEncrypt({plain.begin(), plain.end()}, key, iv);
  ASSERT_TRUE(sealed);
  const std::string k = Engine::Base64::Encode(key), v = Engine::Base64::Encode(iv);
  EXPECT_EQ(Functions::AesDecrypt(Engine::Base64::Encode(*sealed), k, v), plain);
  // Failures reach the caller.
  EXPECT_THROW(Functions::AesDecrypt("not base64!", k, v), std::invalid_argument);
  // "short" is valid once encoded, so decoding succeeds and the failure is due to the five-byte
  // key, hence the different exception type.
  EXPECT_THROW(Functions::AesDecrypt(Engine::Base64::Encode(*sealed), Engine::Base64::Encode("short"), v),
               std::runtime_error);
  // Sixteen bytes are one whole AES block, so the input passes decoding and any length check, and
  // the error comes from the decryption itself.
  EXPECT_THROW(Functions::AesDecrypt(Engine::Base64::Encode(std::string(16, 'x')), k, v), std::runtime_error);
}

TEST(FunctionsTest, ShareMessagesComeOnlyFromTheShareTexts) {
  // The set keeps one copy of each text, so its size at the end tells how many different ones were
  // drawn. More than one proves that the choice varies.
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) seen.insert(Functions::GetShareMessage());
  for (const std::string& text : seen)
    EXPECT_NE(std::find(Brisko::Constant::ShareTalk.begin(), Brisko::Constant::ShareTalk.end(), text),
              Brisko::Constant::ShareTalk.end());
  EXPECT_GT(seen.size(), 1u);
}

// Reverse geocoding against a local map service that answers each kind of reply.
class GetAddressTest : public ::testing::Test {
 public:
  // Public because a test outside this fixture searches for the same key.
  static constexpr const char* kKey = "Qm7Xk2RtW9pLs4Hv8NcZ3bYd";

 protected:
  // The server is a member and therefore already built when this runs, so its port is known before
  // the setting is stored.
  void SetUp() override {
    auto product = std::make_shared<Brisko::ProductSetting>();
    product->MapServiceHost = "http://127.0.0.1:" + std::to_string(Port());
    product->MapServiceKey = kKey;
    Velmora::Core::GameContext::Instance()->AddSetting(product);
  }
  uint16_t Port() const {
    const std::string url = server.Url("");
    return static_cast<uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));
  }
  // Sets the reply before the request goes out. The first argument is the longitude, with an
  // ampersand and an equals sign added to test the encoding.
  std::string Answer(const std::string& body) {
    reply = body;
    return Functions::GetAddress("116.40&x=1", "39.90");
  }

  BriskoTestSupport::UiTestWorld world;
  // Guards the strings below, which the handler touches while serving a request.
  std::mutex mutex;
  std::string reply, lastMethod, lastPath;
  // Declared last so that it is destroyed first, while the mutex and strings its handler uses
  // through this still exist.
  TinyHttpServer server{[this](const std::string& method, const std::string& path, const std::string&) {
    std::lock_guard lock(mutex);
    lastMethod = method;
    lastPath = path;
    return TinyHttpServer::Response{200, reply, ""};
  }};
};

TEST_F(GetAddressTest, EachKindOfAnswerGivesItsText) {
  BriskoTestSupport::LogLines log;
  const std::string ok =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><GeocoderSearchResponse><status>0</status><result>"
      "<location><lat>39.9</lat></location><formatted_address>北京市东城区正义路2号</formatted_address>"
      "</result></GeocoderSearchResponse>";
  struct Case {
    std::string body, answer;
  };
  // A nonzero status is passed on as the code. Status 0 without an address becomes code 3, and an
  // answer with no status puts a sentence where the number would be.
  const Case cases[] = {
      {ok, "北京市东城区正义路2号"},
      {"<GeocoderSearchResponse><status>1</status></GeocoderSearchResponse>", "未获取到位置信息,错误码1"},
      {"<GeocoderSearchResponse><status>0</status><result/></GeocoderSearchResponse>",
       "未获取到位置信息,错误码3"},
      {"<GeocoderSearchResponse><result/></GeocoderSearchResponse>",
       "未获取到位置信息,错误码the answer has no status element"},
  };
  for (const Case& c : cases) EXPECT_EQ(Answer(c.body), c.answer) << c.body;
  // Not XML: the parser's own words follow the code.
  const std::string bad = Answer("renderReverse&&renderReverse({\"status\":0})");
  // The parser's wording is not fixed here, so the test asks for the prefix and for something
  // after it.
  EXPECT_EQ(bad.rfind("未获取到位置信息,错误码", 0), 0u) << bad;
  EXPECT_GT(bad.size(), std::string("未获取到位置信息,错误码").size());
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(lastMethod, "POST");
    // Latitude first, each coordinate percent-encoded so it cannot add query fields.
    EXPECT_EQ(lastPath, std::string("/geocoder/v2/?ak=") + kKey +
                            "&callback=renderReverse&location=39.90,116.40%26x%3D1&output=xml&pois=1");
  }
  for (const std::string& line : log.All()) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
}

// No service at the address: the transfer's own reason follows the code, and the key shows nowhere.
TEST(GetAddressRefusedTest, AFailedRequestSaysWhyWithoutTheKey) {
  BriskoTestSupport::UiTestWorld world;
  auto product = std::make_shared<Brisko::ProductSetting>();
  // Port 1 normally has no listener, so the connection is refused at once and the test does not
  // wait for a timeout.
  product->MapServiceHost = "http://127.0.0.1:1";
  product->MapServiceKey = GetAddressTest::kKey;
  Velmora::Core::GameContext::Instance()->AddSetting(product);
  BriskoTestSupport::LogLines log;
  const std::string answer = Functions::GetAddress("116.4", "39.9");
  EXPECT_EQ(answer.rfind("未获取到位置信息,错误码", 0), 0u) << answer;
  // Leaves out the first letter so that both "Connect" and "connect" match.
  EXPECT_NE(answer.find("onnect"), std::string::npos) << answer;
  EXPECT_EQ(answer.find(GetAddressTest::kKey), std::string::npos) << answer;
  for (const std::string& line : log.All())
    EXPECT_EQ(line.find(GetAddressTest::kKey), std::string::npos) << line;
}

}  // namespace
