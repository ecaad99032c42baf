/*
 * Boots LoadConfigSystem against temporary folders and checks what it loads, what it reports and
 * what it leaves empty. A fixture test writes its files first, then starts a GameEntry and runs
 * frames by hand until a condition holds, since tables, pictures and downloads arrive over several
 * frames. NextSystem, second in the boot list, shows when the boot moves on. The asset root, the
 * streaming path and GameContext are shared by the whole process, so TearDown resets them after
 * each test. The avatar tests add a small HTTP server, and the default heads are tested without
 * any boot.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "client/config/ConfigFailureNotice.h"
#include "client/config/LoadConfigSystem.h"
#include "client/config/SheetBytes.h"
#include "client/framework/GameContext.h"
#include "client/GameEntry.h"
#include "client/ui/framework/UISystem.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/assets/AssetManifest.h"
#include "engine/assets/AssetTestFiles.h"
#include "engine/net/HttpClient.h"
#include "engine/net/TinyHttpServer.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Widget.h"
#include "engine/ui/Text.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using namespace Velmora::Core;
using AssetTestFiles::Rgb;
using AssetTestFiles::Write;
using Brisko::LoadConfigSystem;
using SheetBytes::Bytes;
namespace Tags = sheet::Tags;

// Marks the point where the boot moves on past the config. The constructor records how often it
// ran and how many pictures were in at that moment. The counters are static because the boot makes
// the object itself and the tests hold no pointer to it.
struct NextSystem : BaseSystem {
  static inline int created = 0;
  static inline size_t picturesWhenCreated = 0;
  NextSystem() {
    ++created;
    if (auto* config = GameContext::Instance()->GetSystem<LoadConfigSystem>())
      picturesWhenCreated = config->itemImageSprites.size() + config->petsImageSprites.size();
  }
};

// A packaged data folder and an asset folder: `items` item pictures, an atlas of `cards` pictures.
class LoadConfigSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NextSystem::created = 0;
    Write(assets.Path() / "manifest.json", Engine::AssetManifest::DefaultRules().dump());
    Engine::AssetCatalogue::Shared().SetRoot(assets.Path());
    Engine::Paths::SetStreamingAssetsPath(data.Path());
  }
  // The context goes first, while the roots it was loading from still apply; then the shared roots
  // return to their usual values, or the next test in this process could look in folders that are
  // gone.
  void TearDown() override {
    GameContext::Destroy();
    Engine::AssetCatalogue::Shared().SetRoot(Engine::Paths::AssetsRoot());
    Engine::Paths::SetStreamingAssetsPath(BRISKO_DATA_DIR);
  }

  // Items are numbered from 1 and cards from 1001. Body(2, 3) gives items 1 and 2 and cards 1001
  // to 1003, whose picture names match what WritePictures(2, 3) puts on disk.
  Bytes Body(int items, int cards) {
    Bytes body;
    for (int i = 1; i <= items; ++i)
      body.Struct(Tags::kTableItem, SheetBytes::Item(i, "Assets/Items/Item_" + std::to_string(i), "n", "d"));
    for (int c = 0; c < cards; ++c)
      body.Struct(Tags::kTableCard, SheetBytes::Card(1001 + c, "Pet_" + std::to_string(1001 + c)));
    return body;
  }
  void WritePictures(int items, int cards) {
    for (int i = 1; i <= items; ++i)
      Write(assets.Path() / ("Items/Item_" + std::to_string(i) + ".bmp"),
            AssetTestFiles::Bmp(2, 2, [](int, int) {
              return Rgb{1, 2, 3};
            }));
    // The atlas is one row with a pixel per card: card 1001 + c has its rectangle at x = c, so
    // card 1040 sits at x = 39. The red value equals x as well, wrapping after 255.
    Write(assets.Path() / "GameRes/UI/Pets/UIPets.bmp", AssetTestFiles::Bmp(cards, 1, [](int x, int) {
            return Rgb{static_cast<uint8_t>(x), 0, 0};
          }));
    nlohmann::json sheet = {{"texture", "UIPets.bmp"}, {"sprites", nlohmann::json::array()}};
    for (int c = 0; c < cards; ++c)
      sheet["sprites"].push_back({{"name", "Pet_" + std::to_string(1001 + c)}, {"rect", {c, 0, 1, 1}}});
    Write(assets.Path() / "GameRes/UI/Pets/UIPets.sheet.json", sheet.dump());
  }
  void WriteTables(const std::vector<uint8_t>& file) { Write(data.Path() / "SheetData.bin", file); }

  LoadConfigSystem* Boot() {
    // LoadConfigSystem stands before NextSystem in the list, which is what lets
    // NextSystem::created tell whether the config has let the boot go on. Boot returns the config
    // system at once, but its tables and pictures are there only after frames have run.
    entry = std::make_unique<GameEntry>(
        std::vector<SystemType>{SystemType::Of<LoadConfigSystem>(), SystemType::Of<NextSystem>()});
    entry->Start();
    return GameContext::Instance()->GetSystem<LoadConfigSystem>();
  }
  // One frame, after the workers have had their chance (so every frame can make progress).
  void Frame() {
    Engine::AssetCatalogue::Shared().WaitForWorkers();
    // The pause also sets how long RunUntil waits in real time: 400 frames take at least 80 ms,
    // and the 3000 used for downloads at least 600 ms.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    app.RunFrame();
  }
  bool RunUntil(const std::function<bool()>& done, int frames = 400) {
    // done is asked before each frame and once more at the end, so success in the last frame
    // counts. A condition with side effects has to bear being called again after it was true.
    for (int i = 0; i < frames && !done(); ++i) Frame();
    return done();
  }

  // Members are destroyed in reverse order: entry first, then the log and the application, and the
  // two folders last, so the files outlast the systems that read them.
  BriskoTestSupport::TempDir assets, data;
  Engine::Application app{std::make_shared<Engine::ManualClock>()};
  BriskoTestSupport::LogCapture log;
  std::unique_ptr<GameEntry> entry;
};

TEST_F(LoadConfigSystemTest, ItemsArriveOneByOneThenTheWholeAtlasAtOnce) {
  WriteTables(SheetBytes::File(Body(6, 40)));
  WritePictures(6, 40);
  LoadConfigSystem* config = Boot();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(NextSystem::created, 0) << "the boot waits for the table file";
  std::vector<float> progress{config->PictureProgress()};
  ASSERT_TRUE(RunUntil([&] {
    // Records each new value once. Two items finishing in one frame would skip a step and the
    // comparison below would fail, so this also checks that items come in singly.
    if (progress.back() != config->PictureProgress()) progress.push_back(config->PictureProgress());
    return config->ResourceLoadSuccess;
  }));
  std::vector<float> expected;
  // 6 items and 40 cards make 46 pictures: 0/46, 1/46 and so on up to 6/46, then straight to 1,
  // because the 40 atlas pictures count together.
  for (int i = 0; i <= 6; ++i) expected.push_back(static_cast<float>(i) / 46.0f);
  expected.push_back(1.0f);
  EXPECT_EQ(progress, expected);
  EXPECT_EQ(NextSystem::created, 1);
  EXPECT_EQ(NextSystem::picturesWhenCreated, 0u) << "the boot goes on before any picture has loaded";
  EXPECT_EQ(config->petsImageSprites.at(1040)->X, 39);
  EXPECT_EQ(config->itemImageSprites.at(6)->W, 2);
  EXPECT_FALSE(config->LoadFailed());
#ifdef VELMORA_LOG_ALL
  EXPECT_EQ(log.Count(Engine::LogLevel::kInfo, "------------>resourceImage load success"), 1u);
#endif
}

TEST_F(LoadConfigSystemTest, ChecksumMismatchIsLoggedAndTheTablesLoadAnyway) {
  SheetBytes::HeaderFields header;
  header.checksum = std::string(32, 'a');
  WriteTables(SheetBytes::File(Body(2, 3), header));
  WritePictures(2, 3);
  LoadConfigSystem* config = Boot();
  ASSERT_TRUE(RunUntil([&] { return config->ResourceLoadSuccess; }));
  EXPECT_EQ(log.Count(Engine::LogLevel::kError, "combine file crack!"), 1u);
  EXPECT_EQ(config->table.Card.size(), 3u);
  EXPECT_FALSE(config->LoadFailed());
}

TEST_F(LoadConfigSystemTest, MissingItemPictureTakesItsPlaceEmpty) {
  WriteTables(SheetBytes::File(Body(3, 2)));
  WritePictures(3, 2);
  // The table still lists item 2. Its key gets an empty sprite, so the count still reaches 3 + 2
  // of 5 and loading can complete.
  std::filesystem::remove(assets.Path() / "Items/Item_2.bmp");
  LoadConfigSystem* config = Boot();
  ASSERT_TRUE(RunUntil([&] { return config->ResourceLoadSuccess; }));
  ASSERT_EQ(config->itemImageSprites.count(2), 1u);
  EXPECT_TRUE(config->itemImageSprites.at(2)->Empty());
  EXPECT_FLOAT_EQ(config->PictureProgress(), 1.0f);
}

// One way to spoil the table file. make receives the path where SheetData.bin belongs and runs
// before the boot, reason is a piece of the expected FailureReason, and name becomes the test's
// suffix, so it may hold only letters, digits and underscores.
struct BrokenFile {
  const char* name;
  std::function<void(const std::filesystem::path& file)> make;
  const char* reason;
};

class LoadConfigFailureTest : public LoadConfigSystemTest,
                              public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(LoadConfigFailureTest, ShowsAMessageLogsTheReasonAndLetsTheUiBoot) {
  WritePictures(1, 1);
  GetParam().make(data.Path() / "SheetData.bin");
  LoadConfigSystem* config = Boot();
  std::string raised;
  config->ConfigFailed.Add(
      Engine::Delegate<void(const std::string&)>::FromCallable([&](const std::string& m) { raised = m; }));
  ASSERT_TRUE(RunUntil([] { return NextSystem::created == 1; }));
  EXPECT_TRUE(config->LoadFailed());
  EXPECT_EQ(config->FailureMessage(), LoadConfigSystem::kTablesFailedText);
  EXPECT_EQ(raised, LoadConfigSystem::kTablesFailedText);
  EXPECT_EQ(log.Count(Engine::LogLevel::kError, "[Config]"), 1u);
  EXPECT_NE(config->FailureReason().find(GetParam().reason), std::string::npos) << config->FailureReason();
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_FALSE(config->ResourceLoadSuccess);
  EXPECT_TRUE(config->itemImageSprites.empty()) << "no picture loading without tables";
}

// Missing makes no file, so reading it fails; Empty makes one of zero bytes, which is read and
// then fails as a table. The pair keeps the two reasons apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadConfigFailureTest,
    ::testing::Values(
        BrokenFile{"Missing", [](const std::filesystem::path&) {}, "cannot read the table file"},
        BrokenFile{"Empty", [](const std::filesystem::path& f) { Write(f, std::string()); },
                   "Out of struct bound"},
        BrokenFile{"Truncated",
                   [](const std::filesystem::path& f) {
                     auto bytes =
                         SheetBytes::File(Bytes().Struct(Tags::kTableCard, SheetBytes::Card(1001, "Pet")));
                     // Takes off the last two letters of Pet, so the string's count promises 3
                     // bytes and 1 is left.
                     bytes.resize(bytes.size() - 2);
                     Write(f, bytes);
                   },
                   "Out of struct bound"},
        BrokenFile{"WrongMagic",
                   [](const std::filesystem::path& f) {
                     SheetBytes::HeaderFields header;
                     header.magic = "PK";
                     Write(f, SheetBytes::File(Bytes(), header));
                   },
                   "header check gave 1"},
        BrokenFile{"DuplicateCard",
                   [](const std::filesystem::path& f) {
                     Write(f, SheetBytes::File(Bytes()
                                                   .Struct(Tags::kTableCard, SheetBytes::Card(1001, "a"))
                                                   .Struct(Tags::kTableCard, SheetBytes::Card(1001, "b"))));
                   },
                   "Duplicate ID in Card"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadConfigSystemTest, BrokenTablesPutABlockingNoticeOnTheTopLayerOnce) {
  WritePictures(1, 1);  // no table file at all
  entry = std::make_unique<GameEntry>(std::vector<SystemType>{SystemType::Of<LoadConfigSystem>(),
                                                              SystemType::Of<Velmora::Core::UI::UISystem>()});
  entry->Start();
  // Asked anew on each call: UISystem is created only once the boot has passed the failed config,
  // so in the first frames there is no instance and notice has to return null.
  auto ui = [] { return Velmora::Core::UI::UISystem::Instance(); };
  auto notice = [&]() -> Engine::Widget* {
    if (!ui()) return nullptr;
    return ui()
        ->GetLayer(Velmora::Core::UI::UILayerType::kTopLayer)
        ->Find(Brisko::ConfigFailureNotice::kWidgetName);
  };
  ASSERT_TRUE(RunUntil([&] { return notice() != nullptr; }));
  const auto* text = notice()->Find("Text")->GetComponent<Engine::UI::Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Value, LoadConfigSystem::kTablesFailedText);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(ui()->GetLayer(Velmora::Core::UI::UILayerType::kTopLayer)->ChildCount(), 1u);
}

TEST_F(LoadConfigSystemTest, MissingAtlasIsShownAndPicturesNeverComplete) {
  WriteTables(SheetBytes::File(Body(1, 2)));
  WritePictures(1, 2);
  std::filesystem::remove(assets.Path() / "GameRes/UI/Pets/UIPets.sheet.json");
  LoadConfigSystem* config = Boot();
  ASSERT_TRUE(RunUntil([&] { return config->LoadFailed(); }));
  EXPECT_EQ(config->FailureMessage(), LoadConfigSystem::kPicturesFailedText);
  EXPECT_FALSE(config->ResourceLoadSuccess);
  EXPECT_NE(config->FailureReason().find("UIPets"), std::string::npos) << config->FailureReason();
}

TEST_F(LoadConfigSystemTest, ImageSpritesAreCachedByKey) {
  WriteTables(SheetBytes::File(Body(1, 1)));
  WritePictures(1, 1);
  LoadConfigSystem* config = Boot();
  ASSERT_TRUE(RunUntil([&] { return config->ResourceLoadSuccess; }));
  Engine::Widget widget("Icon");
  auto* image = widget.AddComponent<Engine::UI::Image>();
  config->GetImageSprite("Assets/Items/Item_1", image);
  EXPECT_EQ(image->SpriteRef, nullptr) << "loads across frames";
  ASSERT_TRUE(RunUntil([&] { return image->SpriteRef != nullptr; }));
  EXPECT_EQ(config->imageSprites.size(), 1u);

  Engine::Widget second("Icon2");
  auto* other = second.AddComponent<Engine::UI::Image>();
  const size_t routines = GameContext::Instance()->Routines().Count();
  config->GetImageSprite("Assets/Items/Item_1", other);
  EXPECT_EQ(other->SpriteRef, image->SpriteRef) << "a cached key is put on at once";
  EXPECT_EQ(GameContext::Instance()->Routines().Count(), routines) << "and starts no load";
}

// A picture that is not there is stored as missing and its caller is told: the image keeps what it
// had, and later asks start no load of their own.
TEST_F(LoadConfigSystemTest, AMissingPictureIsStoredAndItsCallerTold) {
  WriteTables(SheetBytes::File(Body(1, 1)));
  WritePictures(1, 1);
  LoadConfigSystem* config = Boot();
  ASSERT_TRUE(RunUntil([&] { return config->ResourceLoadSuccess; }));
  bool finished = false;
  // Started directly rather than through GetImageSprite, because this call takes a callback, which
  // shows the end of a load that puts no picture on any image.
  GameContext::Instance()->StartRoutine(
      config->LoadImageSprite("Assets/Items/NoSuchPicture", [&] { finished = true; }));
  ASSERT_TRUE(RunUntil([&] { return finished; }));
  ASSERT_EQ(config->imageSprites.count("Assets/Items/NoSuchPicture"), 1u);
  // A null entry means asked for and not found, which differs from no entry: the key's presence is
  // what stops the next request from loading.
  EXPECT_EQ(config->imageSprites.at("Assets/Items/NoSuchPicture"), nullptr);
  Engine::Widget widget("Icon");
  auto* image = widget.AddComponent<Engine::UI::Image>();
  const auto before = std::make_shared<const Engine::Sprite>();
  image->SpriteRef = before;
  const size_t routines = GameContext::Instance()->Routines().Count();
  config->GetImageSprite("Assets/Items/NoSuchPicture", image);
  EXPECT_EQ(GameContext::Instance()->Routines().Count(), routines);
  EXPECT_EQ(image->SpriteRef, before) << "the image keeps its picture";
}

TEST_F(LoadConfigSystemTest, HeadIconDownloadsTwiceWhenAskedTwiceAndTheSecondWins) {
  WriteTables(SheetBytes::File(Body(0, 1)));
  WritePictures(0, 1);
  std::atomic<int> served = 0;  // counted on the server's thread, read by the frames
  TinyHttpServer server([&](const std::string&, const std::string& path, const std::string&) {
    if (path != "/head.bmp") return TinyHttpServer::Response{404, "", ""};
    const int width = ++served;  // the first answer is 1 pixel wide, the second 2
    const auto bytes = AssetTestFiles::Bmp(width, 1, [](int, int) { return Rgb{9, 9, 9}; });
    return TinyHttpServer::Response{200, std::string(bytes.begin(), bytes.end()), ""};
  });
  LoadConfigSystem* config = Boot();
  ASSERT_TRUE(RunUntil([&] { return config->ResourceLoadSuccess; }));
  Engine::Widget a("A"), b("B");
  auto* first = a.AddComponent<Engine::UI::Image>();
  auto* second = b.AddComponent<Engine::UI::Image>();
  // Neither request has a picture to use yet, so both download. The width served, 1 and then 2,
  // tells afterwards which answer was kept.
  config->GetMyHeadIcon(server.Url("/head.bmp"), first);
  config->GetMyHeadIcon(server.Url("/head.bmp"), second);
  ASSERT_TRUE(RunUntil(
      [&] {
        // served rises while the server is still making its answer, before the picture is decoded,
        // so the condition also waits for both images and for the client to have nothing active.
        return served == 2 && first->SpriteRef && second->SpriteRef &&
               Engine::HttpClient::Shared().ActiveCount() == 0;
      },
      3000));
  EXPECT_EQ(config->MyHeadIconSprite->W, 2) << "the later download replaces the first picture";
  EXPECT_EQ(config->MyHeadIconSprite->PivotX, 0.5f);

  Engine::Widget c("C");
  auto* third = c.AddComponent<Engine::UI::Image>();
  // The server would answer this path with 404, and no frame runs before the check, so the picture
  // can only be the one already present.
  config->GetMyHeadIcon(server.Url("/elsewhere.bmp"), third);
  EXPECT_EQ(third->SpriteRef, config->MyHeadIconSprite) << "once present, any address uses it";
}

// The avatar's address comes from outside, as other players' heads do: a small file whose header
// declares an enormous picture is refused before it is decoded.
TEST_F(LoadConfigSystemTest, HeadIconDeclaringTooManyPixelsIsRefusedUndecoded) {
  WriteTables(SheetBytes::File(Body(0, 1)));
  WritePictures(0, 1);
  TinyHttpServer server([](const std::string&, const std::string&, const std::string&) {
    auto bytes = AssetTestFiles::Bmp(2, 1, [](int, int) { return Rgb{9, 9, 9}; });
    for (size_t at : {18u, 22u}) {  // width and height: 20000 each
      // Little-endian: 0x20, 0x4E is 0x4E20 = 20000. The two higher bytes of each field are
      // already 0, as the sizes were 2 and 1. 20000 x 20000 is 400 million pixels, claimed by a
      // file with room for two.
      bytes[at] = 0x20;
      bytes[at + 1] = 0x4E;
    }
    return TinyHttpServer::Response{200, std::string(bytes.begin(), bytes.end()), ""};
  });
  LoadConfigSystem* config = Boot();
  ASSERT_TRUE(RunUntil([&] { return config->ResourceLoadSuccess; }));
  Engine::Widget widget("Head");
  auto* image = widget.AddComponent<Engine::UI::Image>();
  config->GetMyHeadIcon(server.Url("/head.bmp"), image);
  // RunUntil asks before the first frame, so this wait relies on the request being active as soon
  // as GetMyHeadIcon returns.
  ASSERT_TRUE(RunUntil([] { return Engine::HttpClient::Shared().ActiveCount() == 0; }, 3000));
  EXPECT_EQ(config->MyHeadIconSprite, nullptr);
  EXPECT_EQ(image->SpriteRef, nullptr);
  EXPECT_EQ(log.Count(Engine::LogLevel::kWarning, "picture too large: 20000 x 20000"), 1u);
}

TEST_F(LoadConfigSystemTest, FailedHeadIconDownloadLeavesItAbsent) {
  WriteTables(SheetBytes::File(Body(0, 1)));
  WritePictures(0, 1);
  TinyHttpServer server([](const std::string&, const std::string&, const std::string&) {
    return TinyHttpServer::Response{404, "", ""};
  });
  LoadConfigSystem* config = Boot();
  ASSERT_TRUE(RunUntil([&] { return config->ResourceLoadSuccess; }));
  bool finished = false;
  GameContext::Instance()->StartRoutine(
      config->DownLoadImgUserHead(server.Url("/x.png"), [&] { finished = true; }));
  ASSERT_TRUE(RunUntil([] { return Engine::HttpClient::Shared().ActiveCount() == 0; }, 3000));
  EXPECT_EQ(config->MyHeadIconSprite, nullptr);
  // The callback here reports success only; LoadImageSprite, by contrast, calls its callback for a
  // missing picture too.
  EXPECT_FALSE(finished);
  EXPECT_EQ(log.Count(Engine::LogLevel::kWarning, "avatar download failed"), 1u);
}

}  // namespace

namespace {

// A head is the same for a uid every time, from the default heads once they are in; before that,
// or without them, the card picture that heads always had.
TEST(DefaultHeadTest, ByUidFromTheDefaultHeadsElseTheCardPicture) {
  Brisko::LoadConfigSystem config;
  EXPECT_EQ(config.DefaultHead(7), nullptr) << "nothing loaded";
  auto card = std::make_shared<const Engine::Sprite>();
  config.petsImageSprites[1001] = card;
  EXPECT_EQ(config.DefaultHead(7), card);
  for (int i = 0; i < 3; ++i) config.headImageSprites.push_back(std::make_shared<const Engine::Sprite>());
  // The head is uid modulo the number of heads, here 3: 7 gives 1, 8 gives 2, 9 gives 0. The
  // largest uid, 4294967295, is divisible by 3 and gives 0; taken as a signed -1 it would give no
  // valid index.
  const std::pair<uint32_t, size_t> cases[] = {{0, 0}, {7, 1}, {8, 2}, {9, 0}, {4294967295u, 0}};
  for (const auto& [uid, head] : cases)
    EXPECT_EQ(config.DefaultHead(uid), config.headImageSprites[head]) << uid;
}

}  // namespace
