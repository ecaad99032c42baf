/*
 * Exercises UI components on small widget trees without a scene or an application. The tests call
 * the components directly with typed text, values, pointer releases, scroll distances or elapsed
 * seconds, then check the widget's state and the events that were raised. Listeners collect the
 * reported values in a vector, which shows how often an event fired as well as what it carried.
 * Time passes only through Advance, so the animation results can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "engine/scene/Widget.h"
#include "engine/ui/Animator.h"
#include "engine/ui/HorizontalTween.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace {

using Engine::Vec2;
using Engine::Widget;
namespace UI = Engine::UI;

// An input field with the children it works with. They are created before the component and not
// handed to it, so the field has to find them in the tree. The listener captures this, so a Field
// must stay where it was built and not be copied or moved.
struct Field {
  Widget root{"NameInput"};
  UI::InputField* field;
  UI::Text* label;
  Widget* placeholder;
  std::vector<std::string> changes;
  Field(int limit, UI::InputField::ContentType content = UI::InputField::ContentType::kStandard) {
    label = root.CreateChild("Text")->AddComponent<UI::Text>();
    placeholder = root.CreateChild("Placeholder");
    field = root.AddComponent<UI::InputField>();
    // A limit of 0 means no limit, as the "plain" case shows.
    field->CharacterLimit = limit;
    field->Content = content;
    field->OnValueChanged.Add(Engine::Delegate<void(const std::string&)>::FromCallable(
        [this](const std::string& t) { changes.push_back(t); }));
  }
};

TEST(InputFieldTest, TypingIsFilteredAndLimitedByCodePoints) {
  struct Case {
    const char* what;
    int limit;
    UI::InputField::ContentType content;
    std::vector<std::string> typed;
    std::string expected;
  };
  using CT = UI::InputField::ContentType;
  // Characters are counted as code points: "房间号" is three of them in nine bytes, so a limit of 3
  // takes it whole and refuses the next. In the last row \xE6 opens a three-byte sequence that has
  // only one byte following, so the fragment is dropped and the y after it is kept. For integers
  // the numeral "四" is dropped like a letter.
  const Case cases[] = {
      {"plain", 0, CT::kStandard, {"ab", "c"}, "abc"},
      {"limit counts characters, not bytes", 3, CT::kStandard, {"房间号", "码"}, "房间号"},
      {"a run is cut at the limit", 4, CT::kStandard, {"ab", "cdef"}, "abcd"},
      {"digits only", 0, CT::kInteger, {"12a3", "四5"}, "1235"},
      {"single line", 0, CT::kStandard, {"a\nb\r"}, "ab"},
      {"broken UTF-8 is dropped", 0, CT::kStandard, {std::string("x\xE6\x88") + "y"}, "xy"},
  };
  for (const Case& c : cases) {
    Field f(c.limit, c.content);
    for (const std::string& run : c.typed) f.field->Type(run);
    EXPECT_EQ(f.field->Value(), c.expected) << c.what;
    EXPECT_EQ(f.label->Value, c.expected) << c.what;
  }
}

TEST(InputFieldTest, BackspaceCompositionAndEndEdit) {
  Field f(0);
  f.field->Type("房间");
  f.field->Backspace();
  EXPECT_EQ(f.field->Value(), "房");  // one character, three bytes
  // The event carries the whole new text after an edit, not the part that was added or removed.
  EXPECT_EQ(f.changes, (std::vector<std::string>{"房间", "房"}));

  f.field->SetFocused(true);
  f.field->SetComposition("jian");
  EXPECT_EQ(f.field->Value(), "房");
  // Text still being composed appears in the label only; Value stays as it was until the input
  // method commits.
  EXPECT_EQ(f.label->Value, "房jian");
  EXPECT_FALSE(f.placeholder->ActiveSelf());
  f.field->Type("间");  // the IME commits
  EXPECT_EQ(f.label->Value, "房间");
  // Two edits before and the commit make three; the composition raised no event.
  EXPECT_EQ(f.changes.size(), 3u);

  std::vector<std::string> ended;
  f.field->OnEndEdit.Add(Engine::Delegate<void(const std::string&)>::FromCallable(
      [&](const std::string& t) { ended.push_back(t); }));
  f.field->SetFocused(false);
  EXPECT_EQ(ended, std::vector<std::string>{"房间"});
  f.field->SetText("");
  // The placeholder returns because the field is now both empty and out of focus.
  EXPECT_TRUE(f.placeholder->ActiveSelf());
}

TEST(SliderTest, ValueIsClampedAndChangesAreReportedOnce) {
  Widget w("Volume");
  Widget* fill = w.CreateChild("Fill");
  auto* slider = w.AddComponent<UI::Slider>();
  std::vector<float> seen;
  slider->OnValueChanged.Add(
      Engine::Delegate<void(float)>::FromCallable([&](float v) { seen.push_back(v); }));
  slider->SetValue(0.25f);
  slider->SetValue(0.25f);
  slider->SetValue(7);
  slider->SetValue(-1);
  // Four calls give three events: the repeated 0.25 changes nothing, 7 is clamped to 1 and -1 to
  // 0, and the clamped values are the ones reported.
  EXPECT_EQ(seen, (std::vector<float>{0.25f, 1.0f, 0.0f}));
  slider->SetValueWithoutNotify(0.5f);
  EXPECT_EQ(seen.size(), 3u);
  // Setting the value quietly still moves the fill, whose right anchor is the value as a share of
  // the bar.
  EXPECT_FLOAT_EQ(fill->Rect.AnchorMax.X, 0.5f);
}

// The knob of a switch sits at either end as the value says, keeping its size and height.
TEST(SliderTest, TheHandleFollowsTheValue) {
  Widget w("MusicToggle");
  w.Rect.SizeDelta = {320, 48};
  w.CreateChild("Fill");
  Widget* handle = w.CreateChild("Handle");
  handle->Rect.SizeDelta = {88, 88};
  auto* slider = w.AddComponent<UI::Slider>();
  const Engine::RectF bar = w.LocalRect();
  for (float value : {1.0f, 0.0f, 0.25f}) {
    slider->SetValue(value);
    const Engine::RectF knob = handle->LocalRect();
    // At 0.25 the knob's centre lies 80 of the 320 units from the left end. At 0 and 1 it sits on
    // the bar's edge, so half of the 88-wide knob sticks out.
    EXPECT_FLOAT_EQ(knob.Center().X, bar.X + 320 * value) << value;
    EXPECT_FLOAT_EQ(knob.Center().Y, bar.Center().Y) << value;
    EXPECT_FLOAT_EQ(knob.W, 88) << value;
  }
}

TEST(ToggleTest, AReleaseOverItFlipsItAndShowsTheCheckmark) {
  Widget w("Music");
  Widget* mark = w.CreateChild("Checkmark");
  auto* toggle = w.AddComponent<UI::Toggle>();
  std::vector<bool> seen;
  toggle->OnValueChanged.Add(Engine::Delegate<void(bool)>::FromCallable([&](bool v) { seen.push_back(v); }));
  toggle->OnPointerUp({}, true);
  // The second argument says whether the pointer was still over the toggle; a release elsewhere
  // must not flip it back.
  toggle->OnPointerUp({}, false);
  EXPECT_TRUE(toggle->IsOn());
  EXPECT_TRUE(mark->ActiveSelf());
  toggle->Interactable = false;
  toggle->OnPointerUp({}, true);
  // One event in all: neither the release outside nor the one while not interactable was reported.
  EXPECT_EQ(seen, std::vector<bool>{true});
}

TEST(ScrollRectTest, ContentMovesOnItsAxisAndStaysWithinBounds) {
  Widget root("Root");
  root.Rect = Engine::RectTransform::Stretch();
  Widget* view = root.CreateChild("List");
  view->Rect.SizeDelta = {400, 400};
  Widget* content = view->CreateChild("Content");
  // Anchor and pivot both sit at the top centre, so position 0 means that the tops meet, and
  // scrolling down the list makes y negative.
  content->Rect.AnchorMin = content->Rect.AnchorMax = {0.5f, 0};
  content->Rect.Pivot = {0.5f, 0};
  content->Rect.SizeDelta = {400, 1000};  // 600 longer than the viewport
  auto* scroll = view->AddComponent<UI::ScrollRect>();
  scroll->ScrollBy({50, -200});
  EXPECT_EQ(content->Rect.AnchoredPosition, (Vec2{0, -200}));  // vertical only
  scroll->ScrollBy({0, -1000});
  // The lowest position is the viewport's height less the content's, 400 - 1000 = -600, so the sum
  // of -1200 is held there.
  EXPECT_EQ(content->Rect.AnchoredPosition, (Vec2{0, -600}));  // the end stays covered
  scroll->ScrollBy({0, 5000});
  EXPECT_EQ(content->Rect.AnchoredPosition, (Vec2{0, 0}));  // the start stays covered
}

TEST(AnimatorTest, PlaysANamedStateToItsEndPose) {
  Widget w("Card");
  auto* animator = w.AddComponent<UI::Animator>();
  UI::AnimationClip clip;
  clip.Duration = 0.2f;
  clip.ScaleFrom = Vec2{1, 1};
  clip.ScaleTo = Vec2{2, 2};
  clip.MoveBy = Vec2{0, -100};
  clip.AlphaFrom = 1;
  clip.AlphaTo = 0;
  clip.RotationTo = 360;
  clip.TintFrom = Engine::Color{255, 255, 255, 255};
  clip.TintTo = Engine::Color{255, 55, 55, 255};
  animator->States["clearCard"] = clip;
  std::vector<std::string> finished;
  animator->OnFinished.Add(Engine::Delegate<void(const std::string&)>::FromCallable(
      [&](const std::string& s) { finished.push_back(s); }));

  // An unknown state is refused with false and starts nothing.
  EXPECT_FALSE(animator->Play("missing"));
  ASSERT_TRUE(animator->Play("clearCard"));
  // Half of the 0.2 seconds puts the values halfway: scale 1.5, a move of -50, alpha 0.5, rotation
  // 180, and green and blue at (255 + 55) / 2 = 155.
  animator->Advance(0.1f);
  EXPECT_NEAR(w.Rect.Scale.X, 1.5f, 1e-4);
  EXPECT_NEAR(w.Rect.AnchoredPosition.Y, -50, 1e-3);
  EXPECT_NEAR(w.Alpha, 0.5f, 1e-4);
  EXPECT_NEAR(w.Rect.Rotation, 180, 1e-3);
  EXPECT_EQ(w.Tint, (Engine::Color{255, 155, 155, 255}));
  // Overshoots to 0.3 seconds. The pose must stop exactly at the end values, and the finish is
  // reported once.
  animator->Advance(0.2f);
  EXPECT_FALSE(animator->IsPlaying());
  EXPECT_EQ(w.Rect.Scale, (Vec2{2, 2}));
  EXPECT_FLOAT_EQ(w.Alpha, 0);
  EXPECT_FLOAT_EQ(w.Rect.Rotation, 360);
  EXPECT_EQ(w.Tint, (Engine::Color{255, 55, 55, 255}));
  EXPECT_EQ(finished, std::vector<std::string>{"clearCard"});
}

TEST(AnimatorTest, AYoyoStateReturnsToWhereItStarted) {
  Widget w("Card");
  auto* animator = w.AddComponent<UI::Animator>();
  UI::AnimationClip tap;
  tap.Yoyo = true;
  tap.ScaleTo = Vec2{1.2f, 1.2f};
  animator->States["card"] = tap;
  animator->Play("card");
  // A yoyo clip fits the way out and the way back into one Duration, so the peak comes at the
  // half.
  animator->Advance(tap.Duration / 2);
  EXPECT_NEAR(w.Rect.Scale.X, 1.2f, 1e-4);
  animator->Advance(tap.Duration);
  EXPECT_EQ(w.Rect.Scale, (Vec2{1, 1}));
}

TEST(HorizontalTweenTest, MovesAcrossAtConstantSpeedAndCompletesOnce) {
  Widget w("Barrage");
  w.Rect.AnchoredPosition = {600, 30};
  int done = 0;
  auto* tween = UI::HorizontalTween::MoveX(&w, -600, 4, [&] { ++done; });
  tween->Advance(1);
  // The way from 600 to -600 is 1200 units in 4 seconds, or 300 a second, so one second leads to x
  // = 300.
  EXPECT_FLOAT_EQ(w.Rect.AnchoredPosition.X, 300);
  EXPECT_FLOAT_EQ(w.Rect.AnchoredPosition.Y, 30);
  tween->Advance(3);
  // The tween arrived with the step before; this extra one must neither move the widget on nor
  // call the callback again.
  tween->Advance(1);
  EXPECT_FLOAT_EQ(w.Rect.AnchoredPosition.X, -600);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(tween->Running());
  EXPECT_EQ(UI::HorizontalTween::MoveX(&w, 0, 1), tween);  // one tween per widget, restarted
}

}  // namespace
