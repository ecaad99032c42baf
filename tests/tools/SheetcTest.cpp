/*
 * Follows the game's tables from their JSON sources to the binary file and back. SheetSources
 * loads and checks the rows, SheetWriter packs them into bytes, and SheetDump reads such bytes
 * into a table again and shows it as JSON. The first tests call these classes directly, with the
 * shipped rows or small tables made up on the spot. The last ones run the sheetc program through a
 * shell and judge its exit code and output; they are skipped when it is not built. The
 * shipped-data round trip also compares with the file in the build's data folder, so that must
 * have been compiled from the current sources.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/BuiltProgram.h"
#include "support/TempDir.h"
#include "tools/SheetDump.h"
#include "tools/SheetSources.h"
#include "tools/SheetWriter.h"

namespace {

using BriskoTools::SheetDump;
using BriskoTools::SheetSources;
using BriskoTools::SheetWriter;

// A file that cannot be opened gives no bytes rather than an error, so the caller's comparison is
// what fails.
std::vector<uint8_t> ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The parser throws on a missing, empty or malformed file, which fails the calling test.
nlohmann::json ReadJson(const std::string& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in);
}

// Load errors are recorded as failures without stopping the test, one for each message, and the
// table is returned even so: callers may then go on with incomplete rows.
sheet::Table ShippedSources() {
  sheet::Table table;
  std::vector<std::string> errors;
  EXPECT_TRUE(SheetSources::Load(BRISKO_SOURCE_DIR "/data", &table, &errors));
  for (const auto& e : errors) ADD_FAILURE() << e;
  return table;
}

TEST(SheetcTest, ShippedDataRoundTripsThroughTheGamesReader) {
  const sheet::Table sources = ShippedSources();
  const std::vector<uint8_t> bytes = SheetWriter::WriteFile(sources);
  EXPECT_EQ(ReadBytes(BRISKO_DATA_DIR "/SheetData.bin"), bytes) << "the build compiled the shipped sources";

  // Starts at a value the file does not hold, so the 0 expected below must have come from Read.
  int header = -1;
  sheet::Table loaded;
  std::string error;
  ASSERT_TRUE(SheetDump::Read(bytes, &header, &loaded, &error)) << error;
  EXPECT_EQ(header, 0);
  EXPECT_EQ(loaded.Globals, sources.Globals);
  EXPECT_EQ(loaded.ErrorMsg, sources.ErrorMsg);
  EXPECT_EQ(loaded.Card, sources.Card);
  EXPECT_EQ(loaded.Item, sources.Item);

  // The dump shows every source row with its fields, in file order.
  const nlohmann::json dump = nlohmann::json::parse(SheetDump::ToJson(header, loaded).dump());
  for (const char* name : SheetSources::kTableNames) {
    // The source is read here as plain JSON, past SheetSources, so a value the loader drops or
    // alters shows up too. Only fields written in the source row are compared; one left out there
    // is not checked.
    const nlohmann::json rows = ReadJson(std::string(BRISKO_SOURCE_DIR "/data/") + name + ".json");
    ASSERT_EQ(dump[name].size(), rows.size()) << name;
    for (size_t i = 0; i < rows.size(); ++i)
      for (const auto& [field, value] : rows[i].items())
        EXPECT_EQ(dump[name][i][field], value) << name << " row " << i + 1 << " " << field;
  }
}

TEST(SheetcTest, DumpKeepsFieldOrderAndShortFloats) {
  sheet::Table table;
  // 0.1f widened to a double would print as 0.10000000149011612; the dump must give the short 0.1.
  // The comparison is made on text because a parsed nlohmann::json sorts its keys and would hide a
  // changed field order.
  table.Globals.push_back({"g", 1, 0.1f, "c"});
  table.ErrorMsg.push_back({5, "t", "文"});
  table.Card.push_back({1001, "a"});
  table.Item.push_back({1, "r", "n", "d"});
  EXPECT_EQ(SheetDump::ToJson(4, table).dump(),
            R"({"header":4,"Globals":[{"ID":"g","IntValue":1,"FloatValue":0.1,"Comment":"c"}],)"
            R"("ErrorMsg":[{"ID":5,"Text":"t","TextZh":"文"}],"Card":[{"ID":1001,"ResPath":"a"}],)"
            R"("Item":[{"ID":1,"ResPath":"r","Name":"n","Description":"d"}]})");
}

TEST(SheetcTest, FileThatDoesNotLoadGivesTheReason) {
  sheet::Table table;
  table.Card.push_back({1001, "a"});
  table.Card.push_back({1001, "b"});  // the writer does not judge; the reader must refuse it
  int header = -1;
  sheet::Table loaded;
  std::string error;
  EXPECT_FALSE(SheetDump::Read(SheetWriter::WriteFile(table), &header, &loaded, &error));
  EXPECT_NE(error.find("Duplicate ID in Card"), std::string::npos) << error;
  // The shipped tables load when whole, so the three missing bytes at the end are the only reason
  // for this refusal. The exact match also shows that the message replaces the earlier one instead
  // of being added to it.
  auto cut = SheetWriter::WriteFile(ShippedSources());
  cut.resize(cut.size() - 3);
  EXPECT_FALSE(SheetDump::Read(cut, &header, &loaded, &error));
  EXPECT_EQ(error, "Out of struct bound");
}

TEST(SheetSourcesTest, BadRowsAreRefusedWithFileRowAndReason) {
  struct Case {
    const char* table;
    const char* rows;
    const char* message;
  };
  // Rows count from 1, and a duplicate is reported at its second appearance. 2147483648 is one
  // more than a signed 32-bit number can hold; 1e300 fits a double but is far above the largest
  // float, about 3.4e38.
  const Case cases[] = {
      {"Card", R"([{"ID": 1, "ResPth": "x"}])", "row 1: unknown field \"ResPth\""},
      {"Card", R"([{"ID": "1"}])", "row 1: ID must be a whole number"},
      {"Card", R"([{"ID": 1}, {"ID": 1}])", "row 2: duplicate ID 1"},
      {"Card", R"([{"ResPath": "x"}])", "row 1: missing field ID"},
      {"ErrorMsg", R"([{"ID": 2147483648}])", "ID does not fit in 32 bits"},
      {"ErrorMsg", R"([{"ID": 1, "TextZh": 5}])", "TextZh must be text"},
      {"Globals", R"([{"ID": "a", "FloatValue": 1e300}])", "FloatValue does not fit in a float"},
      {"Globals", R"([{"ID": "a"}, {"ID": "a"}])", "row 2: duplicate ID \"a\""},
      {"Item", R"({"ID": 1})", "must be a JSON array"},
      {"Item", R"([7])", "row 1: a row must be a JSON object"},
  };
  for (const Case& c : cases) {
    sheet::Table table;
    std::vector<std::string> errors;
    // The rows are valid JSON, so the refusal comes from Parse and not from the JSON parser.
    // "Src.json" is only the name to show in messages; the rows are passed in already parsed.
    EXPECT_FALSE(SheetSources::Parse(c.table, nlohmann::json::parse(c.rows), "Src.json", &table, &errors))
        << c.rows;
    ASSERT_FALSE(errors.empty()) << c.rows;
    EXPECT_NE(errors[0].find("Src.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
  }
}

TEST(SheetSourcesTest, MissingFileIsNamed) {
  sheet::Table table;
  std::vector<std::string> errors;
  EXPECT_FALSE(SheetSources::Load("/nonexistent-folder", &table, &errors));
  // One error for each of the four tables: loading goes on after the first missing file, so all
  // are named in one run.
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_NE(errors[0].find("Globals.json: cannot open"), std::string::npos) << errors[0];
}

// What the client relies on in the shipped rows.
TEST(ShippedTablesTest, ItemsCardsAndTexts) {
  const sheet::Table t = ShippedSources();
  ASSERT_EQ(t.Item.size(), 19u);
  for (size_t i = 0; i < t.Item.size(); ++i) {
    EXPECT_EQ(t.Item[i].ID, static_cast<int32_t>(i + 1)) << "items are numbered from 1 without gaps";
    EXPECT_FALSE(t.Item[i].Name.empty());
    EXPECT_FALSE(t.Item[i].Description.empty());
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(t.Item[i].ResPath.rfind("Assets/", 0), 0u) << t.Item[i].ResPath;
  }
  ASSERT_GE(t.Card.size(), 20u) << "hell mode deals twenty kinds, 1001 to 1020";
  for (size_t i = 0; i < t.Card.size(); ++i) {
    // Position and ID are tied together: the row at index 19 must be 1020, so a gap, a duplicate
    // or a changed order fails.
    EXPECT_EQ(t.Card[i].ID, static_cast<int32_t>(1001 + i)) << "the server deals kinds from 1001 upwards";
    EXPECT_FALSE(t.Card[i].ResPath.empty());
  }
  EXPECT_FALSE(t.ErrorMsg.empty());
  for (const auto& e : t.ErrorMsg) EXPECT_FALSE(e.TextZh.empty()) << e.ID;
}

}  // namespace

namespace {

// The sheetc program itself, as the build and a maintainer run it.
struct ProgramRun {
  // -1 when the pipe could not be opened or the program did not exit normally, for instance when a
  // signal ended it.
  int exitCode;
  std::string out;
};

// The arguments go to the shell as they stand, so paths in them must hold no spaces or shell
// characters. Error output is folded into the same text.
ProgramRun Sheetc(const std::string& args) {
  const std::string command =
      BriskoTestSupport::BuiltProgram("src/tools/sheetc").string() + " " + args + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  // Closed only after reading to the end, so the program can write all its output. pclose gives a
  // wait status, not the exit code, hence the macros below.
  const int status = pipe ? ::pclose(pipe) : -1;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(SheetcProgramTest, DumpPrintsJsonOrRefusesWithAReason) {
  if (!std::filesystem::exists(BriskoTestSupport::BuiltProgram("src/tools/sheetc")))
    GTEST_SKIP() << "sheetc is not built";
  const ProgramRun good = Sheetc("dump " BRISKO_DATA_DIR "/SheetData.bin");
  ASSERT_EQ(good.exitCode, 0) << good.out;
  // The whole output has to parse, so a successful dump may print nothing besides the JSON, not
  // even on the error stream.
  const auto dump = nlohmann::json::parse(good.out);
  EXPECT_EQ(dump["header"], 0);
  EXPECT_EQ(dump["Item"].size(), 19u);

  BriskoTestSupport::TempDir dir;
  const auto bad = dir.Path() / "bad.bin";
  std::ofstream(bad, std::ios::binary) << "not a table file";
  const ProgramRun refused = Sheetc("dump " + bad.string());
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.out.find("does not load: Out of struct bound"), std::string::npos) << refused.out;
  // An unknown command exits with 2, apart from the 1 of a file that is refused.
  EXPECT_EQ(Sheetc("frobnicate").exitCode, 2);
}

TEST(SheetcProgramTest, CompileRefusesBadSourcesAndWritesNothing) {
  if (!std::filesystem::exists(BriskoTestSupport::BuiltProgram("src/tools/sheetc")))
    GTEST_SKIP() << "sheetc is not built";
  BriskoTestSupport::TempDir dir;
  // All four sources start as valid empty lists, so the Card.json overwritten below is the only
  // cause of the refusal.
  for (const char* name : {"Globals", "ErrorMsg", "Card", "Item"})
    std::ofstream(dir.Path() / (std::string(name) + ".json")) << "[]";
  std::ofstream(dir.Path() / "Card.json") << R"([{"ID": 1001, "ResPath": 7}])";
  const ProgramRun run = Sheetc("compile " + dir.Path().string() + " " + (dir.Path() / "out.bin").string());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("Card.json row 1: ResPath must be text"), std::string::npos) << run.out;
  // A refused compile must not leave even an empty or partial output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "out.bin"));
}

}  // namespace
