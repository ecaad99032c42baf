/*
 * Decodes a table file held in memory and lays the result out as JSON. Read takes the header first
 * and the rows second through one reader, and turns a SheetException into a false result with its
 * text. ToJson then builds one object from that header number and table, sending floats through
 * ShortestFloat so they print briefly.
 */
#include "tools/SheetDump.h"

#include <charconv>
#include <cstdlib>

#include "client/config/SheetException.h"

namespace BriskoTools {

namespace {
// The float as the shortest decimal that reads back as the same float (0.1f shows as 0.1).
double ShortestFloat(float value) {
  char text[32];
  // to_chars writes no terminator, so one byte is held back for the one strtod needs. Widening
  // 0.1f directly would show 0.10000000149011612.
  const auto result = std::to_chars(text, text + sizeof text - 1, value);
  *result.ptr = '\0';
  return std::strtod(text, nullptr);
}
}  // namespace

bool SheetDump::Read(const std::vector<uint8_t>& bytes, int* header, sheet::Table* table,
                     std::string* error) {
  try {
    sheet::SheetReader reader(bytes);
    *header = reader.ReadHeader(sheet::Table::GetBuildID());
    sheet::Table::Deserialize(*table, reader);
    return true;
  } catch (const sheet::SheetException& e) {
    if (error) *error = e.what();
    return false;
  }
}

nlohmann::ordered_json SheetDump::ToJson(int header, const sheet::Table& table) {
  nlohmann::ordered_json out;
  out["header"] = header;
  // Each key starts as an empty array, so a table without rows shows as [] and not as null.
  out["Globals"] = nlohmann::ordered_json::array();
  for (const auto& g : table.Globals)
    out["Globals"].push_back({{"ID", g.ID},
                              {"IntValue", g.IntValue},
                              {"FloatValue", ShortestFloat(g.FloatValue)},
                              {"Comment", g.Comment}});
  out["ErrorMsg"] = nlohmann::ordered_json::array();
  for (const auto& e : table.ErrorMsg)
    out["ErrorMsg"].push_back({{"ID", e.ID}, {"Text", e.Text}, {"TextZh", e.TextZh}});
  out["Card"] = nlohmann::ordered_json::array();
  for (const auto& c : table.Card) out["Card"].push_back({{"ID", c.ID}, {"ResPath", c.ResPath}});
  out["Item"] = nlohmann::ordered_json::array();
  for (const auto& i : table.Item)
    out["Item"].push_back(
        {{"ID", i.ID}, {"ResPath", i.ResPath}, {"Name", i.Name}, {"Description", i.Description}});
  return out;
}

}  // namespace BriskoTools
