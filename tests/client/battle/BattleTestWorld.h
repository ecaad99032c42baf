#pragma once

// The real client, headless, in a battle against a scripted WebSocket peer: the shipped layouts,
// tables and pictures, the UI, socket, account and battle systems booted (the account reports as
// logged in at once), a manual clock, and the peer's frames delivered through the real socket pump.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/battle/BattleSystem.h"
#include "client/battle/UIBattleModel.h"
#include "client/battle/UIBattleView.h"
#include "protocol.pb.h"
#include "support/client/ClientWorld.h"

namespace BattleTest {

constexpr uint32_t kMyUid = 100;
constexpr uint32_t kRoom = 424242;

// A board entry: one quarter of one card.
quarn::PBPosInfo Pos(int32_t x, int32_t y, int32_t id, int32_t angle, int32_t index, int32_t height);
// The four quarters of a card whose origin is (x, y), in angle order.
std::vector<quarn::PBPosInfo> FourCorners(int32_t x, int32_t y, int32_t id, int32_t index, int32_t height);
quarn::PBPlayerInfo Player(uint32_t uid, const std::string& name, int32_t state = 1, int32_t score = 0);

class BattleTestWorld : public BriskoTestSupport::ClientWorld {
 public:
  BattleTestWorld();

  // The peer places the player in a room with these players; waits for the battle screen's view.
  void EnterRoom(std::vector<quarn::PBPlayerInfo> players, int32_t roomType = 1);
  // The peer starts the match with these entries; waits until the board is built.
  void StartMatch(const std::vector<quarn::PBPosInfo>& entries, uint32_t allHeight);
  // The peer sends the local player's state.
  void MyState(const quarn::PBPlayerInfo& info);

  Brisko::UIBattleModel* BattleModel() const;
  Brisko::UIBattleView* View() const;
  // The board's card widget of this index, or nullptr.
  Engine::Widget* Card(int32_t index) const;
  // Every widget named "card" on the board, in draw order.
  std::vector<Engine::Widget*> BoardCards() const;
  // Waits (running frames) until a clip with this name has been asked to play.
  bool WaitForSound(const std::string& name);

  Brisko::BattleSystem* battle = nullptr;
};

// Writes the current headless frame (540x960) to build/<preset>/screenshots/name and compares it
// with its reference picture.
::testing::AssertionResult SaveScreenshot(const std::string& name);

}  // namespace BattleTest
