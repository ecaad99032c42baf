#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/WidgetHandle.h"

namespace Brisko {

// The chat lines flying across the battle screen: each line in one of twenty lanes, a lane not used
// again until all twenty have been, a colour by chance, from the right edge towards the left, and
// back to the pool after five seconds.
//   {"type": "BarrageClone", "textGo": "BarrageText", "frame": "Barrage"} names the line template
//   and the area the lines fly in, both looked up in the screen the component is part of.
//
// Positions are the frame's own units from its middle, y down. As in the game's first design the
// frame's width spaces the lanes and its height sets the start and the length of the flight.
//
// At most a screenful of lines flies at once (one per lane): a line beyond that takes the widget of
// the oldest one in flight, so a flood of chat costs a fixed number of widgets. The lines dropped
// that way are counted in the log, at most once a second.
class BarrageClone final : public Engine::ClonableComponent<BarrageClone> {
 public:
  static constexpr int32_t kLanes = 20;
  // How long a line is seen, and how long it takes to cross.
  static constexpr double kShowSeconds = 5.0;
  static constexpr size_t kMostLines = kLanes;

  BarrageClone();
  std::string TypeName() const override { return "BarrageClone"; }
  void Configure(const nlohmann::json& entry, Engine::LayoutReader& reader) override;
  // Measures the frame and fills the lanes.
  void Start() override;
  // Hands the lines whose time is up to the pool.
  void Update() override;
  void OnDestroy() override;

  // Flies one line across the frame.
  void SendMsg(const std::string& msg);
  // White, green or red with chances 41, 30 and 29 in a hundred; opaque.
  Engine::Color GetColor();
  // A lane from those not yet used in this cycle, each equally likely; a new cycle when none is left.
  int32_t GetRDNum();
  void InitNumList();
  // Starts the lanes' and colours' chance over from seed, so that a flight can be repeated.
  void Seed(uint32_t seed) { _random.seed(seed); }

  Engine::Widget* textGo = nullptr;
  Engine::Widget* frame = nullptr;
  std::vector<int32_t> numList;
  // Sample lines; never shown.
  std::vector<std::string> msg;
  float scrrenWeight = 0;  // the frame's height, whatever the name says
  float screenHeight = 0;  // the frame's width, whatever the name says
  float initX = 0;
  int32_t part = kLanes;
  float fixheight = 0;
  int32_t rdheight = 0;
  int32_t perCharWeight = 18;

  // Number of characters (code points) of a UTF-8 line.
  static int32_t CharacterCount(const std::string& utf8);
  // Lines in flight now, and lines dropped for newer ones since the screen opened.
  size_t LinesInFlight() const { return _flying.size(); }
  uint64_t LinesDropped() const { return _dropped; }

 private:
  // Finds the frame and the template once they can be found, and measures the frame.
  bool Ready();
  Engine::Widget* FindInScreen(const std::string& name) const;
  // The widget for a new line: from the pool, a new copy, or, with a screenful in flight, the oldest.
  Engine::Widget* TakeLine();
  void ForgetLanded();
  void ReportDropped(bool now);

  struct Flying {
    Engine::WeakWidget line;
    int64_t storeAtMicros = 0;
  };
  // In the order they were sent, which is also the order their time is up.
  std::deque<Flying> _flying;
  uint64_t _dropped = 0;
  uint64_t _droppedUnreported = 0;
  double _lastReport = -1;

  std::string _textGoName = "BarrageText";
  std::string _frameName = "Barrage";
  bool _measured = false;
  std::mt19937 _random{std::random_device{}()};
};

}  // namespace Brisko
