/*
 * Checks the fixed texts and tables in Constant, the notice page addresses built from its web
 * host, and how ProductSetting::FromJson accepts or refuses fields. The tables are checked by
 * size, by their first and last rows and by a few sample keys, so a lost or moved row shows up
 * without the whole table being repeated here. The web host is static state, which the test that
 * sets it also clears.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "client/common/Constant.h"
#include "client/common/ProductSetting.h"

namespace {

using Brisko::Constant;

// The texts are shown as they are, so their punctuation matters: the connection-lost text mixes
// full-width marks with an ASCII comma and space.
TEST(ConstantTest, PlayerTextsKeepTheirExactPunctuation) {
  EXPECT_EQ(Constant::ConnectFailMessage,
            "\xE4\xB8\x8E\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8\xE8\xBF\x9E\xE6\x8E\xA5\xE6\x96\xAD\xE5\xBC\x80"
            "\xEF\xBC\x81\n\xE7\x82\xB9\xE5\x87\xBB\xE2\x80\x9C\xE7\xA1\xAE\xE8\xAE\xA4\xE2\x80\x9D, "
            "\xE9\x87\x8D\xE6\x96\xB0\xE8\xBF\x9E\xE6\x8E\xA5\xE3\x80\x82");
  EXPECT_EQ(Constant::ShareTalk.size(), 4u);
  EXPECT_EQ(Constant::ShareTalk[2], "听说这里的人都很强!");
  EXPECT_EQ(Constant::GuideMessage.size(), 12u);
  EXPECT_NE(Constant::GuideMessage[0].find("消除,消除"), std::string::npos) << "an ASCII comma";
}

TEST(ConstantTest, ProvinceTablesHaveTheirRowsInOrder) {
  const auto& provinces = Constant::ProvinceZhNameDic;
  // Stops the test when the size is wrong, since front() and back() on an empty list would be
  // undefined behaviour.
  ASSERT_EQ(provinces.size(), 35u);
  EXPECT_EQ(provinces.front(), (std::pair<std::string, std::string>{"四川省", "sichuan"}));
  // This row runs the other way round from the first: the Latin text comes first and the Chinese
  // second. Code that matches Chinese names against the first member will not find 海外.
  EXPECT_EQ(provinces.back(), (std::pair<std::string, std::string>{"others", "海外"}));
  // Two rows share "shanxi", so the second member cannot serve as a unique key.
  EXPECT_EQ(
      std::count_if(provinces.begin(), provinces.end(), [](const auto& p) { return p.second == "shanxi"; }),
      2);
  EXPECT_EQ(Constant::RankImageath.size(), 6u);
  EXPECT_EQ(Constant::RankImageath.at("深圳市"), 1003);
  // Uses count because at() would throw for a missing key.
  EXPECT_EQ(Constant::RankImageath.count("河北省"), 0u);
}

TEST(ConstantTest, NoticePagesLiveOnTheWebHost) {
  Constant::SetWebHost("http://127.0.0.1:40123/");
  // The host was given with a trailing slash, yet a single slash stands before "brisko".
  EXPECT_EQ(Constant::UPDATE_LOG_URL(), "http://127.0.0.1:40123/brisko/UpdateLog.html");
  EXPECT_EQ(Constant::PRIVACY_URL(), "http://127.0.0.1:40123/brisko/privacy.html");
  Constant::SetWebHost("");
}

TEST(ProductSettingTest, ReadsTextFieldsAndRefusesOthers) {
  std::string error;
  auto good = Brisko::ProductSetting::FromJson(
      {{"type", "ProductSetting"}, {"WebHost", "https://h.example"}, {"MapServiceKey", "k"}}, &error);
  ASSERT_NE(good, nullptr) << error;
  EXPECT_EQ(good->WebHost, "https://h.example");
  // A field absent from the JSON stays empty and does not fail the load; a number where text
  // belongs gives null, with the field named in the error.
  EXPECT_EQ(good->TapAppId, "");
  EXPECT_EQ(Brisko::ProductSetting::FromJson({{"TapAppId", 218604}}, &error), nullptr);
  EXPECT_EQ(error, "field TapAppId must be text");
}

}  // namespace
