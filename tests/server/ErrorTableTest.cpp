#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "server/ResultCode.h"

namespace BriskoServer {
namespace {

// The client shows a refusal as the TextZh of the ErrorMsg row with that id: every code needs one.
TEST(ErrorTable, EveryRefusalCodeHasARowWithBothTexts) {
  std::ifstream in(std::string(BRISKO_SOURCE_DIR) + "/data/ErrorMsg.json");
  ASSERT_TRUE(in);
  nlohmann::json rows = nlohmann::json::parse(in);
  ASSERT_TRUE(rows.is_array());
  std::map<int32_t, nlohmann::json> byId;
  for (const auto& row : rows) {
    ASSERT_TRUE(row.contains("ID") && row["ID"].is_number_integer()) << row.dump();
    ASSERT_TRUE(byId.emplace(row["ID"].get<int32_t>(), row).second) << "duplicate " << row["ID"];
  }
  for (ResultCode code : kRefusalCodes) {
    auto it = byId.find(ToWire(code));
    ASSERT_NE(it, byId.end()) << ToWire(code);
    EXPECT_FALSE(it->second.value("Text", "").empty()) << ToWire(code);
    EXPECT_FALSE(it->second.value("TextZh", "").empty()) << ToWire(code);
  }
}

}  // namespace
}  // namespace BriskoServer
