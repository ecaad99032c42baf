#include <gtest/gtest.h>

#include "engine/scene/Widget.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace {

using Engine::Widget;

Widget* Row(Widget& parent, const char* name, float height, bool active = true) {
  Widget* row = parent.CreateChild(name);
  row->Rect.SizeDelta = {300, height};
  row->Rect.AnchoredPosition = {0, 0};
  row->SetActive(active);
  return row;
}

// Rows copied into a list all start at the origin; the group stacks them, skipping hidden ones,
// and the list grows to hold them.
TEST(VerticalLayoutGroupTest, StacksActiveChildrenAndFitsTheirHeight) {
  Widget list("Layout");
  list.Rect.SizeDelta = {600, 10};
  auto* group = list.AddComponent<Engine::UI::VerticalLayoutGroup>();
  group->Spacing = 10;
  group->Padding = 20;
  group->Fit = true;
  Widget* first = Row(list, "RankInfo", 100);
  Widget* hidden = Row(list, "Template", 50, false);
  Widget* second = Row(list, "RankInfo", 80);
  group->Arrange();

  const float top = list.LocalRect().Y;
  EXPECT_FLOAT_EQ(first->LocalRect().Y - top, 20);
  EXPECT_FLOAT_EQ(second->LocalRect().Y - top, 130);
  EXPECT_FLOAT_EQ(second->LocalRect().H, 80);
  EXPECT_FLOAT_EQ(hidden->Rect.AnchoredPosition.Y, 0) << "a hidden child is left alone";
  EXPECT_FLOAT_EQ(list.LocalRect().H, 20 + 100 + 10 + 80 + 20);
}

// A child stretched across the list's width keeps its horizontal stretch and its own height.
TEST(VerticalLayoutGroupTest, AHorizontallyStretchedChildKeepsItsWidthAndHeight) {
  Widget list("Layout");
  list.Rect.SizeDelta = {600, 400};
  auto* group = list.AddComponent<Engine::UI::VerticalLayoutGroup>();
  Widget* row = Row(list, "RankPanel", 120);
  row->Rect.AnchorMin = {0, 0.5f};
  row->Rect.AnchorMax = {1, 0.5f};
  row->Rect.SizeDelta = {-40, 120};
  group->Arrange();
  group->Arrange();
  EXPECT_FLOAT_EQ(row->LocalRect().W, 560);
  EXPECT_FLOAT_EQ(row->LocalRect().H, 120);
  EXPECT_FLOAT_EQ(row->LocalRect().Y, list.LocalRect().Y);
}

}  // namespace
