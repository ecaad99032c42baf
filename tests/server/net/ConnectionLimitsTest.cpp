#include <gtest/gtest.h>

#include <vector>

#include "server/net/ConnectionLimits.h"

namespace BriskoServer {
namespace {

boost::asio::ip::address At(const char* text) {
  return boost::asio::ip::make_address(text);
}

// One IPv6 host picks its addresses from a whole /64 network (privacy addresses change by the hour), so
// the per-address cap counts that network as one address; an IPv4 peer counts alike however it reached
// the listener.
TEST(ConnectionLimits, ThePerAddressCapCountsAnIpv6NetworkAsOneAddress) {
  auto limits = std::make_shared<ConnectionLimits>(100, 2);
  std::vector<ConnectionLimits::Slot> held;
  for (const char* a : {"2001:db8:1:2::1", "2001:db8:1:2:9a3c:71ff:fe00:5"})
    held.push_back(*limits->TryAdmit(At(a), 0));
  EXPECT_FALSE(limits->TryAdmit(At("2001:db8:1:2:ffff:ffff:ffff:ffff"), 0));
  EXPECT_TRUE(limits->TryAdmit(At("2001:db8:1:3::1"), 0));  // the next network is another address

  held.push_back(*limits->TryAdmit(At("10.0.0.1"), 0));
  held.push_back(*limits->TryAdmit(At("::ffff:10.0.0.1"), 0));
  EXPECT_FALSE(limits->TryAdmit(At("10.0.0.1"), 0));
  EXPECT_TRUE(limits->TryAdmit(At("10.0.0.2"), 0));  // IPv4 addresses count one by one
  EXPECT_EQ(limits->Stats().refusedOverAddressCap, 2u);

  held.erase(held.begin());  // a place given back is a place for the same network
  EXPECT_TRUE(limits->TryAdmit(At("2001:db8:1:2::77"), 0));
}

}  // namespace
}  // namespace BriskoServer
