#pragma once

// The province rankings, kept up to date as accounts are saved: a ranking is read at every profile sync
// and after every match, and summing the whole accounts table each time held the game up.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/core/Store.h"

namespace BriskoServer {

class ProvinceTotals {
 public:
  // Records what an account now adds to its province (replacing what it added before).
  void Set(uint32_t uid, const std::string& province, int64_t allScore, int64_t allHellScore);
  // Province totals, best first (ties by name); accounts without a province count under "其他";
  // provinces without points are left out.
  std::vector<ProvinceScore> Ranking(bool hell, int32_t limit) const;

 private:
  struct Share {
    std::string province;  // as shown: "其他" for none
    int64_t score = 0;
    int64_t hellScore = 0;
  };
  std::unordered_map<uint32_t, Share> _accounts;
  std::map<std::string, Share> _provinces;  // by name, in byte order
};

}  // namespace BriskoServer
