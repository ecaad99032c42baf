/*
 * Shows the reason why the game cannot start in a window of its own and runs until the application
 * quits. Show sets up only an application, a scene, input and a window, without the game's context
 * or systems. Build lays out the notice in code with Box and Label. Show returns false when no
 * window was shown, so the caller knows the player has not seen the reason there.
 */
#include "client/RefusalWindow.h"

#include <cstdlib>
#include <iostream>
#include <memory>

#include "engine/automation/AutomationDriver.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Delegate.h"
#include "log/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/RoundedPicture.h"
#include "engine/render/WindowBackend.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Brisko {

namespace {

using Engine::Color;
using Engine::Vec2;
using Engine::Widget;

constexpr Color kShade{24, 28, 36, 255};
constexpr Color kPanel{255, 255, 255, 255};
constexpr Color kTeal{21, 197, 206, 255};
constexpr Color kInk{34, 34, 34, 255};
constexpr int kRadius = 40;

Widget* Box(Widget* parent, const char* name, Vec2 pos, Vec2 size, Color tint) {
  Widget* w = parent->CreateChild(name);
  w->Rect.AnchoredPosition = pos;
  w->Rect.SizeDelta = size;
  auto* image = w->AddComponent<Engine::UI::Image>();
  image->SpriteRef = Engine::RoundedPicture::Get(kRadius);
  // The slice borders equal the picture's corner radius, so stretching the box to its size leaves
  // the round corners undistorted. Both must change together.
  image->Slice = {kRadius, kRadius, kRadius, kRadius};
  image->Tint = tint;
  return w;
}

// The text fills its parent, whose size therefore sets the room it has. The component is returned
// so that the caller can adjust it further, as Build does with Wrap.
Engine::UI::Text* Label(Widget* parent, const char* name, const std::string& text, int size, Color tint) {
  Widget* w = parent->CreateChild(name);
  w->Rect = Engine::RectTransform::Stretch();
  auto* label = w->AddComponent<Engine::UI::Text>();
  label->Value = text;
  label->FontSize = size;
  label->Tint = tint;
  return label;
}

// The notice: a title, the reason wrapped in the panel, and OK, which ends the run.
Widget* Build(Engine::Scene& scene, const std::string& reason, Engine::Application& app) {
  Widget* root = scene.CreateRoot("RefusalRoot");
  root->Rect = Engine::RectTransform::Stretch();
  root->AddComponent<Engine::UI::Image>()->Tint = kShade;
  Widget* panel = Box(root, "Panel", {0, 0}, {900, 860}, kPanel);
  Widget* title = panel->CreateChild("Title");
  // Taking each y as the middle of its row, the title covers -360 to -260, the reason -240 to 200
  // and the button 260 to 380, all within the panel's 430 either way.
  title->Rect.AnchoredPosition = {0, -310};
  title->Rect.SizeDelta = {800, 100};
  Label(title, "Text", "Brisko 无法启动", 60, kTeal);
  Widget* body = panel->CreateChild("Reason");
  body->Rect.AnchoredPosition = {0, -20};
  body->Rect.SizeDelta = {780, 440};
  Engine::UI::Text* text = Label(body, "Text", reason, 40, kInk);
  text->Wrap = true;
  Widget* ok = Box(panel, "BtnOK", {0, 320}, {360, 120}, kTeal);
  Label(ok, "Text", "确定", 48, kPanel);
  ok->AddComponent<Engine::UI::Button>()->OnClick.Add(
      Engine::Delegate<void()>::FromCallable([&app] { app.Quit(1); }));
  return root;
}

}  // namespace

bool RefusalWindow::Show(const std::string& reason, const LaunchOptions& options) {
  // A window asked to be invisible would wait for an OK nobody can press; only the driver could.
  const char* driverName = std::getenv("SDL_VIDEODRIVER");
  // getenv gives null for an unset variable, and a std::string must not be built from null.
  const std::string videoDriver = driverName ? driverName : "";
  if ((videoDriver == "offscreen" || videoDriver == "dummy") && !options.AutomationPort) return false;
  // Locals are destroyed in reverse order, so the application outlives the scene, whose OK button
  // holds a reference to it.
  Engine::Application app(std::make_shared<Engine::SystemClock>());
  Engine::Scene scene(&app);
  Engine::InputSystem input(&scene);
  std::string error;
  auto window = Engine::WindowBackend::Create("Brisko", options.WindowWidth, options.WindowHeight, &error);
  if (!window) {
    Engine::Log::Warning("[Main] the refusal is not shown in a window (" + error + ")");
    return false;
  }
  app.SetBackend(window.get());
  Widget* root = Build(scene, reason, app);

  std::unique_ptr<Engine::AutomationDriver> driver;
  if (options.AutomationPort) {
    Engine::AutomationDriver::Hooks hooks;
    hooks.Root = [root] { return root; };
    hooks.Display = window.get();
    hooks.Input = &input;
    driver = std::make_unique<Engine::AutomationDriver>(&app, hooks);
    // A driver that fails to start does not stop the notice: it is dropped and the window still
    // runs.
    if (driver->Start(*options.AutomationPort, &error)) {
      // Prints the driver's own port, since the one asked for may be 0; endl flushes it at once
      // for a waiting reader.
      std::cout << "automation listening on 127.0.0.1:" << driver->Port() << std::endl;
    } else {
      Engine::Log::Error("[Main] automation driver: " + error);
      driver.reset();
    }
  }
  app.Run();
  // The driver holds pointers to the application, the window and the input, so it goes first. The
  // backend is then detached before the window is destroyed.
  driver.reset();
  app.SetBackend(nullptr);
  return true;
}

}  // namespace Brisko
