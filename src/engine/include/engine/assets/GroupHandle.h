#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AsyncOperation.h"

namespace Engine {

// Every asset of one label being loaded. Done when each member has loaded or failed; Succeeded()
// only when all loaded. Results() holds the loaded members in the order they arrived.
template <typename T>
class GroupHandle : public AsyncOperation {
 public:
  explicit GroupHandle(std::string label) : _label(std::move(label)) {}

  const std::string& Label() const { return _label; }
  const std::vector<std::shared_ptr<const T>>& Results() const { return _results; }
  const std::vector<std::string>& Keys() const { return _keys; }
  size_t Total() const { return _keys.size(); }
  size_t Completed() const { return _completed; }
  float Progress() const override {
    if (IsDone() || _keys.empty()) return IsDone() ? 1.0f : 0.0f;
    return static_cast<float>(_completed) / static_cast<float>(_keys.size());
  }

 private:
  friend class AssetCatalogue;
  std::string _label;
  std::vector<std::string> _keys;
  std::vector<std::shared_ptr<const T>> _results;
  std::vector<std::string> _failures;
  size_t _completed = 0;
};

}  // namespace Engine
