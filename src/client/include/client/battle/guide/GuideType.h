#pragma once

namespace Brisko {

// The shape of a highlight's hole.
enum class GuideType { Rect = 0, Circle = 1 };

}  // namespace Brisko
