#pragma once

// The room the player is in and the match running in it: the shared card board, the hand, the
// players, items and effects, the end of a match, and the way back to the menu. The server owns every
// rule; this system draws what it reports and sends only the player's requests.
//
// Sections: state (fields in their fixed order); boot; rooms and queue (BattleSystemRooms.cpp);
// board (BattleSystemBoard.cpp); picking and hand (BattleSystemHand.cpp); players, items and
// effects (BattleSystemPlayers.cpp); lifecycle and results (BattleSystemLifecycle.cpp); tutorial
// hooks (BattleSystemGuide.cpp); chat hooks (BattleSystemChat.cpp); routines.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "client/framework/BaseSystem.h"
#include "engine/assets/Sprite.h"
#include "engine/core/Routine.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/WidgetHandle.h"

// The messages are only named here; the files that read them include protocol.pb.h.
namespace quarn {
class PBAddQueueACK;
class PBBuffInfo;
class PBEndInfo;
class PBHeartbeatACK;
class PBLeaveRoomACK;
class PBLeaveRoomNotify;
class PBPickCardACK;
class PBPlayerInfo;
class PBPlayerStateACK;
class PBPosInfo;
class PBQueueStateNotify;
class PBRemoveCardNotify;
class PBRoomCardUpdateNotify;
class PBRoomEndNotify;
class PBRoomStartNotify;
class PBRoomStateNotify;
class PBSendMsgACK;
class PBUserMsgNotify;
class PBUserStateNotify;
class PBUserUseItemNotify;
}  // namespace quarn

namespace Engine {
class Widget;
namespace UI {
class Button;
class Image;
}  // namespace UI
}  // namespace Engine

namespace sheet {
class Table;
}

namespace Brisko {

class AccountSystem;
class LoadConfigSystem;
class UIBattleView;
class UIBattleResultView;

class BattleSystem : public Velmora::Core::BaseSystem {
 public:
  using WidgetRef = Engine::WeakWidget;
  using ButtonRef = Engine::ComponentRef<Engine::UI::Button>;
  using ImageRef = Engine::ComponentRef<Engine::UI::Image>;

  // --- state, in this order ---
  std::vector<quarn::PBPlayerInfo> players;
  std::vector<quarn::PBPosInfo> cards;
  std::vector<WidgetRef> playerItems;
  std::unordered_map<int32_t, WidgetRef> cardItems;
  std::map<int32_t, WidgetRef> cardLayouts;
  // Per card index, the corners received so far (keys are angles; values always 1).
  std::unordered_map<int32_t, std::map<int32_t, int32_t>> cardCount;
  std::unordered_set<int32_t> cardGuid;
  std::vector<WidgetRef> myCardItems;
  std::vector<ButtonRef> myItems;
  std::vector<WidgetRef> clearAnimalList;
  uint32_t maxCardLayout = 0;
  int32_t MyCurrentRoomType = 0;
  AccountSystem* account = nullptr;
  LoadConfigSystem* configSystem = nullptr;
  int32_t Myrank = 0;
  int32_t MyScore = 0;
  std::optional<std::vector<int32_t>> guides;
  Engine::ComponentRef<UIBattleView> View;
  const sheet::Table* table = nullptr;
  int32_t CurrentRoomState = 0;
  bool loadCardSuccess = false;
  // The player watches the room without a seat (BattleSystemWatch.cpp): no hand, no items, no picks.
  bool Watching = false;

  static constexpr int32_t GridSizeX = 106;
  static constexpr int32_t GridSizeY = 120;
  static constexpr int32_t OffSet_X = 30;
  static constexpr int32_t OffSet_Y = -10;
  static constexpr int32_t Screen_Weight = 1080;
  static constexpr int32_t Screen_Height = 1920;
  static constexpr int32_t MaxItemCount = 3;

  // --- boot ---
  BattleSystem();
  ~BattleSystem() override;
  static BattleSystem* Instance();
  // Takes the tables and registers every room and match listener; never reports (last in the boot).
  void InitAsync(Velmora::Core::BootContextPtr ctx, Velmora::Core::InitCallback callback) override;
  // Binds the open battle screen's view and shows the room number on it.
  void InitData(UIBattleView* view);

  // --- rooms and queue ---
  void JoinGameQueue();
  // Opens the queue screen (one at most) when the server queued the player; shows a refusal.
  void OnJoinGameQueue(int code, const quarn::PBAddQueueACK* ack);
  void OnQueueState(int code, const quarn::PBQueueStateNotify* ack);
  // Leaves the queue at once, whatever the server answers.
  void ExitGameQueue();
  // Closes the queue screen if it is open (the start of a match does this).
  void CloseQueueScreen();
  void TryHellMode();
  void TrySoloMode();
  void SetPlayerState(int32_t state);
  void OnSetPlayerState(int code, const quarn::PBPlayerStateACK* ack);
  // Leaves the room at once: request, no room, battle screen closed, menu back.
  void LeaveRoom();
  void OnLeaveRoom(int code, const quarn::PBLeaveRoomACK* ack);
  // The error box for a nonzero result code.
  void ShowConfirm(int32_t code);

  // --- board ---
  void OnStartGame(int code, const quarn::PBRoomStartNotify* ack);
  // Builds the layers and the card widgets from cards.
  void InitCardInfos();
  // Creates the widget of one card from its first entry.
  void AddCard(const quarn::PBPosInfo& entry);
  void OnRoomCardUpdate(int code, const quarn::PBRoomCardUpdateNotify* ack);
  // Removes the picked card and applies the entries of cards.
  void ReloadCardInfo(int32_t removeIndex);
  // Empties the board and the round's display between two rounds of a private room.
  void ClearCardData();

  // --- picking and hand ---
  // What a free card's button does: the "card" animation, then the pick request.
  void TapCard(WidgetRef card, int32_t x, int32_t y, int32_t index);
  void OnClickCard(int32_t x, int32_t y, int32_t index);
  void PlayClickCardAudio();
  void OnPickCard(int code, const quarn::PBPickCardACK* ack);
  void OnRemoveCardNotify(int code, const quarn::PBRemoveCardNotify* ack);

  // --- players, items and effects ---
  void InitPlayerInfo();
  void InitItem();
  void ReloadPlayerInfos();
  void ReloadOnePlayer(Engine::Widget* slot, const quarn::PBPlayerInfo& player);
  void OnUserState(int code, const quarn::PBUserStateNotify* ack);
  // Draws the local player's countdown, hand, limit, effects and items.
  void DealMyData(const quarn::PBPlayerInfo& player);
  void ClearBuffs();
  void ClearItem(Engine::UI::Button* button);
  void OnUserUseItemNotify(int code, const quarn::PBUserUseItemNotify* ack);
  // Puts the picture at url (http or https only) on image; the default head stays on any failure.
  void DownLoadImgUserHead(const std::string& url, ImageRef image);
  // Puts the catalogue picture with key path on image, then calls onFinish.
  void LoadTexture(const std::string& path, ImageRef image, std::function<void()> onFinish);

  // --- lifecycle and results ---
  void OnUpdateBattleStatus(int code, const quarn::PBRoomStateNotify* ack);
  void OnLeaveRoomNotify(int code, const quarn::PBLeaveRoomNotify* ack);
  void OnGameEnd(int code, const quarn::PBRoomEndNotify* ack);
  // Fills the ranking of the result screen and takes this player's rank and score.
  void BattleResult(UIBattleResultView* view, const std::vector<quarn::PBEndInfo>& infos);
  // After the result screen: the next round of a private room, or back to the menu.
  void DealGameEnd();
  // Full clear and return to the menu.
  void ClearAllData();
  void ShareFriend(bool addPower, uint32_t roomId);

  // --- watching ---
  // Shows the battle screen as a watcher's: the "观战中" panel over the hand row, the items and the
  // chat line, no prepare panel, and the way out always there. Nothing while the player plays.
  void ShowWatching();
  // The server closed the watched room (its last player left): back to the menu, saying why.
  void OnWatchedRoomClosed();

  // --- tutorial hooks ---
  bool isShowGuide(int32_t index, const std::string& message);
  void Guide(int32_t index, const std::string& message);
  int32_t GetY(int32_t index) const;
  void CloseGuidePanel(int32_t index);
  void ShowFingerGuide(Engine::Widget* target);
  void ClearItemGuideFinger();
  int32_t GetGuideIndexByItemId(int32_t itemId) const;
  void GuideEnd();
  void OpenGuidePanelUI(int32_t index, const std::string& message);
  // The hints an own state or an item-use message may bring.
  void OfferItemUseGuide();
  void OfferCountdownGuide();
  void OfferItemGuide(Engine::UI::Button* button, int32_t itemId, const quarn::PBPlayerInfo& player);
  // The number of cards or cows the item's table row gives, for its hint; none when it states none.
  std::optional<int32_t> ItemAmount(int32_t itemId) const;

  // --- chat hooks ---
  void SendMessage();
  void OnSendMsgACK(int code, const quarn::PBSendMsgACK* ack);
  void OnUserMsgNotify(int code, const quarn::PBUserMsgNotify* ack);
  // A heartbeat's answer: the battle screen shows the round trip it measured.
  void OnHeartbeatAck(int code, const quarn::PBHeartbeatACK* ack);
  void ShowMessage(const std::string& msg);

  // --- routines ---
  // Calls onFinish one frame later.
  void DelayAnimation(std::function<void()> onFinish);
  // Calls onFinish after the given seconds of game time.
  void WaitToDeal(double seconds, std::function<void()> onFinish);

 private:
  struct HandleLess {
    bool operator()(const Engine::WidgetHandle& a, const Engine::WidgetHandle& b) const {
      return a.Index != b.Index ? a.Index < b.Index : a.Generation < b.Generation;
    }
  };
  static Engine::Routine DelayRoutine(std::function<void()> onFinish);
  static Engine::Routine WaitRoutine(double seconds, std::function<void()> onFinish);
  // Waits for the battle screen's view, then builds the board from the start's entries.
  Engine::Routine StartRoutine(uint64_t generation, std::vector<quarn::PBPosInfo> entries);
  // Waits for the board, then applies one update with its own entries.
  Engine::Routine UpdateRoutine(uint64_t generation, int32_t removeIndex,
                                std::vector<quarn::PBPosInfo> entries);
  // True when the player is in a room and roomId names it.
  bool IsMyRoom(uint32_t roomId) const;
  // A hidden layer container for a height, kept in cardLayouts.
  Engine::Widget* CreateLayer(int32_t height);
  // The layer of a height, made (and logged) when the start did not announce that height.
  Engine::Widget* LayerFor(int32_t height);
  // Shows the State overlay of a covered card, or makes a free card tappable (once).
  void ShowCovered(Engine::Widget* card, int32_t index, int32_t x, int32_t y);
  // The hand as a list of kinds: each kind as often as the hand holds it, in the record's order.
  static std::vector<int32_t> ExpandHand(const quarn::PBPlayerInfo& player);
  void ClearHand();
  // Writes the limit (0 at least) and sizes the hand row's frame to it.
  void ShowCardLimit(int32_t limit);
  // Appends a picture copy of each known kind to the hand row, left to right.
  void PlaceHand(const std::vector<int32_t>& kinds);
  // A room notice's record of a player; for the local player while a match runs, completed with
  // what only his own state notices carry (hand, items, effects, countdown).
  quarn::PBPlayerInfo FromRoomNotice(const quarn::PBPlayerInfo& player) const;
  // Fills a slot from a player record; without withScore the score and the out badge are left alone.
  void DrawSlot(Engine::Widget* slot, const quarn::PBPlayerInfo& player, bool withScore);
  // An empty seat: no head, the state badge, the uid text given, no name, score 0, the invite button.
  void ResetSlot(Engine::Widget* slot, const std::string& uid);
  // Shows one effect of the local player; the hand-limit effects change limit.
  void ShowBuff(const quarn::PBBuffInfo& buff, int32_t& limit);
  // Puts the held items on the item buttons, highest id first.
  void ShowItems(const quarn::PBPlayerInfo& player);
  void UseItem(int32_t itemId);
  // The first slot that shows this uid, or nullptr.
  Engine::Widget* SlotOf(uint32_t uid) const;
  // The end banner: victory or "You Died" when this player has the best score.
  void ShowEndBanner(const std::vector<quarn::PBEndInfo>& infos);
  // Where the hint on screen hides none of what its step needs (the free cards, the widget it is about,
  // its finger), as near its own position as that allows; run again when the board changes.
  void PlaceGuidePanel();
  std::vector<Engine::RectF> WhatTheHintMustNotHide() const;
  // No pick countdown runs for a player who is out, nor once the match has ended.
  void StopPickCountdown();
  // The menu music and the main menu's content.
  void ReturnToMenu();
  // The picture of a head without its own: the default head of that uid (LoadConfigSystem), or nullptr.
  std::shared_ptr<const Engine::Sprite> DefaultHead(uint32_t uid) const;
  // Puts a head picture (or none) on the slot's HeadIcon, and forgets any download it waited for.
  void ShowHead(Engine::Widget* slot, std::shared_ptr<const Engine::Sprite> sprite);
  Engine::Routine DownloadHead(std::string url);
  // Starts downloads for the heads that wait for one, while fewer than a slot's worth run.
  void StartHeadDownloads();
  Engine::Routine LoadTextureRoutine(std::string path, ImageRef image, std::function<void()> onFinish);
  // A shown, untappable copy of the card template with the kind's picture; nullptr for an unknown kind.
  Engine::Widget* CardCopy(int32_t kind, Engine::Widget* parent);
  template <typename T>
  void Listen(void (BattleSystem::*handler)(int, const T*));

  // The out banner's own text while the end banner has written over it; put back between rounds.
  std::optional<std::string> _outBannerText;
  // The own full record that came while the battle screen had no slots yet; drawn when they exist.
  std::unique_ptr<quarn::PBPlayerInfo> _pendingMine;
  // The last own full record of the match under way: a room notice's thin record is drawn with its
  // hand, items, effects and countdown.
  std::unique_ptr<quarn::PBPlayerInfo> _lastMine;
  // The room the player just left (0: none). A room notice for it may already be on its way; it must
  // not seat him there again. Forgotten once the server has answered the leave or another room is taken.
  uint32_t _leftRoom = 0;
  // Head pictures by address: the downloaded ones, and the addresses that failed (not asked again).
  std::map<std::string, std::shared_ptr<const Engine::Sprite>> _heads;
  std::set<std::string> _failedHeads;
  // The addresses being downloaded now: a slot redrawn meanwhile waits for that download.
  std::set<std::string> _headsLoading;
  // The address each head image waits for; a download that lands after its slot moved on is dropped.
  std::map<Engine::WidgetHandle, std::string, HandleLess> _headWanted;
  // Counts board builds and clears, so a routine of an earlier board finds it stale and ends.
  uint64_t _boardGeneration = 0;
  // The board generation a match ended on: the results' clean-up is for that board only.
  uint64_t _endedBoard = UINT64_MAX;
  // Whether the tutorial match under way began before the player had finished the tutorial: the
  // server announces the win (finish_guide) before the result screen is closed.
  bool _guideUnfinishedAtStart = false;
};

}  // namespace Brisko
