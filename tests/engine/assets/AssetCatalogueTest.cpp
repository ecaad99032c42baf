/*
 * Checks, against real files in a temporary folder, how asset keys turn into pictures, sprites,
 * layouts, settings and sounds, and how failures are reported. The fixture writes the files and
 * points a catalogue at them; a test then asks for a key, lets the workers finish and runs
 * application frames until the handle completes, because results are published from a frame and
 * not from a worker. A table of bad keys and broken files goes through the same path and compares
 * the error text. The last two tests scan a folder with the manifest alone, without a catalogue or
 * an application.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetCatalogue.h"
#include "engine/assets/AssetManifest.h"
#include "engine/assets/AssetTestFiles.h"
#include "engine/assets/JsonAsset.h"
#include "engine/assets/LayoutAsset.h"
#include "engine/core/Application.h"
#include "engine/core/RoutineRunner.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using namespace Engine;
using AssetTestFiles::Rgb;
using AssetTestFiles::Write;

// A small asset tree: a 4 x 2 picture whose top row is red and bottom row blue, an atlas of two
// sprites, two settings files, a layout, a sound, and broken files of each kind.
class AssetCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto& root = _dir.Path();
    Write(root / "manifest.json", AssetManifest::DefaultRules().dump());
    Write(root / "UI/Pic.bmp", AssetTestFiles::Bmp(4, 2, [](int, int y) {
            return y == 0 ? Rgb{255, 0, 0} : Rgb{0, 0, 255};
          }));
    // The colour changes at x = 4, the edge between the two sprite rects in the sheet below.
    // Picture and sheet share the key Assets/UI/Atlas, and the type asked for decides which of the
    // two answers.
    Write(root / "UI/Atlas.bmp", AssetTestFiles::Bmp(8, 4, [](int x, int) {
            return x < 4 ? Rgb{0, 255, 0} : Rgb{255, 255, 0};
          }));
    // Only "right" spells out a pivot and a border, so "left" shows what a sprite gets without
    // them.
    Write(root / "UI/Atlas.sheet.json",
          R"({"texture":"Atlas.bmp","sprites":[{"name":"left","rect":[0,0,4,4]},)"
          R"({"name":"right","rect":[4,0,4,4],"pivot":[0,1],"border":[1,1,2,0]}]})");
    // The rect starts inside the 8 pixel wide atlas but ends at 6 + 4 = 10.
    Write(root / "UI/BadSheet.sheet.json",
          R"({"texture":"Atlas.bmp","sprites":[{"name":"x","rect":[6,0,4,4]}]})");
    Write(root / "UI/NumberSprite.sheet.json", R"({"texture":"Atlas.bmp","sprites":[7]})");
    // The first and third border values each fit the 4 pixel sprite, but together they take 2 + 3
    // = 5.
    Write(root / "UI/WideBorder.sheet.json",
          R"({"texture":"Atlas.bmp","sprites":[{"name":"x","rect":[0,0,4,4],"border":[2,0,3,0]}]})");
    // x is the largest 32-bit int, so x + w does not fit in an int. A bounds check that added them
    // as ints could wrap to a negative number and let the rect pass.
    Write(root / "UI/HugeRect.sheet.json",
          R"({"texture":"Atlas.bmp","sprites":[{"name":"x","rect":[2147483647,0,1,1]}]})");
    // The extension puts this file in the index as a picture, so a load gets as far as decoding
    // before it fails.
    Write(root / "UI/NotAPicture.png", std::string("hello"));
    Write(root / "settings/A.json", R"({"type":"A","value":1})");
    Write(root / "settings/B.json", R"({"type":"B","value":2})");
    Write(root / "Prefabs/Login.json", R"({"name":"Login","children":[]})");
    Write(root / "Prefabs/Broken.json", std::string("{\"name\": "));
    // These eight bytes hold no playable sound, yet the tests expect loading them to succeed: a
    // loaded clip is no proof that its bytes decode.
    Write(root / "Audio/Tap.wav", std::string("RIFF...."));
    // The root is set last, so the catalogue finds the whole tree whenever it reads the folder.
    _catalogue.SetRoot(root);
  }

  // Runs frames until the operation is done; false if it never finishes.
  bool Finish(const AsyncOperation& op, int maxFrames = 200) {
    return _app.RunUntil(
        [&] {
          // Blocking on the workers here makes maxFrames a limit on frames alone. Without it a
          // slow read or decode could use up all 200 frames, and the result would depend on the
          // machine.
          if (!op.IsDone()) _catalogue.WaitForWorkers();
          return op.IsDone();
        },
        maxFrames);
  }

  // Members are destroyed in reverse order, so the catalogue goes first, then the application
  // whose frames complete its loads, and the folder it reads from last.
  BriskoTestSupport::TempDir _dir;
  Application _app{std::make_shared<ManualClock>()};
  AssetCatalogue _catalogue;
};

TEST_F(AssetCatalogueTest, PictureCompletesInALaterFrameWithTopLeftOrigin) {
  auto handle = _catalogue.LoadAssetAsync<Image>("Assets/UI/Pic");
  // With the workers finished, the only thing the handle can still be waiting for is a frame.
  _catalogue.WaitForWorkers();
  EXPECT_FALSE(handle->IsDone()) << "completion happens only while a frame polls";
  _app.RunFrame();
  ASSERT_TRUE(handle->IsDone());
  ASSERT_TRUE(handle->Succeeded()) << handle->Error();
  auto image = handle->Result();
  ASSERT_EQ(image->Width, 4);
  ASSERT_EQ(image->Height, 2);
  ASSERT_EQ(image->Pixels.size(), 4u * 2u * 4u);
  const std::vector<uint8_t> topLeft(image->Pixels.begin(), image->Pixels.begin() + 4);
  // A row is 4 pixels of 4 bytes, so the second and last row starts at byte 16. The colours were
  // written without alpha and come back opaque, with 255 as the fourth byte.
  const std::vector<uint8_t> bottomLeft(image->Pixels.begin() + 16, image->Pixels.begin() + 20);
  EXPECT_EQ(topLeft, (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(bottomLeft, (std::vector<uint8_t>{0, 0, 255, 255}));
}

// A renderer lets the pixels of a loaded picture go once it holds them as a texture; a later one
// has them made again from the file.
TEST_F(AssetCatalogueTest, ALoadedPictureCanMakeItsPixelsAgainFromItsFile) {
  auto handle = _catalogue.LoadAssetAsync<Image>("Assets/UI/Pic");
  ASSERT_TRUE(Finish(*handle) && handle->Succeeded()) << handle->Error();
  auto image = handle->Result();
  // A copy, because LetPixelsGo empties the image's own vector.
  const std::vector<uint8_t> decoded = image->Pixels;
  ASSERT_TRUE(image->LetPixelsGo());
  EXPECT_TRUE(image->Pixels.empty());
  ASSERT_TRUE(image->EnsurePixels());
  EXPECT_EQ(image->Pixels, decoded);

  // The file now holds another picture: the old one's pixels cannot come from it.
  Write(_dir.Path() / "UI/Pic.bmp", AssetTestFiles::Bmp(2, 2, [](int, int) { return Rgb{0, 0, 0}; }));
  BriskoTestSupport::LogCapture log;
  // The pixels must go first; only then does EnsurePixels have to read the file that has changed.
  // The new 2 x 2 picture would give 16 bytes where the image still promises 4 x 2, which is 32,
  // so it is refused.
  ASSERT_TRUE(image->LetPixelsGo());
  EXPECT_FALSE(image->EnsurePixels());
  EXPECT_EQ(log.Count(LogLevel::kError, "UI/Pic.bmp again: it is no longer 4 x 2"), 1u);
  std::filesystem::remove(_dir.Path() / "UI/Pic.bmp");
  // The failed attempt before left the image without pixels, so this call goes to the file again
  // and meets the second reason for failure.
  EXPECT_FALSE(image->EnsurePixels());
  EXPECT_EQ(log.Count(LogLevel::kError, "UI/Pic.bmp again: cannot open the file"), 1u);
}

TEST_F(AssetCatalogueTest, SpritesOfASheetByKeyAndByName) {
  // All three loads are started before any is finished, so they are under way together. A plain
  // key gives the whole sheet, key[name] gives one sprite of it, and the key of a picture without
  // a sheet gives a sprite that covers the picture.
  auto sheet = _catalogue.LoadAssetAsync<SpriteSheet>("Assets/UI/Atlas");
  auto right = _catalogue.LoadAssetAsync<Sprite>("Assets/UI/Atlas[right]");
  auto whole = _catalogue.LoadAssetAsync<Sprite>("Assets/UI/Pic");
  ASSERT_TRUE(Finish(*sheet) && Finish(*right) && Finish(*whole));
  ASSERT_TRUE(sheet->Succeeded()) << sheet->Error();
  ASSERT_EQ(sheet->Result()->Sprites.size(), 2u);
  // Find lends a pointer into the sheet and gives null for an unknown name; the handle keeps the
  // sheet alive while the pointer is used.
  const Sprite* left = sheet->Result()->Find("left");
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->Texture, sheet->Result()->Texture) << "sprites share the atlas picture";
  EXPECT_EQ(sheet->Result()->Find("nope"), nullptr);

  ASSERT_TRUE(right->Succeeded()) << right->Error();
  EXPECT_EQ(right->Result()->Name, "right");
  EXPECT_EQ(right->Result()->X, 4);
  EXPECT_EQ(right->Result()->W, 4);
  EXPECT_FLOAT_EQ(right->Result()->PivotX, 0.0f);
  EXPECT_FLOAT_EQ(right->Result()->PivotY, 1.0f);
  EXPECT_EQ(right->Result()->Border, (Engine::SpriteBorder{1, 1, 2, 0}));
  EXPECT_TRUE(left->Border.Empty());

  ASSERT_TRUE(whole->Succeeded()) << whole->Error();
  EXPECT_EQ(whole->Result()->W, 4);
  EXPECT_EQ(whole->Result()->H, 2);
  // No sheet describes this picture, so its pivot is the default, the centre.
  EXPECT_FLOAT_EQ(whole->Result()->PivotX, 0.5f);
}

struct FailureCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  AssetType type;
  const char* key;
  const char* fileMention;  // part of the file path the error must name ("" when there is no file)
  // A part of the message and not all of it, so the wording around it may change.
  const char* reason;
};

class AssetFailureTest : public AssetCatalogueTest, public ::testing::WithParamInterface<FailureCase> {};

// Turns a type known only at run time into the template argument that LoadAssetAsync needs, and
// returns the handle as its base so that one test body serves every kind. A new AssetType needs a
// case here, since the test dereferences what it gets.
std::shared_ptr<AsyncOperation> Load(AssetCatalogue& c, AssetType type, const std::string& key) {
  switch (type) {
    case AssetType::kImage:
      return c.LoadAssetAsync<Image>(key);
    case AssetType::kSprite:
      return c.LoadAssetAsync<Sprite>(key);
    case AssetType::kSpriteSheet:
      return c.LoadAssetAsync<SpriteSheet>(key);
    case AssetType::kLayout:
      return c.LoadAssetAsync<LayoutAsset>(key);
    case AssetType::kJson:
      return c.LoadAssetAsync<JsonAsset>(key);
    case AssetType::kAudio:
      return c.LoadAssetAsync<AudioClip>(key);
  }
  return nullptr;
}

TEST_P(AssetFailureTest, FailsWithKeyFileAndReasonAndLogs) {
  const FailureCase& c = GetParam();
  // Capturing starts before the load, so an error logged at any point of it is counted.
  BriskoTestSupport::LogCapture log;
  auto op = Load(_catalogue, c.type, c.key);
  ASSERT_TRUE(Finish(*op));
  EXPECT_FALSE(op->Succeeded());
  EXPECT_NE(op->Error().find(c.key), std::string::npos) << op->Error();
  // An empty fileMention is found in any string, so this check asks nothing of the cases that have
  // no file.
  EXPECT_NE(op->Error().find(c.fileMention), std::string::npos) << op->Error();
  EXPECT_NE(op->Error().find(c.reason), std::string::npos) << op->Error();
  // Exactly one: a failure that was logged both where it arose and where it was published would
  // count twice.
  EXPECT_EQ(log.Count(LogLevel::kError, c.key), 1u);
}

// Cases with an empty file part fail while the key is being resolved, before a file is read; the
// others fail on a file's content and must name it. SheetWithoutName uses BadSheet because only a
// sheet has that key, so there is no picture to serve as a whole sprite. WrongKind asks for a key
// that exists, but not as a sound.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssetFailureTest,
    ::testing::Values(FailureCase{"MissingKey", AssetType::kImage, "Assets/UI/Nothing", "", "no asset"},
                      // Keys are names in the index, never paths: no segment walks out of the folder.
                      FailureCase{"DotDotKey", AssetType::kImage, "Assets/UI/../UI/Pic", "", "no asset"},
                      FailureCase{"AbsoluteKey", AssetType::kJson, "/etc/passwd", "", "no asset"},
                      FailureCase{"NotAPicture", AssetType::kImage, "Assets/UI/NotAPicture",
                                  "NotAPicture.png", "not a picture"},
                      FailureCase{"MalformedLayout", AssetType::kLayout, "Assets/Prefabs/Broken",
                                  "Broken.json", "malformed JSON"},
                      FailureCase{"SpriteOutsideTexture", AssetType::kSpriteSheet, "Assets/UI/BadSheet",
                                  "BadSheet.sheet.json", "outside the texture"},
                      FailureCase{"SpriteNotAnObject", AssetType::kSpriteSheet, "Assets/UI/NumberSprite",
                                  "NumberSprite.sheet.json", "a sprite needs"},
                      FailureCase{"RectPastTheLargestInt", AssetType::kSpriteSheet, "Assets/UI/HugeRect",
                                  "HugeRect.sheet.json", "outside the texture"},
                      FailureCase{"BorderWiderThanTheSprite", AssetType::kSpriteSheet, "Assets/UI/WideBorder",
                                  "WideBorder.sheet.json", "\"border\" must be"},
                      FailureCase{"UnknownSpriteName", AssetType::kSprite, "Assets/UI/Atlas[middle]",
                                  "Atlas.sheet.json", "no sprite named middle"},
                      FailureCase{"SheetWithoutName", AssetType::kSprite, "Assets/UI/BadSheet", "",
                                  "key[name]"},
                      FailureCase{"WrongKind", AssetType::kAudio, "Assets/UI/Pic", "", "no audio clip"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AssetCatalogueTest, LabelLoadsEachMemberWithANotification) {
  std::vector<std::string> arrived;
  auto group = _catalogue.LoadAssetsAsync<JsonAsset>(
      "settings", [&](std::shared_ptr<const JsonAsset> a) { arrived.push_back(a->Document["type"]); });
  // The number of members is known as soon as the call returns, before any has loaded.
  EXPECT_EQ(group->Total(), 2u);
  ASSERT_TRUE(Finish(*group));
  EXPECT_TRUE(group->Succeeded()) << group->Error();
  // Members may arrive in any order, so they are sorted before comparing.
  std::sort(arrived.begin(), arrived.end());
  EXPECT_EQ(arrived, (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(group->Results().size(), 2u);
  // Both settings files carry this one label, so the check holds whichever of them comes first.
  EXPECT_EQ(group->Results()[0]->Labels, std::vector<std::string>{"settings"});
}

TEST_F(AssetCatalogueTest, EmptyLabelCompletesInALaterFrame) {
  auto group = _catalogue.LoadAssetsAsync<JsonAsset>("nothing-has-this");
  EXPECT_FALSE(group->IsDone());
  // One frame is enough, as there is no member to wait for, and a group without members counts as
  // a success.
  _app.RunFrame();
  EXPECT_TRUE(group->Succeeded());
  EXPECT_TRUE(group->Results().empty());
}

TEST_F(AssetCatalogueTest, SecondLoadSharesTheResultAndReleaseCounts) {
  auto first = _catalogue.LoadAssetAsync<AudioClip>("Assets/Audio/Tap");
  auto second = _catalogue.LoadAssetAsync<AudioClip>("Assets/Audio/Tap");
  ASSERT_TRUE(Finish(*first) && Finish(*second));
  EXPECT_EQ(first->Result(), second->Result());
  // The count follows the loads: two loads make 2, the first release of the handle makes 1, its
  // repeat changes nothing, and the release by key makes 0.
  EXPECT_EQ(_catalogue.ReferenceCount("Assets/Audio/Tap"), 2);
  _catalogue.Release(first);
  _catalogue.Release(first);  // a handle gives back its reference once
  EXPECT_EQ(_catalogue.ReferenceCount("Assets/Audio/Tap"), 1);
  // A release by key is tied to no handle; here it gives back the reference that the second load
  // took.
  _catalogue.Release("Assets/Audio/Tap");
  EXPECT_EQ(_catalogue.ReferenceCount("Assets/Audio/Tap"), 0);
  auto third = _catalogue.LoadAssetAsync<AudioClip>("Assets/Audio/Tap");
  ASSERT_TRUE(Finish(*third));
  EXPECT_NE(third->Result(), first->Result()) << "a fully released asset is loaded afresh";
  auto withExtension = _catalogue.LoadAssetAsync<AudioClip>("Assets/Audio/Tap.wav");
  ASSERT_TRUE(Finish(*withExtension));
  EXPECT_TRUE(withExtension->Succeeded()) << "a key may carry the file's extension";
}

TEST_F(AssetCatalogueTest, FailedHandleGivesBackNoReferenceOfALaterLoad) {
  auto failed = _catalogue.LoadAssetAsync<Image>("Assets/UI/NotAPicture");
  ASSERT_TRUE(Finish(*failed));
  ASSERT_FALSE(failed->Succeeded());
  // The file is mended and loaded again; a screen then lets go of its failed handle.
  Write(_dir.Path() / "UI/NotAPicture.png", AssetTestFiles::Bmp(1, 1, [](int, int) { return Rgb{1, 2, 3}; }));
  // The failure was not kept as the key's answer: this load reads the file again. The file now
  // holds a BMP under a .png name and still loads, so the content decides how it is decoded.
  auto mended = _catalogue.LoadAssetAsync<Image>("Assets/UI/NotAPicture");
  ASSERT_TRUE(Finish(*mended));
  ASSERT_TRUE(mended->Succeeded()) << mended->Error();
  // Both handles have the same key. If the failed one gave back a reference by key alone, the
  // count would drop from 1 to 0 and the mended picture would be forgotten while in use.
  _catalogue.Release(failed);
  EXPECT_EQ(_catalogue.ReferenceCount("Assets/UI/NotAPicture"), 1) << "the mended load keeps its reference";
  // Had the entry been lost, this load would make a second image and the pointers would differ.
  auto again = _catalogue.LoadAssetAsync<Image>("Assets/UI/NotAPicture");
  ASSERT_TRUE(Finish(*again));
  EXPECT_EQ(again->Result(), mended->Result()) << "and its result stays shared";
}

// The handle is taken by value, so the suspended routine keeps it alive. The string is only
// pointed to and must outlive the wait. A failed load leaves it empty, which the test below sees
// as running out of frames.
Routine AwaitLayout(std::shared_ptr<AssetHandle<LayoutAsset>> handle, std::string* name) {
  co_await handle;
  if (handle->Succeeded()) *name = handle->Result()->Document.value("name", "");
}

TEST_F(AssetCatalogueTest, RoutineAwaitsAHandle) {
  RoutineRunner runner(&_app);
  std::string name;
  auto handle = _catalogue.LoadAssetAsync<LayoutAsset>("Assets/Prefabs/Login");
  runner.Start(AwaitLayout(handle, &name));
  ASSERT_TRUE(_app.RunUntil(
      [&] {
        _catalogue.WaitForWorkers();
        return !name.empty();
      },
      10));
  EXPECT_EQ(name, "Login");
}

TEST_F(AssetCatalogueTest, InitializeIndexesTheFolderAndLoadSyncNeedsNoFrame) {
  auto init = _catalogue.InitializeAsync();
  ASSERT_TRUE(Finish(*init));
  EXPECT_TRUE(init->Succeeded()) << init->Error();
  // After indexing, a sprite inside a sheet can be asked about by its key[name], with no load of
  // the sheet by the caller.
  EXPECT_TRUE(_catalogue.Contains("Assets/UI/Atlas[left]"));
  // The rules file lies in the folder and ends in .json, but it is not an asset itself.
  EXPECT_FALSE(_catalogue.Contains("Assets/manifest"));
  std::string error;
  // No frame runs in between: the asset is returned directly, and a failure would be null with the
  // reason in error.
  auto layout = _catalogue.LoadSync<LayoutAsset>("Assets/Prefabs/Login", &error);
  ASSERT_NE(layout, nullptr) << error;
  EXPECT_EQ(layout->Key, "Assets/Prefabs/Login");
}

TEST_F(AssetCatalogueTest, InitializeOnAMissingFolderFailsWithoutCrashing) {
  BriskoTestSupport::LogCapture log;
  // Replaces the root set by the fixture, so the two settings files found there must not turn up
  // in the group below.
  _catalogue.SetRoot(_dir.Path() / "absent");
  auto init = _catalogue.InitializeAsync();
  ASSERT_TRUE(Finish(*init));
  EXPECT_FALSE(init->Succeeded());
  auto group = _catalogue.LoadAssetsAsync<JsonAsset>("settings");
  ASSERT_TRUE(Finish(*group));
  EXPECT_TRUE(group->Results().empty());
}

TEST(AssetManifestTest, LongestSuffixIgnoresAndDuplicates) {
  BriskoTestSupport::TempDir dir;
  Write(dir.Path() / "manifest.json",
        R"({"extensions":{".png":"image",".bmp":"image",".json":"json",".sheet.json":"spritesheet"},)"
        R"("labels":{"ui":["Assets/UI/"],"one":["Assets/Top"]},"ignore":["web/"]})");
  Write(dir.Path() / "UI/A.png", std::string("x"));
  Write(dir.Path() / "UI/A.bmp", std::string("x"));
  Write(dir.Path() / "UI/A.sheet.json", std::string("{}"));
  Write(dir.Path() / "Top.json", std::string("{}"));
  Write(dir.Path() / "web/index.json", std::string("{}"));
  Write(dir.Path() / "notes.txt", std::string("x"));
  AssetManifest manifest;
  std::vector<std::string> warnings;
  manifest.Scan(dir.Path(), &warnings);
  // Three files share this key. The .sheet.json one is filed as a sheet because the longest
  // matching suffix wins over plain .json, and the two pictures compete for a single place.
  const AssetManifest::Entry* a = manifest.Find("Assets/UI/A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Files.at(AssetFileKind::kImage).generic_string(), "UI/A.bmp") << "sorted: .bmp before .png";
  EXPECT_EQ(a->Files.at(AssetFileKind::kSpriteSheet).generic_string(), "UI/A.sheet.json");
  // One warning for the whole scan, although a second picture, an ignored folder and an unlisted
  // extension were all passed over.
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_EQ(manifest.Find("Assets/web/index"), nullptr);
  EXPECT_EQ(manifest.Find("Assets/notes"), nullptr);
  // A label's entries are key prefixes, and a key is listed once however many files stand behind
  // it. "Assets/Top" has no closing slash, so it matches the key itself.
  EXPECT_EQ(manifest.KeysWithLabel("ui"), std::vector<std::string>{"Assets/UI/A"});
  EXPECT_EQ(manifest.KeysWithLabel("one"), std::vector<std::string>{"Assets/Top"});
}

TEST(AssetManifestTest, MalformedRulesFallBackToDefaultsWithAWarning) {
  BriskoTestSupport::TempDir dir;
  Write(dir.Path() / "manifest.json", std::string(R"({"extensions":{".png":"movie"}})"));
  Write(dir.Path() / "settings/GameSetting.json", std::string("{}"));
  AssetManifest manifest;
  std::vector<std::string> warnings;
  manifest.Scan(dir.Path(), &warnings);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("unknown kind"), std::string::npos);
  // The broken rules list neither .json nor any label, so finding this key shows that the defaults
  // replaced them as a whole.
  EXPECT_EQ(manifest.KeysWithLabel("settings"), std::vector<std::string>{"Assets/settings/GameSetting"});
}

}  // namespace
