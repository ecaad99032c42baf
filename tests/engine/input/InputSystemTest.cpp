#include <gtest/gtest.h>

#include "engine/input/InputSystem.h"
#include "engine/scene/Orientation.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchFilter.h"
#include "support/LogCapture.h"

namespace {

using Engine::Vec2;
using Engine::Widget;
namespace UI = Engine::UI;

// Lets touches through inside a hole, as the tutorial's highlight does.
class Hole final : public Engine::ClonableComponent<Hole, UI::TouchFilter> {
 public:
  std::string TypeName() const override { return "Hole"; }
  bool IsRaycastLocationValid(Vec2 p) const override { return !hole.Contains(p); }
  Engine::RectF hole;
};

class InputSystemTest : public ::testing::Test {
 protected:
  Widget* AddButton(Widget* parent, const std::string& name, Vec2 pos, int* clicks) {
    Widget* w = parent->CreateChild(name);
    w->Rect.AnchoredPosition = pos;
    w->Rect.SizeDelta = {200, 100};
    w->AddComponent<UI::Image>();
    auto* b = w->AddComponent<UI::Button>();
    b->OnClick.Add(Engine::Delegate<void()>::FromCallable([clicks] { ++*clicks; }));
    return w;
  }
  Vec2 Centre(Widget* w) { return w->WorldRect().Center(); }

  Engine::Scene scene{nullptr};
  Engine::InputSystem input{&scene};
  Widget* root = [this] {
    Widget* r = scene.CreateRoot("UIRoot");
    r->Rect = Engine::RectTransform::Stretch();
    return r;
  }();
};

TEST_F(InputSystemTest, AClickIsAPressAndReleaseOnTheSameInteractableButton) {
  int a = 0, b = 0;
  Widget* btnA = AddButton(root, "A", {0, 0}, &a);
  Widget* btnB = AddButton(root, "B", {0, 300}, &b);
  input.Tap(Centre(btnA));
  EXPECT_EQ(a, 1);

  input.PointerDown(Centre(btnA));  // press on A, let go on B: nothing
  input.PointerUp(Centre(btnB));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);

  btnA->GetComponent<UI::Button>()->Interactable = false;
  input.Tap(Centre(btnA));
  EXPECT_EQ(a, 1);

  input.PointerDown(Centre(btnB));  // made non-interactable while held
  btnB->GetComponent<UI::Button>()->Interactable = false;
  input.PointerUp(Centre(btnB));
  EXPECT_EQ(b, 0);
}

// What a screen does with a click or a keystroke is its own affair: when it fails, the failure is
// logged and the pointer and the game go on.
TEST_F(InputSystemTest, AFailingHandlerIsLoggedAndInputGoesOn) {
  BriskoTestSupport::LogCapture log;
  int clicks = 0;
  Widget* bad = AddButton(root, "Bad", {0, 0}, &clicks);
  bad->GetComponent<UI::Button>()->OnClick.Add(
      Engine::Delegate<void()>::FromCallable([] { throw std::runtime_error("no such room"); }));
  Widget* good = AddButton(root, "Good", {0, 300}, &clicks);
  Widget* fieldWidget = root->CreateChild("Name");
  fieldWidget->Rect.AnchoredPosition = {0, -300};
  fieldWidget->Rect.SizeDelta = {200, 100};
  fieldWidget->AddComponent<UI::Image>();
  auto* field = fieldWidget->AddComponent<UI::InputField>();
  field->OnValueChanged.Add(Engine::Delegate<void(const std::string&)>::FromCallable(
      [](const std::string&) { throw std::runtime_error("bad name"); }));

  EXPECT_NO_THROW(input.Tap(Centre(bad)));
  EXPECT_EQ(clicks, 1);  // the bad button's first action ran
  EXPECT_TRUE(log.Contains("no such room")) << "the failure is logged";
  input.Tap(Centre(good));
  EXPECT_EQ(clicks, 2);

  input.Tap(Centre(fieldWidget));
  EXPECT_NO_THROW(input.TextInput("a"));
  EXPECT_TRUE(log.Contains("bad name"));
  EXPECT_EQ(input.Focused(), field);
}

TEST_F(InputSystemTest, TheTopmostRaycastTargetTakesThePointer) {
  int under = 0, over = 0;
  Widget* below = AddButton(root, "Below", {0, 0}, &under);
  Widget* cover = root->CreateChild("Cover");
  cover->Rect = Engine::RectTransform::Stretch();
  auto* coverImage = cover->AddComponent<UI::Image>();

  input.Tap(Centre(below));
  EXPECT_EQ(under, 0);
  EXPECT_EQ(input.Raycast(Centre(below)).HitWidget, cover);

  coverImage->RaycastTarget = false;  // drawn but not hit
  input.Tap(Centre(below));
  EXPECT_EQ(under, 1);

  coverImage->RaycastTarget = true;
  cover->Tag = Engine::InputSystem::kPassThroughTag;  // a passing mask
  input.Tap(Centre(below));
  EXPECT_EQ(under, 2);

  cover->Tag.clear();
  cover->SetActive(false);
  input.Tap(Centre(below));
  EXPECT_EQ(under, 3);

  cover->SetActive(true);
  auto* hole = cover->AddComponent<Hole>();
  hole->hole = below->WorldRect();
  input.Tap(Centre(below));
  EXPECT_EQ(under, 4);
  input.Tap({10, 10});  // outside the hole the cover catches it
  EXPECT_EQ(input.Raycast({10, 10}).HitWidget, cover);

  // A child label without a raycast target still clicks its button.
  Widget* top = AddButton(root, "Top", {0, 600}, &over);
  top->CreateChild("Label")->AddComponent<UI::Text>()->Value = "确定";
  input.Tap(Centre(top));
  EXPECT_EQ(over, 1);
}

TEST_F(InputSystemTest, ATurnedButtonIsHitWhereItIsDrawn) {
  int clicks = 0, childClicks = 0;
  Widget* bar = AddButton(root, "Bar", {0, 0}, &clicks);  // 200 x 100 at the canvas centre (540, 960)
  bar->Rect.Rotation = 90;                                // now 100 wide and 200 tall
  EXPECT_EQ(input.Raycast({540, 1040}).HitWidget, bar) << "below the laid-out rect, inside the drawn one";
  EXPECT_EQ(input.Raycast({620, 960}).HitWidget, nullptr)
      << "inside the laid-out rect, outside the drawn one";
  // A child laid out right of the pivot is drawn, and hit, below it.
  Widget* knob = AddButton(bar, "Knob", {150, 0}, &childClicks);
  knob->Rect.SizeDelta = {40, 40};
  input.Tap({540, 1110});
  EXPECT_EQ(childClicks, 1);
  bar->Rect.Rotation = 0;
  bar->Rect.FlipX = true;  // mirrored: the knob is now left of the pivot
  input.Tap({390, 960});
  EXPECT_EQ(childClicks, 2);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(Engine::DrawnCenter(*knob), (Vec2{390, 960}));

  // A card of a fanned hand turns about its bottom edge: its middle is drawn away from where it lies.
  int fanned = 0;
  Widget* card = AddButton(root, "Card", {0, 400}, &fanned);
  card->Rect.Pivot = {0.5f, 1.0f};
  card->Rect.Rotation = 90;
  const Vec2 drawn = Engine::DrawnCenter(*card);
  EXPECT_NEAR(drawn.X, 590, 1e-3);
  EXPECT_NEAR(drawn.Y, 1360, 1e-3);
  input.Tap(drawn);
  EXPECT_EQ(fanned, 1);
}

TEST_F(InputSystemTest, DraggingAListScrollsItAndIsNoClick) {
  Widget* list = root->CreateChild("List");
  list->Rect.SizeDelta = {400, 400};
  list->AddComponent<UI::Image>();
  list->AddComponent<UI::ScrollRect>();
  Widget* content = list->CreateChild("Content");
  content->Rect.AnchorMin = content->Rect.AnchorMax = {0.5f, 0};
  content->Rect.Pivot = {0.5f, 0};
  content->Rect.SizeDelta = {400, 2000};
  int clicks = 0;
  Widget* item = AddButton(content, "Item", {0, 150}, &clicks);
  item->Rect.AnchorMin = item->Rect.AnchorMax = {0.5f, 0};  // near the top of the content, in view

  const Vec2 start = Centre(item);
  input.PointerDown(start);
  input.PointerMove({start.X, start.Y - 5});  // a wobble is still a tap
  input.PointerMove({start.X, start.Y - 120});
  input.PointerUp({start.X, start.Y - 120});
  EXPECT_EQ(clicks, 0);
  EXPECT_FLOAT_EQ(content->Rect.AnchoredPosition.Y, -120);

  input.PointerDown(Centre(item));
  input.PointerMove({Centre(item).X, Centre(item).Y - 5});
  input.PointerUp(Centre(item));
  EXPECT_EQ(clicks, 1);
}

// The battle board: a viewport that scrolls only vertically, its content smaller than the viewport
// on both axes, offset and scaled inside it, with a card button on it.
class FixedBoardTest : public InputSystemTest {
 protected:
  Widget* AddTopLeft(Widget* parent, const std::string& name, Vec2 pos, Vec2 size) {
    Widget* w = parent->CreateChild(name);
    w->Rect.AnchorMin = w->Rect.AnchorMax = {0, 0};
    w->Rect.Pivot = {0, 0};
    w->Rect.AnchoredPosition = pos;
    w->Rect.SizeDelta = size;
    return w;
  }

  Widget* view = [this] {
    Widget* v = AddTopLeft(root, "LayoutScrollView", {0, 452}, {1080, 1140});
    v->AddComponent<UI::Image>();
    auto* scroll = v->AddComponent<UI::ScrollRect>();
    scroll->ContentPath = "Layout";
    scroll->Vertical = true;
    scroll->Horizontal = false;
    return v;
  }();
  Widget* board = [this] {
    Widget* b = AddTopLeft(view, "Layout", {71, 8}, {1080, 1236});
    b->Rect.Scale = {0.92f, 0.92f};
    return b;
  }();
  int clicks = 0;
  Widget* card = [this] {
    Widget* c = AddTopLeft(board, "card", {300, 400}, {106, 120});
    c->AddComponent<UI::Image>();
    c->AddComponent<UI::Button>()->OnClick.Add(Engine::Delegate<void()>::FromCallable([this] { ++clicks; }));
    return c;
  }();
};

// A press and release on the board's empty space, with or without a wobble or a drag, leaves every
// card where it is, and the card is then hit where it is drawn.
TEST_F(FixedBoardTest, ABoardThatCannotScrollNeverMoves) {
  struct Gesture {
    const char* what;
    std::vector<Vec2> moves;  // from the press point
  };
  const Gesture gestures[] = {
      {"a tap", {}},
      {"a wobble below the drag threshold", {{5, 3}, {-4, 6}}},
      {"a drag sideways", {{-300, 0}}},
      {"a drag up and down", {{0, -200}, {0, 300}}},
  };
  const Vec2 empty{40, 500};
  ASSERT_EQ(input.Raycast(empty).Target, view->GetComponent<UI::ScrollRect>()) << "the fixture's empty spot";
  const Vec2 cardAt = Centre(card);
  for (const Gesture& g : gestures) {
    input.PointerDown(empty);
    for (Vec2 m : g.moves) input.PointerMove({empty.X + m.X, empty.Y + m.Y});
    const Vec2 last = g.moves.empty() ? Vec2{0, 0} : g.moves.back();
    input.PointerUp({empty.X + last.X, empty.Y + last.Y});
    EXPECT_EQ(board->Rect.AnchoredPosition, (Vec2{71, 8})) << g.what;
    EXPECT_EQ(Centre(card), cardAt) << g.what;
  }
  input.Tap(cardAt);
  EXPECT_EQ(clicks, 1);
}

// On a list that does scroll, a press and release in place is a tap: it neither scrolls nor pulls
// content that lies past its bounds back at a jump.
TEST_F(InputSystemTest, ATapOnAScrollAreaDoesNotMoveItsContent) {
  Widget* list = root->CreateChild("List");
  list->Rect.SizeDelta = {400, 400};
  list->AddComponent<UI::Image>();
  list->AddComponent<UI::ScrollRect>();
  Widget* content = list->CreateChild("Content");
  content->Rect.AnchorMin = content->Rect.AnchorMax = {0.5f, 0};
  content->Rect.Pivot = {0.5f, 0};
  content->Rect.SizeDelta = {400, 2000};
  content->Rect.AnchoredPosition = {0, 30};  // pulled a little past its start
  const Vec2 at = Centre(list);
  input.Tap(at);
  EXPECT_EQ(content->Rect.AnchoredPosition, (Vec2{0, 30}));
  input.PointerDown(at);
  input.PointerMove({at.X, at.Y - 8});
  input.PointerUp({at.X, at.Y - 8});
  EXPECT_EQ(content->Rect.AnchoredPosition, (Vec2{0, 30})) << "a wobble is a tap";
  input.PointerDown(at);
  input.PointerMove({at.X, at.Y - 100});
  input.PointerUp({at.X, at.Y - 100});
  EXPECT_EQ(content->Rect.AnchoredPosition, (Vec2{0, -70})) << "a real drag scrolls by its length";
}

// The wheel scrolls the list under the pointer, notch by notch, and nothing that cannot scroll.
TEST_F(FixedBoardTest, TheWheelScrollsTheListUnderThePointerOnly) {
  Widget* list = AddTopLeft(root, "List", {0, 0}, {1080, 400});
  list->AddComponent<UI::Image>();
  list->AddComponent<UI::ScrollRect>();
  Widget* content = AddTopLeft(list, "Content", {0, 0}, {1080, 2000});
  AddButton(content, "Row", {0, 0}, &clicks);  // rows of buttons, as in a ranking
  input.Wheel({540, 200}, {0, -2});
  EXPECT_EQ(content->Rect.AnchoredPosition, (Vec2{0, -2 * Engine::InputSystem::kWheelStep}));
  input.Wheel({540, 200}, {0, 1});
  EXPECT_EQ(content->Rect.AnchoredPosition, (Vec2{0, -Engine::InputSystem::kWheelStep}));
  input.Wheel({540, 200}, {0, 30});
  EXPECT_EQ(content->Rect.AnchoredPosition, (Vec2{0, 0})) << "the start stays covered";
  input.Wheel(Centre(card), {0, -3});
  EXPECT_EQ(board->Rect.AnchoredPosition, (Vec2{71, 8})) << "the board has nowhere to scroll";
  EXPECT_EQ(content->Rect.AnchoredPosition, (Vec2{0, 0})) << "only the list under the pointer";
  EXPECT_EQ(clicks, 0);
}

// A list longer than its viewport shows a bar along its edge, at the top while the start is in view
// and at the bottom at the end; a list that fits shows none.
TEST_F(InputSystemTest, AListThatHoldsMoreThanItShowsSaysSoWithABar) {
  Widget* list = root->CreateChild("List");
  list->Rect.SizeDelta = {400, 400};
  list->AddComponent<UI::Image>();
  auto* scroll = list->AddComponent<UI::ScrollRect>();
  Widget* content = list->CreateChild("Content");
  content->Rect.AnchorMin = content->Rect.AnchorMax = {0.5f, 0};
  content->Rect.Pivot = {0.5f, 0};
  content->Rect.SizeDelta = {400, 1600};  // four viewports long
  scroll->ShowIndicator();
  Widget* bar = list->Find(UI::ScrollRect::kIndicatorName);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->ActiveSelf());
  const Engine::RectF view = list->WorldRect();
  Engine::RectF at = bar->WorldRect();
  EXPECT_FLOAT_EQ(at.Y, view.Y) << "the start is in view";
  EXPECT_FLOAT_EQ(at.H, view.H / 4);
  EXPECT_GT(at.X, view.X + view.W / 2) << "along the right edge";
  EXPECT_FALSE(bar->GetComponent<UI::Image>()->RaycastTarget) << "it catches no press";
  EXPECT_EQ(bar->SiblingIndex(), 1u) << "drawn over the content";

  scroll->ScrollBy({0, -5000});
  scroll->ShowIndicator();
  at = bar->WorldRect();
  EXPECT_FLOAT_EQ(at.Y + at.H, view.Y + view.H) << "the end is in view";

  content->Rect.SizeDelta = {400, 300};
  content->Rect.AnchoredPosition = {0, 0};
  scroll->ShowIndicator();
  EXPECT_FALSE(bar->ActiveSelf()) << "all of it is in view";
}

// Enter goes to the focused field: one that acts on it gets its text and keeps the focus for the
// next line; one that does not ends its edit and lets the screen have the key, as it has Escape.
// While the IME composes, both keys are the IME's.
TEST_F(InputSystemTest, EnterSubmitsTheFocusedFieldAndOtherKeysGoToTheScreens) {
  std::vector<Engine::InputSystem::Key> keys;
  input.SetKeyHandler([&](Engine::InputSystem::Key k) { keys.push_back(k); });
  auto addField = [&](const std::string& name, Vec2 pos) {
    Widget* w = root->CreateChild(name);
    w->Rect.AnchoredPosition = pos;
    w->Rect.SizeDelta = {400, 100};
    w->AddComponent<UI::Image>();
    return w->AddComponent<UI::InputField>();
  };
  UI::InputField* chat = addField("Chat", {0, -300});
  UI::InputField* name = addField("Name", {0, 300});
  std::vector<std::string> sent;
  chat->OnSubmit.Add(Engine::Delegate<void(const std::string&)>::FromCallable(
      [&](const std::string& text) { sent.push_back(text); }));

  input.Tap(Centre(chat->Owner()));
  input.TextInput("hello");
  input.TextEditing("ni");
  input.KeyDown(Engine::InputSystem::Key::kEnter);
  EXPECT_TRUE(sent.empty()) << "the IME takes Enter while it composes";
  input.TextEditing("");
  input.KeyDown(Engine::InputSystem::Key::kEnter);
  EXPECT_EQ(sent, std::vector<std::string>{"hello"});
  EXPECT_EQ(input.Focused(), chat);
  EXPECT_TRUE(keys.empty()) << "the field took the key";

  input.Tap(Centre(name->Owner()));
  input.KeyDown(Engine::InputSystem::Key::kEnter);
  EXPECT_EQ(input.Focused(), nullptr);
  input.KeyDown(Engine::InputSystem::Key::kEscape);
  input.KeyDown(Engine::InputSystem::Key::kEnter);
  EXPECT_EQ(keys, (std::vector<Engine::InputSystem::Key>{Engine::InputSystem::Key::kEnter,
                                                         Engine::InputSystem::Key::kEscape,
                                                         Engine::InputSystem::Key::kEnter}));
}

TEST_F(InputSystemTest, ASliderFollowsThePointer) {
  Widget* w = root->CreateChild("Volume");
  w->Rect.SizeDelta = {1000, 40};  // x from 40 to 1040
  w->AddComponent<UI::Image>();
  auto* slider = w->AddComponent<UI::Slider>();
  input.PointerDown({290, 960});
  EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
  input.PointerMove({790, 960});
  input.PointerUp({2000, 960});
  EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
}

TEST_F(InputSystemTest, APressFocusesAFieldThatThenTakesTypingAndComposition) {
  Widget* w = root->CreateChild("NameInput");
  w->Rect.SizeDelta = {400, 80};
  w->AddComponent<UI::Image>();
  auto* field = w->AddComponent<UI::InputField>();
  std::vector<std::pair<bool, Engine::RectF>> host;
  input.SetTextInputHost([&](bool active, const Engine::RectF& r) { host.emplace_back(active, r); });

  input.TextInput("ignored");  // nothing has focus yet
  input.Tap(Centre(w));
  EXPECT_EQ(input.Focused(), field);
  ASSERT_EQ(host.size(), 1u);
  EXPECT_TRUE(host[0].first);
  EXPECT_EQ(host[0].second, w->WorldRect());  // the IME window goes to the field

  input.TextEditing("wan");
  EXPECT_EQ(field->Composition(), "wan");
  input.Backspace();  // edits the composition, which the IME owns
  input.TextInput("玩家");
  input.Backspace();
  EXPECT_EQ(field->Value(), "玩");

  input.Tap({5, 5});  // pressing elsewhere ends editing
  EXPECT_EQ(input.Focused(), nullptr);
  EXPECT_FALSE(field->Focused());
  EXPECT_FALSE(host.back().first);
}

TEST_F(InputSystemTest, FocusIsDroppedWhenTheFieldIsDestroyed) {
  Widget* w = root->CreateChild("NameInput");
  auto* field = w->AddComponent<UI::InputField>();
  input.SetFocus(field);
  scene.DestroyImmediate(w);
  EXPECT_EQ(input.Focused(), nullptr);
  input.TextInput("x");  // must not touch the dead field
}

}  // namespace

namespace {

class ButtonPressTest : public InputSystemTest {};

// A held button shows darker; releasing it gives its colour back before the click runs, so a click
// that recolours the button keeps the new colour.
TEST_F(ButtonPressTest, AHeldButtonIsDarkerAndAClickMayRecolourIt) {
  int clicks = 0;
  Widget* w = AddButton(root, "Tab", {0, 0}, &clicks);
  auto* image = w->GetComponent<UI::Image>();
  image->Tint = {200, 100, 50, 255};
  input.PointerDown(Centre(w));
  EXPECT_EQ(image->Tint, (Engine::Color{160, 80, 40, 255}));
  input.PointerUp(Centre(w));
  EXPECT_EQ(image->Tint, (Engine::Color{200, 100, 50, 255}));
  EXPECT_EQ(clicks, 1);

  w->GetComponent<UI::Button>()->OnClick.Add(Engine::Delegate<void()>::FromCallable([image] {
    image->Tint = {10, 20, 30, 255};
  }));
  input.PointerDown(Centre(w));
  input.PointerUp(Centre(w));
  EXPECT_EQ(image->Tint, (Engine::Color{10, 20, 30, 255}));

  // Released away from the button: no click, colour back all the same.
  input.PointerDown(Centre(w));
  input.PointerUp({1070, 1900});
  EXPECT_EQ(image->Tint, (Engine::Color{10, 20, 30, 255}));
  EXPECT_EQ(clicks, 2);
}

}  // namespace
