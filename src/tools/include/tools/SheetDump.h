#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "client/config/Table.h"

namespace BriskoTools {

// Reads SheetData.bin the way the game does and shows it as JSON.
class SheetDump {
 public:
  // Header check code and tables of the bytes; false with the reason in *error when they do not load.
  static bool Read(const std::vector<uint8_t>& bytes, int* header, sheet::Table* table, std::string* error);
  // {"header":N,"Globals":[...],"ErrorMsg":[...],"Card":[...],"Item":[...]} with fields in record order.
  static nlohmann::ordered_json ToJson(int header, const sheet::Table& table);
};

}  // namespace BriskoTools
