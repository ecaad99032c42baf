// sheetc: compiles the table sources of data/ into SheetData.bin, and shows a SheetData.bin as JSON.
//
//   sheetc compile DATA_DIR OUT_FILE
//   sheetc dump FILE

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "tools/SheetDump.h"
#include "tools/SheetSources.h"
#include "tools/SheetWriter.h"

namespace {

// Writes nothing unless every table loaded without error, so a fault in the sources leaves an
// existing output file alone. The faults found are all printed in one go, and the exit code is 1.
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

// The JSON goes to standard output and messages to the error stream, so the output can be piped
// on.
int Dump(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "sheetc: cannot open " << file << "\n";
    return 1;
  }
  // The extra parentheses around the first iterator are needed; without them the line would
  // declare a function.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int header = 0;
  sheet::Table table;
  std::string error;
  if (!BriskoTools::SheetDump::Read(bytes, &header, &table, &error)) {
    std::cerr << "sheetc: " << file << " does not load: " << error << "\n";
    return 1;
  }
  // Strings from the binary file may hold bytes that aren't UTF-8, on which dump would throw; the
  // replace handler puts U+FFFD there. An indent of -1 prints it all on one line.
  std::cout << BriskoTools::SheetDump::ToJson(header, table)
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
            << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Compiles the table sources into SheetData.bin, or shows a SheetData.bin as JSON.", "sheetc");
  app.set_help_flag("-h,--help", "Print this help and exit");
  app.require_subcommand(1);
  // The options are bound to these strings by reference and filled during parsing, so they must
  // stay alive until Run has returned.
  std::string dataDir, out, file;
  CLI::App* compile = app.add_subcommand("compile", "Compile DATA_DIR/*.json into OUT_FILE");
  compile->add_option("DATA_DIR", dataDir, "Folder of the table sources")
      ->required()
      ->check(CLI::ExistingDirectory);
  compile->add_option("OUT_FILE", out, "SheetData.bin to write")
      ->required()
      ->check(BriskoCli::CommandLine::Word());
  CLI::App* dump = app.add_subcommand("dump", "Print FILE as JSON");
  dump->add_option("FILE", file, "SheetData.bin to read")->required()->check(CLI::ExistingFile);
  if (std::optional<int> exit = BriskoCli::CommandLine::Run(app, argc, argv)) return *exit;
  // Exactly one subcommand is required, so if it isn't compile it must be dump.
  return compile->parsed() ? Compile(dataDir, out) : Dump(file);
}
