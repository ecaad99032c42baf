/*
 * Keeps running score totals per province. Set takes an account's previous share out of its old
 * province before adding the new one; Ranking filters, sorts and cuts the totals.
 */
#include "core/ProvinceTotals.h"

#include <algorithm>

namespace BriskoServer {

void ProvinceTotals::Set(uint32_t uid, const std::string& province, int64_t allScore, int64_t allHellScore) {
  Share& account = _accounts[uid];
  // A stored province is never empty once set below, so empty means the account is new here and
  // has nothing to take back.
  if (!account.province.empty()) {
    Share& before = _provinces[account.province];
    before.score -= account.score;
    before.hellScore -= account.hellScore;
  }
  account.province = province.empty() ? "其他" : province;
  account.score = allScore;
  account.hellScore = allHellScore;
  Share& now = _provinces[account.province];
  now.score += allScore;
  now.hellScore += allHellScore;
}

std::vector<ProvinceScore> ProvinceTotals::Ranking(bool hell, int32_t limit) const {
  std::vector<ProvinceScore> rows;
  for (const auto& [name, total] : _provinces) {
    int64_t score = hell ? total.hellScore : total.score;
    if (score > 0) rows.push_back({name, score});
  }
  // Stable: equal totals keep the name order of the map.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const ProvinceScore& a, const ProvinceScore& b) { return a.score > b.score; });
  // A negative limit counts as 0 and gives an empty list.
  rows.resize(std::min(rows.size(), static_cast<size_t>(std::max(0, limit))));
  return rows;
}

}  // namespace BriskoServer
