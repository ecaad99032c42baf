#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "client/config/Table.h"

namespace BriskoTools {

// Writes the tables' lists in the SheetData.bin format: only the listed tags, every field of every
// record, lists in order; a header with the build id and the MD5 of the body.
class SheetWriter {
 public:
  static std::vector<uint8_t> WriteBody(const sheet::Table& table);
  static std::vector<uint8_t> WriteFile(const sheet::Table& table);
  // Writes the file through a temporary beside it and a rename, so a reader never sees half a file.
  static bool WriteFileTo(const sheet::Table& table, const std::filesystem::path& out, std::string* error);
};

}  // namespace BriskoTools
