// sheetc: compiles the table sources of data/ into SheetData.bin, and shows a SheetData.bin as JSON.
//
//   sheetc compile DATA_DIR OUT_FILE
//   sheetc dump FILE

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/SheetDump.h"
#include "tools/SheetSources.h"
#include "tools/SheetWriter.h"

namespace {

int Usage() {
  std::cerr << "usage: sheetc compile DATA_DIR OUT_FILE\n"
               "       sheetc dump FILE\n";
  return 2;
}

int Compile(const std::string& dataDir, const std::string& out) {
  sheet::Table table;
  std::vector<std::string> errors;
  if (!BriskoTools::SheetSources::Load(dataDir, &table, &errors)) {
    for (const std::string& e : errors) std::cerr << "sheetc: " << e << "\n";
    return 1;
  }
  std::string error;
  if (!BriskoTools::SheetWriter::WriteFileTo(table, out, &error)) {
    std::cerr << "sheetc: " << error << "\n";
    return 1;
  }
  return 0;
}

int Dump(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "sheetc: cannot open " << file << "\n";
    return 1;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int header = 0;
  sheet::Table table;
  std::string error;
  if (!BriskoTools::SheetDump::Read(bytes, &header, &table, &error)) {
    std::cerr << "sheetc: " << file << " does not load: " << error << "\n";
    return 1;
  }
  std::cout << BriskoTools::SheetDump::ToJson(header, table)
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
            << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "compile") return Compile(args[1], args[2]);
  if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
  return Usage();
}
