/*
 * Measures the frame rate over an interval of real time and draws the latest figure on screen.
 */
#include "client/ui/widgets/ShowFPS.h"

#include <sstream>

#include "engine/core/Time.h"
#include "engine/ui/ImmediateGui.h"

namespace Brisko {

void ShowFPS::Start() {
  lastInterval = Engine::Time::RealTimeSinceStartup();
  frames = 0;
  labelFont.color = {0, 0, 0, 255};
  labelFont.fontSize = 20;
}

void ShowFPS::Update() {
  ++frames;
  const double now = Engine::Time::RealTimeSinceStartup();
  if (now < lastInterval + updateInterval) return;
  // Divides by the time that really passed, not by updateInterval: 30 frames in 0.6 seconds give
  // 50.
  fps = static_cast<float>(frames / (now - lastInterval));
  frames = 0;
  lastInterval = now;
}

void ShowFPS::OnGui() {
  std::ostringstream text;
  text << fps;
  Engine::UI::ImmediateGui::Label({100, 5, 500, 120}, text.str(), labelFont.fontSize, labelFont.color);
}

}  // namespace Brisko
