/*
 * Builds the layouts under GameRes/Prefabs from their JSON and checks them without running the
 * game. The first test wants each to build without errors and its root's view to bind its fields.
 * The second gathers the text widgets of each layout, looks up the longest content each can get by
 * its path, and measures whether that content fits the widget's rectangle. Both need the test
 * screens registered, the asset root set and the sprite source installed before the first layout
 * is built. The sprite source is shared state, so both clear it afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "client/GameEngineConfig.h"
#include "client/common/Constant.h"
#include "client/ui/framework/CatalogueLayouts.h"
#include "client/ui/framework/UIView.h"
#include "client/ui/screens/main/UIMainModel.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/render/TextMetrics.h"
#include "engine/scene/LayoutBuilder.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "support/ui/TestScreens.h"

namespace {

namespace fs = std::filesystem;

// The extension of x.sheet.json is also .json, so the name has to be searched as well to leave
// sheets out.
bool IsLayoutFile(const fs::path& p) {
  const std::string name = p.filename().string();
  return p.extension() == ".json" && name.find(".sheet.json") == std::string::npos;
}

// Every layout the game ships builds cleanly, carries a view on its root, and that view finds a
// widget for every field it names.
TEST(LayoutFilesTest, EveryShippedLayoutBuildsAndItsViewBindsEveryField) {
  BriskoTestSupport::RegisterTestScreens();
  const fs::path assets = fs::path(BRISKO_SOURCE_DIR) / "assets";
  Engine::AssetCatalogue::Shared().SetRoot(assets);
  Engine::LayoutReader::SetSpriteSource(Velmora::Core::UI::CatalogueLayouts::Sprites());
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(assets / "GameRes" / "Prefabs")) {
    if (!entry.is_regular_file() || !IsLayoutFile(entry.path())) continue;
    const std::string file = fs::relative(entry.path(), assets).string();
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    Engine::LayoutBuilder::Result built = Engine::LayoutBuilder::BuildFromText(text.str(), file);
    // Build errors are added without stopping, so one run lists them all. A missing root ends the
    // test, as nothing after it could work.
    for (const auto& e : built.Errors) ADD_FAILURE() << e.ToString();
    ASSERT_NE(built.Root, nullptr) << file;
    auto* view = built.Root->GetComponent<Velmora::Core::UI::UIView>();
    ASSERT_NE(view, nullptr) << file << " has no view on its root";
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // names that found no widget.
    EXPECT_EQ(view->BindAll(), std::vector<std::string>{}) << file;
    ++checked;
  }
  // Without this a moved or empty folder would pass with nothing checked.
  EXPECT_GT(checked, 0);
  Engine::LayoutReader::SetSpriteSource(nullptr);
}

using Strings = std::vector<std::string>;

const fs::path kSource = BRISKO_SOURCE_DIR;

// A missing or malformed file makes parse throw, which fails the test instead of yielding an empty
// table.
nlohmann::json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in);
}

// One text column of a data table, in row order. A row without the column, or with something other
// than a string in it, throws rather than being skipped.
Strings Column(const char* table, const char* column) {
  Strings out;
  for (const auto& row : ReadJson(kSource / "data" / table)) out.push_back(row.at(column).get<std::string>());
  return out;
}

// Longest by bytes, not by drawn width. A Chinese character takes three bytes in UTF-8, so four of
// them (12 bytes) beat ten Latin letters. The first of equals wins, and an empty list gives an
// empty string.
std::string Longest(const Strings& texts) {
  std::string best;
  for (const auto& t : texts)
    if (t.size() > best.size()) best = t;
  return best;
}

Strings Join(std::initializer_list<Strings> parts) {
  Strings out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The longest each text that the game writes gets in play, by layout and widget path below the
// layout's root: scores of five digits, names of twelve characters, the largest room numbers and
// countdowns, and every row of the tables and messages a text shows.
std::map<std::string, Strings> LongestContents() {
  // All three have twelve characters but differ in drawn width, so wide and narrow glyphs are both
  // tried.
  const Strings names = {"一二三四五六七八九十一二", "WWWWWWWWWWWW", "player_12345"};
  const Strings score = {"99999"};
  const Strings countdown = {"00:99"};
  const Strings itemNames = Column("Item.json", "Name");
  const Strings itemTips = Column("Item.json", "Description");
  const std::string name = names[0];
  // Every guide message is filled in with 99, so a number of two digits is what its text must have
  // room for.
  Strings hints;
  for (int32_t i = 0; i < static_cast<int32_t>(Brisko::Constant::GuideMessage.size()); ++i)
    hints.push_back(Brisko::Constant::GuideText(i, 99));
  const Strings notices =
      Join({Column("ErrorMsg.json", "TextZh"),
            {Brisko::Constant::ConnectFailMessage, Brisko::Constant::ServerStopMessage,
             Brisko::Constant::TapTapLoginFailMessage, Brisko::UIMainModel::kNoVigorNotice,
             Brisko::UIMainModel::kMasterLockedNotice}});
  // Keys are spelt the way Collect builds paths, with the root's name first. Widgets that share a
  // path share an entry, and an entry that matches no widget fails the test at its end.
  return {
      {"Battle/RoomID", {"9999999"}},
      {"Battle/Latency", {"99999 ms"}},
      {"Battle/CardLimitText", {"10"}},
      {"Battle/Buff4Text", {"免疫他人道具效果"}},
      {"Battle/Buff4TimeText", countdown},
      {"Battle/Countdown", countdown},
      {"Battle/Fog/Tips", {"获得 99 张牌后消失"}},
      {"Battle/Buff5Panel/Buff5TimeText", countdown},
      {"Battle/Item1/Name", itemNames},
      {"Battle/Item2/Name", itemNames},
      {"Battle/Item3/Name", itemNames},
      {"Battle/PreparePanel/Back/TipText", itemTips},
      {"Battle/Barrage/BarrageText", {"这局我要赢！"}},
      {"Battle/Tips/Text",
       {name + " 对 " + name + " 使用了 " + Longest(itemNames),
        name + " 对 自己 使用了 " + Longest(itemNames)}},
      {"Battle/StartCountDownPanel/StartCountDownTimeText", {"10"}},
      {"Battle/DiePanel/Text", {"对手出局 获胜", "You Died"}},
      {"Battle/GuidePanel/TipMsg", hints},
      {"Battle/PlayerPanel/Name", names},
      {"Battle/PlayerPanel/CardCountImage/CardCount", score},
      {"BattleResult/RankInfo/RankFirst/Text", {"1"}},
      {"BattleResult/RankInfo/Rank/Text", {"10"}},
      {"BattleResult/RankInfo/Name", names},
      {"BattleResult/RankInfo/Score", score},
      {"ConfirmBox/MessageText", notices},
      {"Loading/CountText", {"10/10"}},
      {"Loading/TipsPanel/TipText", itemTips},
      {"Login/Tips", {"waiting game login！", "Init..View...."}},
      {"Main/ParentUI/PlayerName", names},
      {"Main/ParentUI/PowerTotal", {"10/10"}},
      {"Main/ParentUI/Content/RankPanel/Text", {"香港特别行政区 第 35 名,分数：99999"}},
      {"Main/ParentUI/Information", {"Reward again video completed", "请先加载广告"}},
      {"Rank/RankInfo/RankImage/Text", {"35"}},
      {"Rank/RankInfo/Name", {"香港特别行政区", "内蒙古自治区"}},
      {"Rank/RankInfo/Score", score},
      {"Replay/Bar/TimeText", {"10:00 / 10:00"}},
      {"Replay/Bar/BtnPause/Text", {"暂停", "播放"}},
      {"ReplayList/Row/Rank", {"第10名"}},
      {"ReplayList/Row/Mode", {"单人挑战", "排队赛", "私人房", "地狱模式"}},
      {"ReplayList/Row/Score", {"9999分"}},
      {"ReplayList/Row/When", {"12-31 23:59"}},
      {"TipPanel/Panel/TipMessage", hints},
      {"UserInfo/UserName", names},
      {"UserInfo/UserID", {"99999999"}},
      {"UserInfo/Birthday", {"于2027年12月31日诞生"}},
      {"UserInfo/TodayMaxScore", score},
      {"UserInfo/RatingText",
       {"摘金", "摘银，可以继续冲击金牌哦", "摘铜，可以继续冲击银牌哦", "50分铜牌，80分银牌，100分摘金"}},
      {"UserInfo/AllWinTimes", {"99999"}},
      {"UserInfo/AllClearTimes", {"999999"}},
      {"UserInfo/AllScore", {"9999999"}},
  };
}

// Texts that are never drawn: they carry a value for the code (a slot's uid, an item's id).
const std::set<std::string> kNeverDrawn = {"Battle/PlayerPanel/Uid", "Battle/Item1/ItemId",
                                           "Battle/Item2/ItemId", "Battle/Item3/ItemId"};

// A text widget found in a built layout, with the size of its rectangle. The pointer leads into
// the widget tree, so a Label must not outlive the layout it came from.
struct Label {
  std::string path;
  const Engine::UI::Text* text;
  Engine::Vec2 box;
};

// Walks the tree depth first, adding each widget's name to its parent's path. The root is called
// with an empty path, so its own name comes first without a slash before it.
void Collect(const Engine::Widget& w, const std::string& path, std::vector<Label>& out) {
  const std::string here = path.empty() ? w.Name() : path + "/" + w.Name();
  if (const auto* text = w.GetComponent<Engine::UI::Text>()) {
    const Engine::RectF r = w.LocalRect();
    out.push_back({here, text, {r.W, r.H}});
  }
  for (const auto& child : w.Children()) Collect(*child, here, out);
}

// What the player types into a field is bounded by the field's character limit, not by a table.
bool IsTypedText(const Engine::Widget& root, const std::string& path) {
  // For a path such as Form/Field/Text the parent is Form/Field. Find starts below the root, so
  // the root's name is cut off and Field is looked up. If the parent has no slash left it is the
  // root itself. Only a widget named Text directly under an input field counts.
  const auto slash = path.rfind('/');
  if (slash == std::string::npos || path.substr(slash + 1) != "Text") return false;
  const std::string parent = path.substr(0, slash);
  const auto first = parent.find('/');
  const Engine::Widget* owner = first == std::string::npos ? &root : root.Find(parent.substr(first + 1));
  return owner && owner->GetComponent<Engine::UI::InputField>();
}

class LayoutFilesTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Brisko::GameEngineConfig::Install();
    BriskoTestSupport::RegisterTestScreens();
    Engine::AssetCatalogue::Shared().SetRoot(kSource / "assets");
    Engine::LayoutReader::SetSpriteSource(Velmora::Core::UI::CatalogueLayouts::Sprites());
  }
  // The sprite source is global, so it is cleared to keep it from reaching tests that run later in
  // the same process.
  void TearDown() override { Engine::LayoutReader::SetSpriteSource(nullptr); }

  Engine::TextMetrics metrics;

  // Why content does not fit a label, or "" when it does.
  std::string Misfit(const Label& label, const std::string& content) {
    // Works on a copy of the label's own settings with only the content exchanged, so the layout
    // stays as it was built.
    Engine::TextBlock block = label.text->Block();
    block.Utf8 = content;
    // The content is measured at the size the label would settle on for this box, so a text that
    // shrinks to fit is not reported.
    const int size = metrics.FittedSize(block, label.box);
    // Content with line breaks takes several lines even in a label that doesn't wrap, so its
    // height is judged like wrapped text.
    const bool lines = block.Wrap || content.find('\n') != std::string::npos;
    const auto need = metrics.Measure(content, size, block.Wrap ? static_cast<int>(label.box.X) : 0);
    if (!need) return "no text font";
    // Half a pixel of slack absorbs rounding: in a box 100 wide, 100.4 fits and 100.6 doesn't.
    // Several lines are held to their measured height, a single line to its font size, so size 24
    // passes in a box 23.6 high.
    const bool fits =
        need->X <= label.box.X + 0.5f &&
        (lines ? need->Y <= label.box.Y + 0.5f : static_cast<float>(size) <= label.box.Y + 0.5f);
    if (fits) return "";
    std::ostringstream why;
    why << "\"" << content << "\" at size " << size << " needs " << need->X << " x " << need->Y << " in "
        << label.box.X << " x " << label.box.Y;
    return why.str();
  }
};

// Every text of every shipped layout holds the longest it gets in play inside its rect: a text that
// overflows runs into its neighbours or is covered by them ("13|0" for a score of 130).
TEST_F(LayoutFilesTextTest, EveryTextOfEveryShippedLayoutHoldsItsLongestContent) {
  // Without a font every measurement would fail, so the test stops here with one clear reason
  // instead of one per text.
  ASSERT_TRUE(metrics.FontAvailable());
  const auto longest = LongestContents();
  // Collects the entries of the table that met a widget, for the check after the loop.
  std::set<std::string> used;
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kSource / "assets" / "GameRes" / "Prefabs")) {
    const fs::path& file = entry.path();
    if (!entry.is_regular_file() || file.extension() != ".json" ||
        file.filename().string().find(".sheet.json") != std::string::npos)
      continue;
    std::ifstream in(file);
    std::stringstream source;
    source << in.rdbuf();
    const auto built = Engine::LayoutBuilder::BuildFromText(source.str(), file.string());
    ASSERT_NE(built.Root, nullptr) << file;
    std::vector<Label> labels;
    // The labels point into built, and both last for one pass of the loop.
    Collect(*built.Root, "", labels);
    for (const Label& label : labels) {
      if (kNeverDrawn.count(label.path) || IsTypedText(*built.Root, label.path)) continue;
      Strings contents;
      // The text written in the layout is checked along with the table's contents, since it may be
      // the longer one.
      if (!label.text->Value.empty()) contents.push_back(label.text->Value);
      if (auto it = longest.find(label.path); it != longest.end()) {
        contents.insert(contents.end(), it->second.begin(), it->second.end());
        used.insert(label.path);
      }
      // A text that is empty in its layout must be given contents in LongestContents or a place in
      // kNeverDrawn, so a newly added one can't slip by unmeasured.
      if (contents.empty()) {
        ADD_FAILURE() << label.path << " is empty in its layout and has no longest content here";
        continue;
      }
      for (const auto& content : contents) {
        // Misfits are added without stopping, so one run names every text that overflows.
        const std::string why = Misfit(label, content);
        if (!why.empty()) ADD_FAILURE() << label.path << ": " << why;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 0);
  // Catches entries left behind when a widget is renamed or removed; otherwise they would silently
  // check nothing.
  for (const auto& [path, contents] : longest) EXPECT_TRUE(used.count(path)) << path << " is in no layout";
}

}  // namespace
