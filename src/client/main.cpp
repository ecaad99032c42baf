// The game client: parses the command line, sets up the engine (clock, scene, input, a window or
// the headless backend, the automation driver), boots the game's systems and runs the frame loop.

#include <cstdlib>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "client/GameEntry.h"
#include "client/LaunchOptions.h"
#include "client/RefusalWindow.h"
#include "client/RegisterGame.h"
#include "client/account/SessionJournal.h"
#include "client/audio/SceneAudio.h"
#include "client/common/DriverState.h"
#include "client/framework/GameContext.h"
#include "client/net/EmbeddedServer.h"
#include "client/ui/framework/UISystem.h"
#include "engine/automation/AutomationDriver.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/LogTee.h"
#include "engine/input/InputSystem.h"
#include "engine/net/PageAddress.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Preferences.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/WindowBackend.h"
#include "engine/scene/Scene.h"
#include "engine/sdk/PlatformAccount.h"
#include "log/Log.h"
#include "log/RotatingLogFile.h"

namespace {

std::unique_ptr<Engine::DisplayBackend> MakeDisplay(const Brisko::LaunchOptions& options) {
  if (!options.Headless) {
    std::string error;
    auto window = Engine::WindowBackend::Create("Brisko", options.WindowWidth, options.WindowHeight, &error);
    if (window) return window;
    Engine::Log::Warning("[Main] cannot open a window (" + error +
                         "); running headless instead: nothing is shown. Run where a display is set "
                         "(DISPLAY or WAYLAND_DISPLAY), or pass --headless to ask for this.");
  }
  // Headless frames are drawn only for screenshots, at the canvas size unless told otherwise.
  if (!options.WindowSizeGiven) return std::make_unique<Engine::HeadlessBackend>();
  return std::make_unique<Engine::HeadlessBackend>(options.WindowWidth, options.WindowHeight);
}

int Run(const Brisko::LaunchOptions& options) {
  Brisko::RegisterGame();
  // Informational lines are on by default: the log is what a player attaches to a bug report.
  Engine::Log::SetMinimumLevel(Engine::LogLevel::kInfo);
  if (!options.DataDir.empty()) Engine::Paths::SetPersistentDataPath(options.DataDir);
  std::string lockError;
  const auto dataLock = Engine::DataFolderLock::Acquire(Engine::Paths::PersistentDataPath(), &lockError);
  if (!dataLock) {
    Engine::Log::Error("[Main] " + lockError);
    // Started from a desktop menu there is no console to read: the window says it instead.
    if (!options.Headless) Brisko::RefusalWindow::Show(lockError, options);
    return 1;
  }
  // The console keeps its lines; the data folder gets the same ones for a player's bug report.
  Engine::Log::SetSink(std::make_shared<Engine::LogTee>(std::vector<std::shared_ptr<Engine::LogSink>>{
      Engine::Log::SetSink(nullptr),
      std::make_shared<Engine::RotatingLogFile>(Engine::Paths::PersistentDataPath() / "brisko.log")}));
  Brisko::SessionJournal::LogStart(options);
  std::string accountError;
  if (!options.PlatformAccount.empty() &&
      !Engine::Sdk::PlatformAccountStore::Precache(options.PlatformAccount, &accountError)) {
    Engine::Log::Error("[Main] " + accountError);
    return 1;
  }

  std::shared_ptr<Engine::ManualClock> manual;
  std::shared_ptr<Engine::Clock> clock;
  if (options.ManualClock) {
    // A server named with --server keeps its own time, the real one, and stamps the battle's
    // countdowns with it: this clock starts there. The embedded server follows this clock from its
    // fixed start instead.
    const bool ownServer = !options.Server.empty() && options.Server != "embedded";
    clock = manual = ownServer ? std::make_shared<Engine::ManualClock>(Engine::SystemClock().UnixSeconds())
                               : std::make_shared<Engine::ManualClock>();
  } else {
    clock = std::make_shared<Engine::SystemClock>();
  }

  // Started by the login when the settings name it; stopped after the game's systems are gone.
  Brisko::EmbeddedServer embedded(manual);
  Engine::Application app(clock);
  // The preferences belong to the application: installed once it lives.
  Engine::Preferences::InstallShared(Engine::Paths::PersistentDataPath() / "preferences.json");
  Engine::Scene scene(&app);
  Engine::InputSystem input(&scene);
  Brisko::SceneAudio audio(&app, &scene, options.Headless);
  std::unique_ptr<Engine::DisplayBackend> display = MakeDisplay(options);
  app.SetBackend(display.get());

  Velmora::Core::GameEntry entry;
  entry.Start();

  std::unique_ptr<Engine::AutomationDriver> driver;
  // A page has no command line and no port: its driver is window.briskoAutomation, always there.
  if (options.AutomationPort || Engine::PageAddress::InBrowser()) {
    Engine::AutomationDriver::Hooks hooks;
    hooks.Root = [] {
      auto* ui = Velmora::Core::UI::UISystem::Instance();
      return ui ? ui->RootWidget() : nullptr;
    };
    hooks.State = Brisko::DriverState::Fill;
    hooks.Display = display.get();
    hooks.Clock = manual.get();
    hooks.Input = &input;
    driver = std::make_unique<Engine::AutomationDriver>(&app, hooks);
    std::string error;
    if (!driver->Start(options.AutomationPort.value_or(0), &error)) {
      Engine::Log::Error("[Main] automation driver: " + error);
      return 1;
    }
    // Tools read this line to learn the port when they asked for port 0.
    if (options.AutomationPort)
      std::cout << "automation listening on 127.0.0.1:" << driver->Port() << std::endl;
  }

  const int code = app.Run();
  driver.reset();
  Velmora::Core::GameContext::Destroy();
  embedded.Stop();
  app.SetBackend(nullptr);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  Brisko::LaunchOptions options;
  std::string error;
  if (!Brisko::LaunchOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
    std::cerr << "brisko: " << error << "\nRun with --help for the options.\n";
    return 2;
  }
  if (options.Help) {
    std::cout << Brisko::LaunchOptions::Usage();
    return 0;
  }
  Brisko::LaunchOptions::SetCurrent(options);
  return Run(options);
}
