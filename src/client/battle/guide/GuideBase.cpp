#include "client/battle/guide/GuideBase.h"

#include "client/battle/guide/GuideMask.h"
#include "client/framework/GameContext.h"
#include "client/ui/framework/UIRoot.h"
#include "engine/scene/UICamera.h"
#include "engine/scene/Widget.h"

namespace Brisko {

namespace {

// The camera of the UI root a widget belongs to; nullptr when it is drawn in none.
const Engine::UICamera* CameraOf(const Engine::Widget* root) {
  auto* uiRoot = root ? root->GetComponentInParent<Velmora::Core::UI::UIRoot>() : nullptr;
  return uiRoot ? &uiRoot->UICamera : nullptr;
}

// A canvas point as a point of root's own rectangle (from its pivot): through the screen when the
// root has a camera, as the engine's UI does.
Engine::Vec2 ToRootPoint(const Engine::Widget& root, const Engine::UICamera* camera, Engine::Vec2 canvas) {
  if (!camera) return root.CanvasToLocalPoint(canvas);
  Engine::Vec2 local;
  camera->ScreenPointToLocalPoint(root, camera->CanvasToScreenPoint(canvas), &local);
  return local;
}

}  // namespace

GuideMask* GuideBase::Picture() const {
  return Owner() ? Owner()->GetComponent<GuideMask>() : nullptr;
}

void GuideBase::Start() {
  GuideMask* picture = Picture();
  material = picture ? picture->material : nullptr;
  if (!material) Velmora::Core::GameContext::LogError("为获取到材质");
}

void GuideBase::Guide(Engine::Widget* root, Engine::Widget* targetWidget) {
  target = Engine::WeakWidget(targetWidget);
  // The mask may have been given another material since the start (a controller's shape).
  if (GuideMask* picture = Picture(); picture && picture->material) material = picture->material;
  if (!root || !targetWidget) return;
  const Engine::UICamera* camera = CameraOf(root);
  const std::array<Engine::Vec2, 4> corners = targetWidget->WorldCorners();
  for (size_t i = 0; i < corners.size(); ++i) targetCorners[i] = ToRootPoint(*root, camera, corners[i]);
  center[0] = (targetCorners[0].X + targetCorners[2].X) / 2;
  center[1] = (targetCorners[0].Y + targetCorners[2].Y) / 2;
  if (material) material->SetVector("_Center", {center[0], center[1], center[2], 0});
}

void GuideBase::Guide(Engine::Widget*, Engine::Widget*, float, float) {}

}  // namespace Brisko
