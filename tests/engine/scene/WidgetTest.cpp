/*
 * Covers the widget tree from the arithmetic of a single rectangle up to components running in a
 * scene. The first tests build trees by hand and need no scene: they check layout, lookup by path,
 * sibling order, activity and handles that outlive their widget. The later ones use SceneTest,
 * where an Application on a manual clock runs frames, and Probe counts the Start, Update and
 * OnDestroy calls that those frames bring. Creation and cloning act at once, whereas destruction
 * waits for the end of a frame, so those tests look at the state both before and after RunFrames.
 */
#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Widget.h"
#include "engine/ui/Button.h"

namespace {

using Engine::RectF;
using Engine::Vec2;
using Engine::Widget;

TEST(RectTransformTest, LaysOutAgainstAnchorsPivotPositionAndSize) {
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    RectF expected;
  };
  const RectF parent{0, 0, 1000, 2000};
  // The size is the anchor span times the parent's size, plus SizeDelta; the pivot then lands on
  // the anchor point moved by the position, with y growing downwards. For the bottom-right row the
  // pivot lies at (1000 - 10, 2000 - 10), and taking off the size of 100 by 50 leaves (890, 1940).
  // With margins the width is 1000 - 40 = 960, centred on 500, so x is 20.
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {400, 950, 200, 100}},
      {"moved down-right",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {10, 20},
       {200, 100},
       {410, 970, 200, 100}},
      {"top-left pivot at top-left", {0, 0}, {0, 0}, {0, 0}, {30, 40}, {100, 50}, {30, 40, 100, 50}},
      {"bottom-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {890, 1940, 100, 50}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -60}, {20, 30, 960, 1940}},
      {"stretched across the top", {0, 0}, {1, 0}, {0.5f, 0}, {0, 100}, {0, 80}, {0, 100, 1000, 80}},
  };
  for (const Case& c : cases) {
    Engine::RectTransform t;
    t.AnchorMin = c.anchorMin;
    t.AnchorMax = c.anchorMax;
    t.Pivot = c.pivot;
    t.AnchoredPosition = c.pos;
    t.SizeDelta = c.size;
    EXPECT_EQ(t.LayoutIn(parent), c.expected) << c.what;
  }
}

TEST(RectTransformTest, ScaleActsAboutThePivotAndCarriesToChildren) {
  Widget root("Root");
  root.Rect = Engine::RectTransform::Stretch();
  Widget* panel = root.CreateChild("Panel");
  panel->Rect.SizeDelta = {200, 100};  // centred at (540, 960)
  panel->Rect.Scale = {2, 2};
  Widget* dot = panel->CreateChild("Dot");
  dot->Rect.AnchorMin = dot->Rect.AnchorMax = {0, 0};
  dot->Rect.Pivot = {0, 0};
  dot->Rect.SizeDelta = {10, 10};
  EXPECT_EQ(panel->WorldRect(), (RectF{340, 860, 400, 200}));
  // Unscaled, the panel's top-left corner is (440, 910). Scaling by 2 about the centre (540, 960)
  // moves it to (340, 860), and the dot sitting in that corner grows from 10 to 20 as well.
  EXPECT_EQ(dot->WorldRect(), (RectF{340, 860, 20, 20}));
  EXPECT_EQ(dot->ComputeGeometry().World, dot->WorldRect());
}

TEST(WidgetTest, FindsBySlashPathAndReportsPaths) {
  Widget root("Root");
  Widget* back = root.CreateChild("IconBack");
  Widget* icon = back->CreateChild("Icon");
  root.CreateChild("Icon");  // a shallower namesake
  EXPECT_EQ(root.Find("IconBack/Icon"), icon);
  // Empty segments are skipped, so a leading or doubled slash changes nothing.
  EXPECT_EQ(root.Find("/IconBack//Icon"), icon);
  EXPECT_EQ(root.Find("IconBack/Missing"), nullptr);
  // A path without segments takes no step and ends at the widget it started from.
  EXPECT_EQ(root.Find(""), &root);
  EXPECT_EQ(back->FindDeep("Icon"), icon);
  // The ancestor that is passed in is left out of the path; with null the path runs from the
  // topmost widget and includes its name.
  EXPECT_EQ(icon->PathFrom(&root), "IconBack/Icon");
  EXPECT_EQ(icon->PathFrom(nullptr), "Root/IconBack/Icon");
}

TEST(WidgetTest, SiblingOrderIsDrawOrderAndParentsCannotLoop) {
  Widget root("Root");
  Widget* a = root.CreateChild("A");
  Widget* b = root.CreateChild("B");
  Widget* c = root.CreateChild("C");
  // The order goes from A, B, C to B, C, A here, and to C, B, A once C is moved to index 0 below.
  a->SetAsLastSibling();
  EXPECT_EQ(root.Child(0), b);
  EXPECT_EQ(root.Child(2), a);
  c->SetSiblingIndex(0);
  EXPECT_EQ(root.Child(0), c);
  EXPECT_EQ(a->SiblingIndex(), 2u);

  Widget* inner = a->CreateChild("Inner");
  // A widget placed under itself or its own descendant would form a loop, and walks up to the root
  // would not end. SetParent refuses with false and leaves the tree as it was.
  EXPECT_FALSE(a->SetParent(inner));
  EXPECT_FALSE(a->SetParent(a));
  EXPECT_TRUE(inner->SetParent(b));
  EXPECT_EQ(inner->Parent(), b);
  EXPECT_EQ(a->ChildCount(), 0u);
}

TEST(WidgetTest, ActiveInHierarchyFollowsEveryAncestor) {
  Widget root("Root");
  Widget* mid = root.CreateChild("Mid");
  Widget* leaf = mid->CreateChild("Leaf");
  EXPECT_TRUE(leaf->ActiveInHierarchy());
  mid->SetActive(false);
  // Switching off a parent leaves the child's own flag alone, so the child comes back with its
  // parent.
  EXPECT_TRUE(leaf->ActiveSelf());
  EXPECT_FALSE(leaf->ActiveInHierarchy());
}

TEST(WidgetHandleTest, AHandleOfADestroyedWidgetStaysEmptyWhenItsSlotIsReused) {
  auto first = std::make_unique<Widget>("First");
  const Engine::WeakWidget weak(first.get());
  const Engine::WidgetHandle handle = first->Handle();
  EXPECT_EQ(weak.Get(), first.get());
  first.reset();
  EXPECT_EQ(weak.Get(), nullptr);
  auto second = std::make_unique<Widget>("Second");  // takes the freed slot
  EXPECT_EQ(second->Handle().Index, handle.Index);
  // The index alone would now point at the second widget. The generation differs, which is how
  // Resolve can tell that the old handle is stale.
  EXPECT_NE(second->Handle().Generation, handle.Generation);
  EXPECT_EQ(Engine::WidgetRegistry::Resolve(handle), nullptr);
  EXPECT_EQ(Engine::WidgetRegistry::Resolve({}), nullptr);
}

// Counts its lifecycle calls for the scene tests, and throws from Update on request to play a
// broken component.
class Probe final : public Engine::ClonableComponent<Probe> {
 public:
  std::string TypeName() const override { return "Probe"; }
  void Start() override { ++starts; }
  void Update() override {
    ++updates;
    if (explode) throw std::runtime_error("boom");
  }
  void OnDestroy() override { ++*destroyed; }
  int starts = 0;
  int updates = 0;
  bool explode = false;
  // Held through a shared pointer so that a test can keep the counter and read it after the
  // component itself is gone.
  std::shared_ptr<int> destroyed = std::make_shared<int>(0);
};

class SceneTest : public ::testing::Test {
 protected:
  // Members are built in this order and torn down in reverse: the application needs the clock, and
  // the scene keeps to the application, so the order must not change.
  std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>();
  Engine::Application app{clock};
  Engine::Scene scene{&app};
};

TEST_F(SceneTest, ComponentsStartOnceBeforeUpdatingAndOnlyWhileActive) {
  Widget* root = scene.CreateRoot("Root");
  Widget* off = root->CreateChild("Off");
  off->SetActive(false);
  auto* on = root->AddComponent<Probe>();
  auto* waiting = off->AddComponent<Probe>();
  auto* failing = root->AddComponent<Probe>();
  failing->explode = true;
  // The failing probe throws in these frames, and the exception must not leave RunFrames or the
  // test would end here.
  app.RunFrames(3);
  EXPECT_EQ(on->starts, 1);
  EXPECT_EQ(on->updates, 3);  // the failing neighbour does not stop it
  EXPECT_EQ(waiting->starts, 0);
  off->SetActive(true);
  app.RunFrames(1);
  EXPECT_EQ(waiting->starts, 1);
  // Start and the first Update fall in the same frame, so one frame after activation both counts
  // are 1.
  EXPECT_EQ(waiting->updates, 1);
}

TEST_F(SceneTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  Widget* root = scene.CreateRoot("Root");
  Widget* child = root->CreateChild("Child");
  auto* probe = child->AddComponent<Probe>();
  // Copied out now, because probe dangles once the frame below has destroyed its widget.
  std::shared_ptr<int> destroyed = probe->destroyed;
  const Engine::WeakWidget weak(child);
  Engine::Scene::Destroy(child);
  Engine::Scene::Destroy(child);             // twice is harmless
  EXPECT_TRUE(weak);                         // still there this frame...
  EXPECT_FALSE(child->ActiveInHierarchy());  // ...but no longer drawn or hit
  app.RunFrames(1);
  EXPECT_FALSE(weak);
  EXPECT_EQ(*destroyed, 1);
  EXPECT_EQ(root->ChildCount(), 0u);
  Engine::Scene::Destroy(nullptr);
}

TEST_F(SceneTest, InstantiateCopiesTheSubtreeWithoutListeners) {
  Widget* root = scene.CreateRoot("Root");
  Widget* card = root->CreateChild("CardPanel");
  card->Rect.AnchoredPosition = {5, 6};
  card->CreateChild("IconBack")->CreateChild("Icon");
  auto* button = card->AddComponent<Engine::UI::Button>();
  int clicks = 0;
  button->OnClick.Add(Engine::Delegate<void()>::FromCallable([&] { ++clicks; }));

  Widget* copy = Engine::Scene::Instantiate(*card, root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name(), "CardPanel");  // a copy keeps its template's name
  EXPECT_EQ(copy->Parent(), root);
  EXPECT_NE(copy->Handle(), card->Handle());
  EXPECT_EQ(copy->Rect.AnchoredPosition, (Vec2{5, 6}));
  ASSERT_NE(copy->Find("IconBack/Icon"), nullptr);
  auto* copiedButton = copy->GetComponent<Engine::UI::Button>();
  ASSERT_NE(copiedButton, nullptr);
  // The cloned component must belong to the copy; if it still pointed at the card, its actions
  // would reach the template.
  EXPECT_EQ(copiedButton->Owner(), copy);
  // The listener was added to the original button only, so this click leaves the count at 0 and
  // the click on the original raises it to 1.
  copiedButton->Click();
  EXPECT_EQ(clicks, 0);
  button->Click();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
