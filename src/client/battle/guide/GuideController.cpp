/*
 * Sets up a guide step: Prepare records the target and gives the mask the material for the step's
 * shape, and for a rectangle RectGuide then does the rest.
 */
#include "client/battle/guide/GuideController.h"

#include "client/battle/guide/GuideMask.h"
#include "client/battle/guide/RectGuide.h"
#include "client/framework/GameContext.h"
#include "engine/scene/Widget.h"

namespace Brisko {

void GuideController::Configure(const nlohmann::json& entry, Engine::LayoutReader& reader) {
  rectMat = GuideMask::ReadMaterial(entry, "rectMat", reader);
  circleMat = GuideMask::ReadMaterial(entry, "circleMat", reader);
}

void GuideController::Awake() {
  mask = Owner()->GetComponent<GuideMask>();
  // A missing material is only logged; the mask then gets none and dims everything without a hole.
  if (!rectMat || !circleMat) Velmora::Core::GameContext::LogError("材质未赋值");
  rectGuide = Owner()->GetComponent<RectGuide>();
}

bool GuideController::Prepare(Engine::Widget* targetWidget, GuideType type) {
  target = Engine::WeakWidget(targetWidget);
  // Components of a widget are found afresh: a copy's are its own, not its template's.
  mask = Owner() ? Owner()->GetComponent<GuideMask>() : nullptr;
  rectGuide = Owner() ? Owner()->GetComponent<RectGuide>() : nullptr;
  // Must come before the guide runs, because GuideBase::Guide takes the material from the mask and
  // writes the centre into it.
  if (mask) mask->material = type == GuideType::Circle ? circleMat : rectMat;
  return type == GuideType::Rect;
}

void GuideController::Guide(Engine::Widget* root, Engine::Widget* targetWidget, GuideType type) {
  if (Prepare(targetWidget, type) && rectGuide) rectGuide->Guide(root, targetWidget);
}

void GuideController::Guide(Engine::Widget* root, Engine::Widget* targetWidget, GuideType type, float scale,
                            float time) {
  if (Prepare(targetWidget, type) && rectGuide) rectGuide->Guide(root, targetWidget, scale, time);
}

// False inside the target's rectangle and true elsewhere; with no live target, true for every
// point. The full rectangle counts for a circle as well.
bool GuideController::IsRaycastLocationValid(Engine::Vec2 point) const {
  const Engine::Widget* t = target.Get();
  return !t || !t->WorldRect().Contains(point);
}

}  // namespace Brisko
