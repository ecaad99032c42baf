// Logins that bring the platform account's secret: the first binds it, later ones need it, and a
// refused takeover leaves the rightful player's match alone. Accounts that never had one log in by name.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "server/ResultCode.h"
#include "support/server/ServerHarness.h"

namespace BriskoServer::Testing {
namespace {

using namespace std::chrono_literals;

const std::string kSecret(64, 'a');
const std::string kOtherSecret = std::string(63, 'a') + "b";

// The answer to one login on a fresh connection (the connection stays open for the caller).
quarn::PBLoginACK LoginOnce(ServerHarness& harness, ProtocolClient& client, const std::string& name,
                            const std::string& secret) {
  std::string error;
  EXPECT_TRUE(client.Connect("127.0.0.1", harness.Port(), error)) << error;
  quarn::PBLoginREQ login;
  login.set_user_name(name);
  login.set_sdk_user_name("");
  if (!secret.empty()) login.set_js_code(secret);
  client.Send(login, 1);
  auto ack = client.Wait<quarn::PBLoginACK>();
  EXPECT_TRUE(ack);
  return ack.value_or(quarn::PBLoginACK());
}

std::string BoundElsewhereTextZh() {
  std::ifstream in(std::string(BRISKO_SOURCE_DIR) + "/data/ErrorMsg.json");
  for (const auto& row : nlohmann::json::parse(in))
    if (row.value("ID", 0) == ToWire(ResultCode::kAccountBoundElsewhere)) return row.value("TextZh", "");
  return "";
}

TEST(AccountSecretLogin, TheRefusalTextIsTheErrorTableRow) {
  EXPECT_EQ(BoundElsewhereTextZh(), kAccountBoundElsewhereText);
}

TEST(AccountSecretLogin, ATakeoverWithoutTheSecretIsRefusedAndTheVictimsMatchGoesOn) {
  ServerHarness harness;
  TestPlayer victim(harness, "victim", kSecret), rival(harness, "rival");
  ASSERT_NE(victim.Uid(), 0u);
  victim.Send(quarn::PBCreateRoomREQ());
  auto created = victim.Client().Wait<quarn::PBCreateRoomACK>();
  ASSERT_TRUE(created);
  quarn::PBJoinRoomREQ join;
  join.set_room_id(created->room_id());
  rival.Send(join);
  ASSERT_EQ(rival.Client().Wait<quarn::PBJoinRoomACK>()->ret(), 0);
  for (TestPlayer* p : {&victim, &rival}) {
    p->SetRoomId(created->room_id());
    quarn::PBPlayerStateREQ ready;
    ready.set_room_id(created->room_id());
    ready.set_state(2);
    p->Send(ready);
    ASSERT_EQ(p->Client().Wait<quarn::PBPlayerStateACK>()->ret(), 0);
  }
  ASSERT_TRUE(victim.Client().WaitFor("PBRoomStartNotify", 3000ms));
  victim.Client().Clear();

  const struct {
    const char* what;
    std::string secret;
  } attempts[] = {
      {"no secret", ""}, {"another secret", kOtherSecret}, {"a secret in capitals", std::string(64, 'A')}};
  for (const auto& attempt : attempts) {
    ProtocolClient attacker(harness.Loop());
    quarn::PBLoginACK ack = LoginOnce(harness, attacker, "victim", attempt.secret);
    EXPECT_FALSE(ack.has_info()) << attempt.what;
    EXPECT_FALSE(ack.error_msg().empty()) << attempt.what;
  }
  // The two well-formed but wrong attempts carry the text of their error row.
  ProtocolClient attacker(harness.Loop());
  EXPECT_EQ(LoginOnce(harness, attacker, "victim", kOtherSecret).error_msg(), kAccountBoundElsewhereText);

  // Nobody left the room, and the match plays to its end with the victim in it.
  EXPECT_TRUE(victim.Client().Connected());
  EXPECT_FALSE(rival.Client().WaitFor("PBLeaveRoomNotify", 0ms));
  ASSERT_TRUE(PlayToEnd(harness, {&victim, &rival}));
  ASSERT_EQ(victim.EndNotice().info_size(), 2);
  EXPECT_TRUE(victim.Client().Connected());
}

TEST(AccountSecretLogin, TheFirstLoginWithASecretBindsIt) {
  ServerHarness harness;
  TestPlayer first(harness, "newcomer", kSecret);
  ASSERT_NE(first.Uid(), 0u);
  {
    ProtocolClient without(harness.Loop());
    quarn::PBLoginACK ack = LoginOnce(harness, without, "newcomer", "");
    EXPECT_EQ(ack.error_msg(), kAccountBoundElsewhereText);
  }
  EXPECT_TRUE(first.Client().Connected());
  // The owner, on a new connection, takes the account over as before.
  TestPlayer again(harness, "newcomer", kSecret);
  EXPECT_EQ(again.Uid(), first.Uid());
  EXPECT_TRUE(first.Client().WaitClosed(3000ms));
}

TEST(AccountSecretLogin, AnAccountWithoutASecretLogsInByNameUntilALoginBringsOne) {
  ServerHarness harness;
  TestPlayer old(harness, "oldtimer");
  TestPlayer sameName(harness, "oldtimer");
  ASSERT_NE(old.Uid(), 0u);
  EXPECT_EQ(sameName.Uid(), old.Uid());
  EXPECT_TRUE(old.Client().WaitClosed(3000ms));
  // Its first login with a secret binds that secret; the name alone no longer opens it.
  TestPlayer owner(harness, "oldtimer", kSecret);
  EXPECT_EQ(owner.Uid(), old.Uid());
  ProtocolClient byName(harness.Loop());
  EXPECT_EQ(LoginOnce(harness, byName, "oldtimer", "").error_msg(), kAccountBoundElsewhereText);
  EXPECT_TRUE(owner.Client().Connected());
}

// The same connection logging in again (the client starting over) needs the same secret too.
TEST(AccountSecretLogin, ARepeatedLoginOnTheConnectionIsCheckedLikeAnyOther) {
  ServerHarness harness;
  TestPlayer p(harness, "repeater", kSecret);
  ASSERT_NE(p.Uid(), 0u);
  for (const std::string& secret : {std::string(), kOtherSecret, kSecret}) {
    quarn::PBLoginREQ login;
    login.set_user_name("repeater");
    login.set_sdk_user_name("");
    if (!secret.empty()) login.set_js_code(secret);
    p.Client().Send(login, 1);
    auto ack = p.Client().Wait<quarn::PBLoginACK>();
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->has_info(), secret == kSecret) << secret;
  }
}

}  // namespace
}  // namespace BriskoServer::Testing
