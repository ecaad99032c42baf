#include "engine/ui/Image.h"

#include "engine/scene/LayoutReader.h"

namespace Engine::UI {

void Image::Configure(const nlohmann::json& entry, LayoutReader& reader) {
  ConfigureGraphic(entry, reader, true);
  SpriteKey = reader.String(entry, "sprite", "");
  if (!SpriteKey.empty()) SpriteRef = reader.ResolveSprite(SpriteKey);
}

}  // namespace Engine::UI
