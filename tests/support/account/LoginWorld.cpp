#include "support/account/LoginWorld.h"

#include "client/ui/screens/login/UILoginModel.h"

namespace BriskoTestSupport {

namespace {

ClientWorld::Options FromEntry(const LoginWorld::Options& login) {
  ClientWorld::Options options;
  options.boot = ClientWorld::Boot::Entry;
  options.platformAccount = login.platformAccount;
  options.privacyAgreed = login.privacyAgreed;
  options.server = login.server;
  return options;
}

}  // namespace

LoginWorld::LoginWorld(Options options) : ClientWorld(FromEntry(options)) {}

bool LoginWorld::LoginScreenReady() {
  auto* login = ui ? ui->GetTop<Brisko::UILoginModel>() : nullptr;
  if (!login || !Pump([&] { return login->GetIsLoadSuccess() && login->AnnouncementChecked(); }))
    return false;
  // The privacy dialog or the update notice may lie on top; the player closes it first.
  for (const char* close : {"CommonLayer/Announcement/BtnClose", "CommonLayer/PrivacyPolicy/BtnAgree"})
    if (Engine::Widget* w = Find(close); w && w->ActiveInHierarchy()) Tap(close);
  return Pump([&] { return ui->Models().size() == 2; });
}

quarn::PBLoginREQ LoginWorld::PressLogin() {
  const size_t before = CountSent("PBLoginREQ");
  if (!Tap("BaseLayer/Login/LoginButton")) return {};
  auto sent = WaitForSent("PBLoginREQ", before + 1);
  return sent.size() > before ? sent.back().As<quarn::PBLoginREQ>() : quarn::PBLoginREQ();
}

quarn::PBLoginACK LoginWorld::Accepted(uint32_t uid, const std::string& name) {
  quarn::PBLoginACK ack;
  quarn::PBUserInfo* info = ack.mutable_info();
  info->set_uid(uid);
  info->set_name(name);
  info->set_now_vigor(4);
  info->set_max_vigor(5);
  info->set_wx_province("广东省");
  info->set_finish_guide(1);
  auto* row = info->add_province_score();
  row->set_province("广东省");
  row->set_score(30);
  return ack;
}

}  // namespace BriskoTestSupport
