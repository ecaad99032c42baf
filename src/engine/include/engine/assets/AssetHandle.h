#pragma once

#include <memory>
#include <string>

#include "engine/assets/AsyncOperation.h"

namespace Engine {

// One asset being loaded by key. Result() is null until done, and stays null on failure.
template <typename T>
class AssetHandle : public AsyncOperation {
 public:
  explicit AssetHandle(std::string key) : _key(std::move(key)) {}

  std::shared_ptr<const T> Result() const { return _result; }
  const std::string& Key() const { return _key; }
  // True after the handle's reference was given back to the catalogue.
  bool Released() const { return _released; }

 private:
  friend class AssetCatalogue;
  std::string _key;
  std::shared_ptr<const T> _result;
  bool _released = false;
};

}  // namespace Engine
