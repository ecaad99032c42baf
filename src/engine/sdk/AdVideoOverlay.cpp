/*
 * Builds and drives the widgets of a rewarded video on screen. The constructor assembles the whole
 * tree detached, then attaches it to the parent or the current scene and keeps only a weak
 * reference. Later updates look widgets up by name under that root, so they turn into no-ops once
 * it is gone.
 */
#include "AdVideoOverlay.h"

#include "engine/scene/Scene.h"
#include "engine/scene/Widget.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Engine {

namespace {

Widget* Panel(Widget* parent, const char* name, Vec2 position, Vec2 size, Color colour) {
  Widget* w = parent->CreateChild(name);
  w->Rect.AnchoredPosition = position;
  w->Rect.SizeDelta = size;
  w->AddComponent<UI::Image>()->Tint = colour;
  return w;
}

UI::Text* Label(Widget* parent, const char* name, const std::string& text, int size, Color colour) {
  Widget* w = parent->CreateChild(name);
  w->Rect = RectTransform::Stretch();
  auto* label = w->AddComponent<UI::Text>();
  label->Value = text;
  label->FontSize = size;
  label->Tint = colour;
  return label;
}

Widget* ButtonWidget(Widget* parent, const char* name, const std::string& caption, Vec2 position,
                     std::function<void()> action) {
  // The button reuses the panel's image as its background, and its caption is a stretched child
  // named "Text".
  Widget* w = Panel(parent, name, position, {360, 130}, Color{255, 255, 255, 235});
  auto* button = w->AddComponent<UI::Button>();
  button->OnClick.Add(Delegate<void()>::FromCallable(std::move(action)));
  Label(w, "Text", caption, 52, Color{40, 40, 48, 255});
  return w;
}

}  // namespace

AdVideoOverlay::AdVideoOverlay(Widget* parent, std::function<void()> onSkip, std::function<void()> onClose) {
  // Owned here until it is attached, so the early return below frees the whole tree.
  std::unique_ptr<Widget> owned = std::make_unique<Widget>("AdOverlay");
  Widget* root = owned.get();
  root->Rect = RectTransform::Stretch();
  // The cover takes every touch, so nothing below reacts while the video is on screen.
  root->AddComponent<UI::Image>()->Tint = Color{12, 12, 18, 235};
  Widget* video = Panel(root, "Video", {0, -140}, {960, 540}, Color{46, 92, 140, 255});
  Label(video, "Caption", "广告", 96, Color{255, 255, 255, 255});
  Widget* countdown = root->CreateChild("Countdown");
  countdown->Rect.AnchoredPosition = {0, 260};
  countdown->Rect.SizeDelta = {960, 100};
  Label(countdown, "Text", "", 56, Color{255, 255, 255, 255});
  ButtonWidget(root, "BtnSkip", "跳过", {0, 480}, std::move(onSkip));
  // Sits at the same position as the skip button but starts inactive; ShowRewarded swaps the two.
  ButtonWidget(root, "BtnClose", "关闭", {0, 480}, std::move(onClose))->SetActive(false);

  if (parent) {
    parent->AddChild(std::move(owned));
  } else if (Scene* scene = Scene::Current()) {
    scene->AddRoot(std::move(owned));
  } else {
    return;  // nowhere to draw: the video plays unseen
  }
  // Ownership has moved to the parent or scene, which may destroy the widget before this object
  // does.
  _root = WeakWidget(root);
}

AdVideoOverlay::~AdVideoOverlay() {
  Scene::Destroy(_root.Get());
}

void AdVideoOverlay::SetCountdown(const std::string& text) {
  Widget* root = _root.Get();
  // The path must match the names given in the constructor; a renamed widget would silently stop
  // the countdown from updating.
  Widget* label = root ? root->Find("Countdown/Text") : nullptr;
  if (auto* t = label ? label->GetComponent<UI::Text>() : nullptr) t->Value = text;
}

void AdVideoOverlay::ShowSecondsLeft(int seconds) {
  SetCountdown(std::to_string(seconds) + " 秒后获得奖励");
}

void AdVideoOverlay::ShowRewarded() {
  SetCountdown("已获得奖励");
  Widget* root = _root.Get();
  // The root may have been destroyed together with its scene, or never attached.
  if (!root) return;
  if (Widget* skip = root->Find("BtnSkip")) skip->SetActive(false);
  if (Widget* close = root->Find("BtnClose")) close->SetActive(true);
}

}  // namespace Engine
