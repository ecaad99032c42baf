#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Widget.h"
#include "engine/ui/HorizontalLayoutGroup.h"

namespace {

using Engine::Widget;

struct Case {
  const char* what;
  std::vector<float> widths;
  std::vector<bool> shown;
  std::vector<float> lefts;  // of the shown children, from the bar's left edge
};

// A bar of buttons whose members come and go (a video button once an ad is ready): the shown ones
// always sit side by side, the row centred in the bar, with no hole where a hidden one would be.
TEST(HorizontalLayoutGroupTest, CentresTheShownChildrenSideBySide) {
  const Case cases[] = {
      {"all three shown", {200, 200, 200}, {true, true, true}, {140, 400, 660}},
      {"the last one hidden", {200, 200, 200}, {true, true, false}, {270, 530}},
      {"the middle one hidden", {200, 200, 200}, {true, false, true}, {270, 530}},
      {"one alone", {340, 340}, {false, true}, {330}},
      {"different widths", {100, 300}, {true, true}, {270, 430}},
  };
  for (const Case& c : cases) {
    Widget bar("BottomBar");
    bar.Rect.SizeDelta = {1000, 180};
    auto* group = bar.AddComponent<Engine::UI::HorizontalLayoutGroup>();
    group->Spacing = 60;
    std::vector<Widget*> shown;
    std::vector<float> shownWidths;
    for (size_t i = 0; i < c.widths.size(); ++i) {
      Widget* child = bar.CreateChild("Btn");
      child->Rect.SizeDelta = {c.widths[i], 180};
      child->Rect.AnchoredPosition = {-260, 0};  // as laid out, before any arranging
      child->SetActive(c.shown[i]);
      if (c.shown[i]) {
        shown.push_back(child);
        shownWidths.push_back(c.widths[i]);
      }
    }
    group->Arrange();
    group->Arrange();  // arranging again changes nothing
    ASSERT_EQ(shown.size(), c.lefts.size()) << c.what;
    const float left = bar.LocalRect().X;
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_FLOAT_EQ(shown[i]->LocalRect().X - left, c.lefts[i]) << c.what << ", child " << i;
      EXPECT_FLOAT_EQ(shown[i]->LocalRect().W, shownWidths[i]) << c.what << ", child " << i;
    }
  }
}

// A child keeps its own height and vertical place; only the horizontal axis is arranged.
TEST(HorizontalLayoutGroupTest, LeavesTheVerticalAxisAlone) {
  Widget bar("Buttons");
  bar.Rect.SizeDelta = {900, 140};
  auto* group = bar.AddComponent<Engine::UI::HorizontalLayoutGroup>();
  Widget* child = bar.CreateChild("BtnClose");
  child->Rect.SizeDelta = {340, 120};
  child->Rect.AnchoredPosition = {-200, 10};
  const float top = child->LocalRect().Y;
  group->Arrange();
  EXPECT_FLOAT_EQ(child->LocalRect().Y, top);
  EXPECT_FLOAT_EQ(child->LocalRect().H, 120);
  EXPECT_FLOAT_EQ(child->LocalRect().W, 340);
  EXPECT_FLOAT_EQ(child->LocalRect().X - bar.LocalRect().X, 280);
}

}  // namespace
