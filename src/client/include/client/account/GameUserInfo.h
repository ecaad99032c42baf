#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/account/ItemInfo.h"
#include "client/account/ProvinceRankInfo.h"

namespace Brisko {

// The profile of the logged-in player: AccountSystem::User, one object for the whole run, updated
// in place by the login answer and by PBSyncUserInfoNotify.
class GameUserInfo {
 public:
  using RankList = std::shared_ptr<const std::vector<ProvinceRankInfo>>;

  uint32_t Uid = 0;        // the server's user id; 0 until the first accepted login
  std::string PlatFormId;  // the TapTap user id; kept here, never sent
  std::string WXSessionKey;
  std::string WXLoginCode;
  std::string Name;     // the TapTap nickname, then the server's name from the login answer
  uint32_t RoomId = 1;  // the room the player is in; 1 is no room
  uint64_t Coin = 0;
  int32_t Score = 0;
  std::string HeadUrl;  // the avatar address from the platform login
  int32_t Gender = -1;
  std::string Province;
  std::string City;
  std::string Country;
  int32_t AllScore = 0;
  int32_t HellModeScore = 0;
  int32_t AllHellModeScore = 0;
  int32_t WinScore = 0;  // sets the medal (50 bronze, 80 silver, 100 gold); 100 opens hell mode
  int32_t AllWinScore = 0;
  int32_t WinTimes = 0;
  int32_t AllWinTimes = 0;
  int32_t ClearTimes = 0;
  int32_t AllClearTimes = 0;
  int32_t CreateTime = 0;  // Unix seconds of the account's creation; written only while 0
  std::shared_ptr<std::vector<ItemInfo>> Items;  // never filled
  // The province ranking, highest score first; null until the first login. Each load makes a new
  // list, so a screen holding the old one sees it unchanged.
  RankList PRankInfos;
  RankList PHellModeRankInfos;  // the hell-mode ranking, in message order
  int32_t NowPower = 0;         // vigor left today
  int32_t MaxPower = 0;         // the daily vigor allowance
  bool FinishGuide = true;      // the tutorial is finished (or skipped)
};

}  // namespace Brisko
