/*
 * Blocks and dims a button for a short time after a click, with Update counting down the hold that
 * OnClick starts.
 */
#include "client/ui/widgets/MyButton.h"

#include "engine/core/Time.h"
#include "engine/scene/Widget.h"

namespace Brisko {

void MyButton::Start() {
  Btn = Owner() ? Owner()->GetComponent<Engine::UI::Button>() : nullptr;
  if (!Btn) return;
  // The delegate may outlive this component, so it looks it up again on each click.
  const Engine::ComponentRef<MyButton> self(this);
  Btn->OnClick.Add(Engine::Delegate<void()>::FromCallable([self] {
    if (MyButton* me = self.Get()) me->OnClick();
  }));
}

void MyButton::OnClick() {
  if (!Btn) return;
  isClick = true;
  Btn->Interactable = false;
  _alpha = Owner()->Alpha;
  Owner()->Alpha = _alpha * kHeldAlpha;
}

void MyButton::Update() {
  if (!isClick) return;
  tempTime += Engine::Time::DeltaTime();
  if (tempTime <= kHoldSeconds) return;
  tempTime = 0;
  if (Btn) Btn->Interactable = true;
  Owner()->Alpha = _alpha;
  isClick = false;
}

}  // namespace Brisko
