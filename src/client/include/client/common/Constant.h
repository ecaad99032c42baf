#pragma once

// The client's fixed vocabulary: numbers, player-facing texts, the province tables, the share and
// tutorial texts, and the enumerations the server and the battle code compare raw integers with.
//
// Product identifiers (the WeChat application id and secret) and the web host of the notice pages
// are deployment values: they come from the ProductSetting asset, not from this file.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Brisko {

class Constant {
 public:
  Constant() = delete;

  // --- deployment values (ProductSetting) ---
  // The WeChat application id ("wx" + 16 hex digits); read by nothing in the client.
  static std::string APPID();
  // The WeChat application secret (32 hex digits); read by nothing in the client.
  static std::string APP_Secret();
  // "<web host>/brisko/UpdateLog.html" and "<web host>/brisko/privacy.html".
  static std::string UPDATE_LOG_URL();
  static std::string PRIVACY_URL();
  // The web host of the notice pages: the one set by SetWebHost, else ProductSetting.WebHost.
  static std::string WebHost();
  // Replaces the web host for the rest of the run (the embedded server serves the pages itself);
  // "" goes back to the setting.
  static void SetWebHost(std::string host);

  // --- numbers ---
  static constexpr int32_t MyCardInitCount = 7;   // the hand limit a match starts with
  static constexpr int32_t DefaultIconId = 1001;  // card picture for a head or province without its own
  static constexpr int32_t AD_TRY_CD = 10;        // seconds between retries of a failed rewarded-ad load

  // --- player-facing texts ---
  static inline const std::string ConnectFailMessage = "与服务器连接断开！\n点击“确认”, 重新连接。";
  static inline const std::string ServerStopMessage = "服务器维护中，稍后重试。";
  static inline const std::string TapTapLoginFailMessage = "登录TapTap平台失败，稍后重试。";

  // --- tables ---
  // Chinese province name -> pinyin key, in this order (the last row runs the other way).
  static const std::vector<std::pair<std::string, std::string>> ProvinceZhNameDic;
  // Province name -> the card picture drawn for it; other provinces use DefaultIconId.
  static const std::map<std::string, int32_t> RankImageath;
  static const std::vector<std::string> ShareTalk;
  // The tutorial's prompts, picked by index. The hints of items that come in sizes hold the
  // placeholder kAmount where the item's number of cards or cows goes: see GuideText.
  static const std::vector<std::string> GuideMessage;
  static inline const std::string kAmount = "{0}";
  // The prompt of a step as a player reads it: the amount filled in, or when it is not known a
  // word that reads without it ("几", a few). "" for a step without a prompt.
  static std::string GuideText(int32_t index, std::optional<int32_t> amount = std::nullopt);

  // --- enumerations ---
  enum class MessageType : int32_t { Confirm = 0, Cancel = 1, ConfirmCancel = 2, Yes = 3, No = 4, YesNO = 5 };
  enum class RoomState : int32_t { None = 0, RoomState1 = 1, RoomState2 = 2 };
  enum class PlayerState : int32_t {
    None = 0,
    PlayerState1 = 1,
    PlayerState2 = 2,
    PlayerState3 = 3,
    PlayerState4 = 4
  };
  enum class PlayerBuff : int32_t {
    None = 0,
    Buff1 = 1,
    Buff2 = 2,
    Buff3 = 3,
    Buff4 = 4,
    Buff5 = 5,
    Buff6 = 6,
    Buff7 = 7
  };
  enum class RoomType : int32_t { None = 0, MatchRoom = 1, CustomRoom = 2, HellModeRoom = 3, GuideRoom = 4 };
  enum class GameAudioType : int32_t { None = 0, Audio = 1, AudioEffect = 2 };
  enum class MusicIndex : int32_t { Main = 0, Battle = 1 };
  enum class AudioEffectIndex : int32_t { ClickCard = 0 };
};

}  // namespace Brisko
