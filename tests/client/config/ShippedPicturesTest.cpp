/*
 * Reads the shipped table file and asks an asset catalogue of its own, rooted at the source tree's
 * assets, for the pictures the Item and Card records name, plus a fixed list of interface sprites.
 * The tests rely on SetUp having filled config; a fatal failure there keeps the test body from
 * running.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "client/config/LoadConfigSystem.h"
#include "engine/assets/AssetCatalogue.h"

namespace {

// Every picture the shipped tables and screens name is in the shipped asset folder and decodes.
class ShippedPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    catalogue.SetRoot(BRISKO_SOURCE_DIR "/assets");
    std::ifstream in(BRISKO_DATA_DIR "/SheetData.bin", std::ios::binary);
    // Braces are needed here: with parentheses this would be parsed as a function declaration.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string reason;
    ASSERT_TRUE(config.ReadTables(bytes, &reason)) << reason;
  }
  Engine::AssetCatalogue catalogue;
  Brisko::LoadConfigSystem config;
};

TEST_F(ShippedPicturesTest, EveryItemAndCardHasAPicture) {
  for (const auto& item : config.table.Item) {
    std::string error;
    auto sprite = catalogue.LoadSync<Engine::Sprite>(item.ResPath, &error);
    // Fatal, because the next line dereferences sprite.
    ASSERT_NE(sprite, nullptr) << error;
    EXPECT_GE(sprite->W, 96) << item.ResPath << " is too small to look sharp on a 1080 x 1920 screen";
  }
  std::string error;
  auto atlas = catalogue.LoadSync<Engine::SpriteSheet>(Brisko::LoadConfigSystem::kCardAtlasKey, &error);
  ASSERT_NE(atlas, nullptr) << error;
  // Cards name entries inside one atlas, whereas an item's path is itself a catalogue key.
  for (const auto& card : config.table.Card) EXPECT_NE(atlas->Find(card.ResPath), nullptr) << card.ID;
}

TEST_F(ShippedPicturesTest, MedalsAndCow) {
  for (const char* key : {"Assets/GameRes/UI/Sprite/GUI[GUI_4]", "Assets/GameRes/UI/Sprite/GUI[GUI_5]",
                          "Assets/GameRes/UI/Sprite/GUI[GUI_6]", "Assets/GameRes/UI/Sprite/GUI[GUI_46]",
                          "Assets/GameRes/UI/Sprite/cow"}) {
    std::string error;
    EXPECT_NE(catalogue.LoadSync<Engine::Sprite>(key, &error), nullptr) << error;
  }
}

}  // namespace
