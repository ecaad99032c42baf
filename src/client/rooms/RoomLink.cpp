#include "client/rooms/RoomLink.h"

#include <algorithm>

#include "client/battle/BattleSystem.h"
#include "client/common/Constant.h"
#include "client/framework/GameContext.h"
#include "engine/net/PageAddress.h"
#include "engine/platform/RoundedPicture.h"
#include "engine/platform/Toast.h"
#include "engine/scene/Widget.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Brisko {

namespace {

// Room numbers are the server's six-digit ones; a few more digits are let through, nothing else.
constexpr size_t kLongestRoomNumber = 9;

bool RoomNumber(const std::string& text) {
  return !text.empty() && text.size() <= kLongestRoomNumber &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// Whether this page load's offer has been made (or there was none to make).
bool& OfferTaken() {
  static bool taken = false;
  return taken;
}

std::optional<std::string>& Prefill() {
  static std::optional<std::string> room;
  return room;
}

// Keeps the button to private rooms, the only ones a friend can join, and just after the number's digits
// (about 28 units each at the number's size).
class RoomLinkButton final : public Engine::ClonableComponent<RoomLinkButton> {
 public:
  std::string TypeName() const override { return "RoomLinkButton"; }
  Engine::UI::Text* Number = nullptr;
  Engine::Widget* Button = nullptr;

  void Update() override {
    if (!Number || !Button) return;
    auto* context = Velmora::Core::GameContext::Instance();
    auto* battle = context ? context->GetSystem<BattleSystem>() : nullptr;
    const bool shown = battle && RoomNumber(Number->Value) &&
                       battle->MyCurrentRoomType == static_cast<int32_t>(Constant::RoomType::CustomRoom);
    if (Button->ActiveSelf() != shown) Button->SetActive(shown);
    Button->Rect.AnchoredPosition.X = 28.0f * static_cast<float>(Number->Value.size()) + 12;
  }
};

}  // namespace

std::string RoomLink::For(const std::string& roomId, const std::string& pageUrl) {
  if (pageUrl.empty() || !RoomNumber(roomId)) return {};
  return pageUrl.substr(0, pageUrl.find('#')) + "#room=" + roomId;
}

std::optional<std::string> RoomLink::RoomIn(const std::string& fragment) {
  // The fragment may carry other settings beside the room: "a=1&room=424242".
  size_t start = 0;
  while (start <= fragment.size()) {
    size_t end = fragment.find('&', start);
    if (end == std::string::npos) end = fragment.size();
    const std::string item = fragment.substr(start, end - start);
    if (item.rfind("room=", 0) == 0 && RoomNumber(item.substr(5))) return item.substr(5);
    start = end + 1;
  }
  return std::nullopt;
}

void RoomLink::AddCopyButton(Engine::UI::Text* roomNumber) {
  if (!roomNumber || !Engine::PageAddress::InBrowser()) return;
  Engine::Widget* owner = roomNumber->Owner();
  if (!owner || owner->Find(kButtonName)) return;
  Engine::Widget* button = owner->CreateChild(kButtonName);
  button->Rect.AnchorMin = button->Rect.AnchorMax = {0, 0.5f};
  button->Rect.Pivot = {0, 0.5f};
  button->Rect.AnchoredPosition = {180, 0};
  button->SetActive(false);
  auto* keeper = owner->AddComponent<RoomLinkButton>();
  keeper->Number = roomNumber;
  keeper->Button = button;
  button->Rect.SizeDelta = {170, 60};
  auto* image = button->AddComponent<Engine::UI::Image>();
  image->SpriteRef = Engine::RoundedPicture::Get(24);
  image->Slice = {24, 24, 24, 24};
  image->Tint = {90, 46, 12, 255};
  Engine::Widget* caption = button->CreateChild("Text");
  caption->Rect = Engine::RectTransform::Stretch();
  auto* text = caption->AddComponent<Engine::UI::Text>();
  text->Value = "复制链接";
  text->FontSize = 32;
  text->Tint = {255, 255, 255, 255};
  // The number is read when tapped: the screen shows the room it is in now.
  const Engine::ComponentRef<Engine::UI::Text> number(roomNumber);
  button->AddComponent<Engine::UI::Button>()->OnClick.Add(Engine::Delegate<void()>::FromCallable([number] {
    Engine::UI::Text* shown = number.Get();
    const std::string link = shown ? For(shown->Value, Engine::PageAddress::PageUrl()) : std::string();
    if (link.empty()) return;
    Engine::Toast::Show(Engine::PageAddress::CopyText(link) ? "房间链接已复制" : link);
  }));
}

std::optional<std::string> RoomLink::TakeOffer() {
  if (OfferTaken() || !Engine::PageAddress::InBrowser()) return std::nullopt;
  OfferTaken() = true;
  Prefill() = RoomIn(Engine::PageAddress::Fragment());
  return Prefill();
}

std::optional<std::string> RoomLink::TakePrefill() {
  std::optional<std::string> room;
  room.swap(Prefill());
  return room;
}

}  // namespace Brisko
