#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "client/config/Table.h"

namespace BriskoTools {

// The readable table sources in data/: Globals.json, ErrorMsg.json, Card.json, Item.json, each a
// JSON array of objects named by the record's fields. Rows are checked strictly (known fields only,
// right types, int32 range, an ID on every row, unique IDs) so a typo never reaches the game.
class SheetSources {
 public:
  static constexpr const char* kTableNames[] = {"Globals", "ErrorMsg", "Card", "Item"};

  // Reads the four files of dir into the table's lists; false with every problem in *errors.
  static bool Load(const std::filesystem::path& dir, sheet::Table* table, std::vector<std::string>* errors);
  // Reads one table's rows (name is one of kTableNames; where names the source in messages).
  static bool Parse(const std::string& name, const nlohmann::json& rows, const std::string& where,
                    sheet::Table* table, std::vector<std::string>* errors);
};

}  // namespace BriskoTools
