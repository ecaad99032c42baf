#pragma once

namespace Velmora::Core::UI {

// Where a screen model is in its life (the spelling of kDestory is the game's own).
enum class UIState { kInvalid = 0, kResLoading = 1, kNormal = 2, kDestory = 3 };

}  // namespace Velmora::Core::UI
