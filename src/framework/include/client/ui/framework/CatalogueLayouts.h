#pragma once

#include "client/ui/framework/LayoutRequest.h"
#include "engine/scene/LayoutReader.h"

namespace Velmora::Core::UI {

// The game's sources of layouts and sprites: the shared asset catalogue.
class CatalogueLayouts {
 public:
  // Loads layouts asynchronously from the catalogue; Release gives the handle back.
  static LayoutLoader Loader();
  // Finds sprites by key in the catalogue, keeping one copy per key while anything uses it.
  static Engine::SpriteSource Sprites();
};

}  // namespace Velmora::Core::UI
