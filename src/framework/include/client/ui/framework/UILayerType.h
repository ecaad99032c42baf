#pragma once

namespace Velmora::Core::UI {

// The three containers views are placed in, drawn base lowest, top highest.
enum class UILayerType { kBaseLayer = 0, kCommonLayer = 1, kTopLayer = 2 };

}  // namespace Velmora::Core::UI
