#pragma once

#include <memory>

#include "client/ui/framework/LayoutRequest.h"
#include "client/ui/framework/UISystem.h"

namespace BriskoTestSupport {

// A layout request that does not finish while the test holds layouts, so a screen stays without its view.
class HeldLayoutRequest final : public Velmora::Core::UI::LayoutRequest {
 public:
  HeldLayoutRequest(std::shared_ptr<Velmora::Core::UI::LayoutRequest> inner, std::shared_ptr<bool> held)
      : _inner(std::move(inner)), _held(std::move(held)) {}
  bool IsDone() const override { return !*_held && _inner->IsDone(); }
  bool Succeeded() const override { return IsDone() && _inner->Succeeded(); }
  std::string Error() const override { return _inner->Error(); }
  std::shared_ptr<const Engine::LayoutAsset> Result() const override {
    return IsDone() ? _inner->Result() : nullptr;
  }
  void Release() override { _inner->Release(); }

 private:
  std::shared_ptr<Velmora::Core::UI::LayoutRequest> _inner;
  std::shared_ptr<bool> _held;
};

// The loader's requests, each held while *held is true.
inline Velmora::Core::UI::LayoutLoader HoldableLayouts(Velmora::Core::UI::LayoutLoader loader,
                                                       std::shared_ptr<bool> held) {
  return [loader = std::move(loader), held = std::move(held)](
             const std::string& key) -> std::shared_ptr<Velmora::Core::UI::LayoutRequest> {
    return std::make_shared<HeldLayoutRequest>(loader(key), held);
  };
}

}  // namespace BriskoTestSupport
