#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Geometry.h"

namespace Brisko {

// The frame rate in the corner of the screen, measured over updateInterval seconds of real time.
// Placed by a layout: {"type": "ShowFPS"}.
class ShowFPS final : public Engine::ClonableComponent<ShowFPS> {
 public:
  // The style of the label.
  struct TextStyle {
    int fontSize = 20;
    Engine::Color color{0, 0, 0, 255};
  };

  std::string TypeName() const override { return "ShowFPS"; }
  void Start() override;
  void Update() override;
  void OnGui() override;

  float updateInterval = 0.5f;
  double lastInterval = 0;
  int frames = 0;
  float fps = 0;
  TextStyle labelFont;
};

}  // namespace Brisko
