#pragma once

#include <string>

#include "client/account/AccountSystem.h"
#include "client/framework/SystemType.h"

namespace BriskoTestSupport {

// The account of a player whose login the server has just accepted, so the boot goes on to the
// systems after it without a login screen or a server.
class LoggedInAccount final : public Brisko::AccountSystem {
 public:
  LoggedInAccount(uint32_t uid, std::string name) : _uid(uid), _name(std::move(name)) {}
  void InitAsync(Velmora::Core::BootContextPtr ctx, Velmora::Core::InitCallback callback) override;

  // The boot list entry that puts this account where the real one would be.
  static Velmora::Core::SystemType Type(uint32_t uid, const std::string& name);

 private:
  uint32_t _uid;
  std::string _name;
};

}  // namespace BriskoTestSupport
