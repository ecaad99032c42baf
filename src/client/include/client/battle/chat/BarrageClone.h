#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Geometry.h"

namespace Brisko {

// The chat lines flying across the battle screen: each line in one of twenty lanes, a lane not used
// again until all twenty have been, a colour by chance, from the right edge towards the left, and
// back to the pool after five seconds.
//   {"type": "BarrageClone", "textGo": "BarrageText", "frame": "Barrage"} names the line template
//   and the area the lines fly in, both looked up in the screen the component is part of.
//
// Positions are the frame's own units from its middle, y down. As in the game's first design the
// frame's width spaces the lanes and its height sets the start and the length of the flight.
class BarrageClone final : public Engine::ClonableComponent<BarrageClone> {
 public:
  static constexpr int32_t kLanes = 20;
  // How long a line is seen, and how long it takes to cross.
  static constexpr double kShowSeconds = 5.0;

  BarrageClone();
  std::string TypeName() const override { return "BarrageClone"; }
  void Configure(const nlohmann::json& entry, Engine::LayoutReader& reader) override;
  // Measures the frame and fills the lanes.
  void Start() override;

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

 private:
  // Finds the frame and the template once they can be found, and measures the frame.
  bool Ready();
  Engine::Widget* FindInScreen(const std::string& name) const;

  std::string _textGoName = "BarrageText";
  std::string _frameName = "Barrage";
  bool _measured = false;
  std::mt19937 _random{std::random_device{}()};
};

}  // namespace Brisko
