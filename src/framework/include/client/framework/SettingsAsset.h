#pragma once

namespace Velmora::Core {

// Base of every settings asset (assets labelled "settings"); the context keeps one per exact type.
class SettingsAsset {
 public:
  virtual ~SettingsAsset() = default;
};

}  // namespace Velmora::Core
