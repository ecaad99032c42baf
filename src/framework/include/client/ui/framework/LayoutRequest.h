#pragma once

#include <functional>
#include <memory>
#include <string>


namespace Engine {
struct LayoutAsset;
}  // namespace Engine

namespace Velmora::Core::UI {

// One screen layout being loaded; routines `co_await` it (it has IsDone()).
class LayoutRequest {
 public:
  virtual ~LayoutRequest() = default;
  virtual bool IsDone() const = 0;
  virtual bool Succeeded() const = 0;
  // Why it failed: the key, the file and the reason.
  virtual std::string Error() const = 0;
  virtual std::shared_ptr<const Engine::LayoutAsset> Result() const = 0;
  // Gives the layout back to where it came from (the asset catalogue).
  virtual void Release() = 0;
};

// Starts loading the layout with this full key.
using LayoutLoader = std::function<std::shared_ptr<LayoutRequest>(const std::string& key)>;

}  // namespace Velmora::Core::UI
