#pragma once

namespace Brisko {

// What the account system tells the main menu; the open main menu's model acts on it.
enum class MainMenuChange {
  kSessionStarted,  // a login was accepted: Init, then InitADScript
  kPowerChanged,    // the vigor changed: ReloadPower
  kGuideFinished,   // the tutorial is finished: ShowGuideMode
  kShown,           // ShowMainUI
  kHidden,          // HideMainUI
};

}  // namespace Brisko
