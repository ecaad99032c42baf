/*
 * Shows short messages one at a time in a rounded pill over the scene. The static calls find the
 * overlay by its root's name in the current scene, and showing a message creates it when missing.
 * Enqueue only queues; Update removes an expired pill and presents the next message. Queue,
 * history and pill belong to the overlay, not to the static class.
 */
#include "engine/platform/Toast.h"

#include <algorithm>
#include <cmath>

#include "log/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/RoundedPicture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Engine {

namespace {
constexpr const char* kRootName = "ToastRoot";
constexpr int kFontSize = 40;
constexpr float kRadius = 32;

// A rough width of one line of text, wide enough for CJK glyphs.
float LineWidth(const std::string& text) {
  float width = 0;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    // The lead byte of a UTF-8 sequence gives its length. Every multi-byte character counts as
    // wide: at size 40 an "a" adds 23.2 and a three-byte glyph 40.8.
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    width += length == 1 ? kFontSize * 0.58f : kFontSize * 1.02f;
    i += length;
  }
  return width;
}

// Gives null without a scene, in which case Show drops the message. Callers that only ask pass
// false, so that a query does not add a root to the scene.
ToastOverlay* Overlay(bool create) {
  Scene* scene = Scene::Current();
  if (!scene) return nullptr;
  if (Widget* root = scene->FindRoot(kRootName)) return root->GetComponent<ToastOverlay>();
  if (!create) return nullptr;
  Widget* root = scene->CreateRoot(kRootName);
  root->Rect = RectTransform::Stretch();
  return root->AddComponent<ToastOverlay>();
}
}  // namespace

void Toast::Show(const std::string& message, double seconds) {
  if (ToastOverlay* overlay = Overlay(true)) overlay->Enqueue(message, seconds);
}

std::string Toast::Showing() {
  ToastOverlay* overlay = Overlay(false);
  return overlay ? overlay->Showing() : std::string();
}

std::vector<std::string> Toast::History() {
  ToastOverlay* overlay = Overlay(false);
  return overlay ? overlay->History() : std::vector<std::string>{};
}

void ToastOverlay::Enqueue(std::string message, double seconds) {
  // A message already showing or waiting is ignored, along with its new duration; the time on
  // screen is not extended.
  if (Showing() == message) return;
  for (const Pending& waiting : _queue)
    if (waiting.Message == message) return;
  if (_queue.size() >= kMostWaiting) {
    // Said when the next one shows, so a flood makes a log line per toast, not per message.
    ++_dropped;
    // The oldest waiting message gives way to the new one.
    _queue.pop_front();
  }
  _queue.push_back({std::move(message), seconds});
}

// Reads the text back from the pill's first child, so Present must keep the label as the first
// child it creates.
std::string ToastOverlay::Showing() const {
  Widget* pill = _pill.Get();
  const UI::Text* text = pill && pill->ChildCount() ? pill->Child(0)->GetComponent<UI::Text>() : nullptr;
  return text ? text->Value : std::string();
}

void ToastOverlay::Update() {
  const double now = Time::TimeSinceStart();
  // The handle is cleared at once, so the next message can be presented in this same update.
  if (_pill.Get() && now >= _hideAt) {
    Scene::Destroy(_pill.Get());
    _pill = {};
  }
  if (_pill.Get() || _queue.empty()) return;
  Pending next = std::move(_queue.front());
  _queue.pop_front();
  // Time counts from when the message appears, not from when it was queued.
  _hideAt = now + next.Seconds;
  Present(next);
}

void ToastOverlay::Present(const Pending& next) {
  if (_dropped > 0) {
    Log::Warning("[Toast] " + std::to_string(_dropped) + " messages dropped: too many were waiting");
    _dropped = 0;
  }
  if (_history.size() >= kHistoryKept) _history.erase(_history.begin());
  _history.push_back(next.Message);
  Widget* pill = Owner()->CreateChild("Toast");
  pill->Rect.AnchorMin = pill->Rect.AnchorMax = {0.5f, 1.0f};
  pill->Rect.Pivot = {0.5f, 1.0f};
  pill->Rect.AnchoredPosition = {0, -300};
  constexpr float kMaxWidth = 900;
  const float line = LineWidth(next.Message);
  const float lines = std::max(1.0f, std::ceil(line / kMaxWidth));
  // A line estimated at 1000 units needs ceil(1000 / 900) = 2 lines: the pill is 900 + 64 + 24 =
  // 988 wide and 2 * 56 + 36 = 148 high. The label gives up 64 of that width, which leaves the
  // text 24 more than the width the estimate wraps at.
  pill->Rect.SizeDelta = {std::min(line, kMaxWidth) + 2 * kRadius + 24, lines * kFontSize * 1.4f + 2 * 18};
  auto* back = pill->AddComponent<UI::Image>();
  back->SpriteRef = RoundedPicture::Get(static_cast<int>(kRadius));
  back->Slice = {kRadius, kRadius, kRadius, kRadius};
  back->Tint = {40, 28, 18, 225};
  back->RaycastTarget = false;
  Widget* label = pill->CreateChild("Text");
  label->Rect = RectTransform::Stretch();
  label->Rect.SizeDelta = {-2 * kRadius, 0};
  auto* text = label->AddComponent<UI::Text>();
  text->Value = next.Message;
  text->FontSize = kFontSize;
  text->Tint = {255, 255, 255, 255};
  text->Wrap = true;
  _pill = WeakWidget(pill);
}

}  // namespace Engine
