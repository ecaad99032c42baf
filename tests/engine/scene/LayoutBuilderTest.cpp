/*
 * Builds widget trees from JSON text and checks both what comes out and what is reported when the
 * text is wrong. The tests hand BuildFromText a layout and a file name, then read two parts of the
 * result: Root, which is null when nothing could be built, and Errors, which holds the file and
 * reason of the mistakes. The fixture registers the built-in components and installs a static
 * sprite source before a test runs, so "sprite" keys resolve without any picture files. One test
 * covers a good layout, one a table of bad ones, and one a layout nested too deeply to follow.
 */
#include <gtest/gtest.h>

#include "engine/scene/LayoutBuilder.h"
#include "engine/ui/BuiltInComponents.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

class LayoutBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::UI::RegisterBuiltInComponents();
    // Answers sprite keys in place of real assets: "Assets/Known" gives an empty sprite, and any
    // other key gives null with the reason in *error. That reason, "no such key", must reappear at
    // the end of the missing-sprite message in the table of bad layouts.
    Engine::LayoutReader::SetSpriteSource([](const std::string& key, std::string* error) {
      if (key == "Assets/Known") return std::make_shared<const Engine::Sprite>();
      *error = "no such key";
      return std::shared_ptr<const Engine::Sprite>();
    });
  }
  // The sprite source is static, so without this the lambda would stay installed for whatever test
  // runs next in the process.
  void TearDown() override { Engine::LayoutReader::SetSpriteSource(nullptr); }
};

TEST_F(LayoutBuilderTest, BuildsTheTreeWithTransformsAndComponents) {
  auto result = Engine::LayoutBuilder::BuildFromText(R"({
    "name": "Root", "stretch": true,
    "children": [
      {"name": "BtnOK", "pos": [10, 20], "size": [200, 80], "active": false, "tag": "t",
       "tint": "#80FF40", "rotation": -15, "flipX": true,
       "components": [{"type": "Image", "sprite": "Assets/Known", "color": "#FF000080",
                       "slice": [12, 10, 12, 14], "sliceScale": 0.5},
                      {"type": "Button", "interactable": false}],
       "children": [{"name": "Label", "components": [{"type": "Text", "text": "确定", "fontSize": 40}]},
                    {"name": "Picture", "components": [{"type": "Image", "enabled": false}]}]}
    ]})",
                                                     "Test.json");
  // Errors[0] is evaluated only when the assertion fails, which is just when the list has an
  // entry, so the index stays in range.
  ASSERT_TRUE(result.Errors.empty()) << result.Errors[0].ToString();
  ASSERT_NE(result.Root, nullptr);
  Engine::Widget* btn = result.Root->Find("BtnOK");
  ASSERT_NE(btn, nullptr);
  EXPECT_FALSE(btn->ActiveSelf());
  EXPECT_EQ(btn->Tag, "t");
  EXPECT_EQ(btn->Rect.AnchoredPosition, (Engine::Vec2{10, 20}));
  EXPECT_EQ(btn->Rect.SizeDelta, (Engine::Vec2{200, 80}));
  auto* image = btn->GetComponent<Engine::UI::Image>();
  ASSERT_NE(image, nullptr);
  EXPECT_NE(image->SpriteRef, nullptr);
  // Eight digits are read as red, green, blue and alpha: "#FF000080" gives 255, 0, 0 and 0x80 =
  // 128. The widget's own "#80FF40" below has six digits, and its alpha comes out as 255.
  EXPECT_EQ(image->Tint, (Engine::Color{255, 0, 0, 128}));
  EXPECT_EQ(btn->Tint, (Engine::Color{128, 255, 64, 255}));
  EXPECT_FLOAT_EQ(btn->Rect.Rotation, -15);
  EXPECT_TRUE(btn->Rect.FlipX);
  EXPECT_FALSE(btn->Rect.FlipY);
  EXPECT_EQ(image->SliceBorder(), (Engine::SpriteBorder{12, 10, 12, 14}));
  EXPECT_FLOAT_EQ(image->SliceScale, 0.5f);
  EXPECT_FALSE(btn->GetComponent<Engine::UI::Button>()->Interactable);
  // Paths start below the widget that is asked, so "Root" itself is not part of them.
  EXPECT_EQ(result.Root->Find("BtnOK/Label")->GetComponent<Engine::UI::Text>()->Value, "确定");
  // Components are on unless the layout switches them off (a picture that waits for its content).
  EXPECT_TRUE(image->Enabled);
  EXPECT_FALSE(result.Root->Find("BtnOK/Picture")->GetComponent<Engine::UI::Image>()->Enabled);
}

// Each mistake names the file and the reason; the rest of the layout is still built.
TEST_F(LayoutBuilderTest, BadLayoutsAreReportedWithFileAndReason) {
  // reason is a fragment to look for in the first error, and builds says whether a root must come
  // out in spite of the mistake.
  struct Case {
    const char* text;
    const char* reason;
    bool builds;
  };
  // The first two rows offer no usable root object and expect a null Root; the others expect a
  // tree. The large numbers are picked to pass a careless conversion: 4294967332 is 2^32 + 36, so
  // cut to 32 bits it would become a valid font size of 36, while 1e300 and -1e40 lie beyond the
  // range of a float.
  const Case cases[] = {
      {R"({"name": "A", "children": [ }")", "invalid JSON", false},
      {R"([1, 2])", "a widget must be an object", false},
      {R"({"name": "A", "components": [{"type": "Sparkle"}], "children": [{"name": "B"}]})",
       "unknown component type \"Sparkle\"", true},
      {R"({"name": "A", "children": [{"name": "Pic", "components": [{"type": "Image", "sprite": "Assets/Gone"}]}]})",
       "A/Pic: missing sprite \"Assets/Gone\": no such key", true},
      {R"({"name": "A", "pos": "left"})", "field \"pos\" must be [x, y]", true},
      {R"({"name": "A", "children": {"name": "B"}})", "\"children\" must be a list", true},
      {R"({"name": "A", "components": [{"kind": "Image"}]})", "a component needs a \"type\" name", true},
      {R"({"name": "A", "components": [{"type": "Text", "fontSize": 0}]})", "fontSize must be 1 to 512",
       true},
      // Numbers past what the fields hold are refused, not wrapped or overflowed into nonsense.
      {R"({"name": "A", "pos": [1e300, 0]})", "field \"pos\" must be [x, y]", true},
      {R"({"name": "A", "alpha": -1e40})", "field \"alpha\" must be a number", true},
      {R"({"name": "A", "components": [{"type": "Text", "fontSize": 4294967332}]})",
       "field \"fontSize\" must be an integer", true},
      {R"({"name": "A", "rotation": "left"})", "field \"rotation\" must be a number", true},
      {R"({"name": "A", "tint": "red"})", "tint", true},
      {R"({"name": "A", "components": [{"type": "Image", "imageType": "tiled"}]})",
       "imageType must be simple or sliced", true},
      {R"({"name": "A", "components": [{"type": "Image", "slice": [1, 2, 3]}]})", "\"slice\" must be", true},
      {R"({"name": "A", "components": [{"type": "Image", "slice": [1, -2, 3, 4]}]})", "\"slice\" must be",
       true},
      {R"({"name": "A", "components": [{"type": "Image", "slice": "wide"}]})", "\"slice\" must be", true},
      {R"({"name": "A", "components": [{"type": "Image", "sliceScale": 0}]})", "sliceScale must be", true},
      {R"({"name": "A", "components": [{"type": "Image", "enabled": "no"}]})",
       "field \"enabled\" must be true or false", true},
  };
  for (const Case& c : cases) {
    auto result = Engine::LayoutBuilder::BuildFromText(c.text, "UI/Bad.json");
    ASSERT_FALSE(result.Errors.empty()) << c.text;
    const std::string line = result.Errors[0].ToString();
    // rfind with position 0 can match only at the very start, so this requires the file name to
    // come first and not just to appear somewhere.
    EXPECT_EQ(line.rfind("UI/Bad.json: ", 0), 0u) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    EXPECT_EQ(result.Root != nullptr, c.builds) << c.text;
  }
  // The image without its picture is kept, so the screen still works.
  auto partial = Engine::LayoutBuilder::BuildFromText(cases[3].text, "UI/Bad.json");
  // cases[3] is the row with the missing sprite. New rows must go after it, or this index has to
  // move with it.
  ASSERT_NE(partial.Root->Find("Pic"), nullptr);
  EXPECT_NE(partial.Root->Find("Pic")->GetComponent<Engine::UI::Image>(), nullptr);
}

TEST_F(LayoutBuilderTest, AbsurdlyDeepLayoutsAreRefusedNotRecursedInto) {
  // Nests 200 objects around an empty one and closes them again, so the text is well-formed JSON
  // and its depth is what gets it refused.
  std::string text;
  for (int i = 0; i < 200; ++i) text += R"({"name": "N", "children": [)";
  text += "{}";
  for (int i = 0; i < 200; ++i) text += "]}";
  auto result = Engine::LayoutBuilder::BuildFromText(text, "Deep.json");
  ASSERT_FALSE(result.Errors.empty());
  EXPECT_NE(result.Errors[0].Reason.find("too deep"), std::string::npos);
}

}  // namespace
