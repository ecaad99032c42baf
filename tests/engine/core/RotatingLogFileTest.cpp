#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "log/RotatingLogFile.h"
#include "support/TempDir.h"

namespace {

using Engine::LogLevel;
using Engine::RotatingLogFile;

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(RotatingLogFileTest, LinesAreStampedWithTheirLevelAndKeptAcrossRuns) {
  BriskoTestSupport::TempDir dir;
  const auto file = dir.Path() / "logs" / "brisko.log";
  RotatingLogFile(file).Write(LogLevel::kWarning, "[Main] first run");
  RotatingLogFile(file).Write(LogLevel::kError, "[Main] second run");
  const auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(" [warning] [Main] first run"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(" [error] [Main] second run"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[0].substr(0, 2), "20") << "starts with the date: " << lines[0];
}

// Past the limit the file moves to NAME.1.EXT and the older ones up; the oldest beyond keep is dropped,
// and no line is ever split between two files.
TEST(RotatingLogFileTest, RotatesPastItsLimitKeepingOnlyTheNewestFiles) {
  BriskoTestSupport::TempDir dir;
  const auto file = dir.Path() / "brisko.log";
  RotatingLogFile log(file, {.maxBytes = 200, .keep = 2});
  const std::string pad(60, 'x');
  for (int i = 0; i < 20; ++i) log.Write(LogLevel::kInfo, "line " + std::to_string(i) + " " + pad);

  EXPECT_EQ(log.Rotated(1), dir.Path() / "brisko.1.log");
  EXPECT_FALSE(std::filesystem::exists(log.Rotated(3)));
  std::vector<std::string> all;
  for (int n = 2; n >= 0; --n) {
    ASSERT_TRUE(std::filesystem::exists(log.Rotated(n))) << n;
    EXPECT_LE(std::filesystem::file_size(log.Rotated(n)), 200u) << n;
    for (const std::string& line : ReadLines(log.Rotated(n))) all.push_back(line);
  }
  // Three files of two lines each hold the newest six lines, whole and in order.
  ASSERT_EQ(all.size(), 6u);
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_NE(all[i].find("line " + std::to_string(14 + i) + " " + pad), std::string::npos) << all[i];
  }
}

// A file left over the limit by an earlier run starts this run's file afresh.
TEST(RotatingLogFileTest, AnOversizedFileFromAnEarlierRunIsRotatedAtOpen) {
  BriskoTestSupport::TempDir dir;
  const auto file = dir.Path() / "brisko.log";
  std::ofstream(file) << std::string(300, 'o') << "\n";
  RotatingLogFile log(file, {.maxBytes = 200, .keep = 1});
  log.Write(LogLevel::kWarning, "fresh");
  EXPECT_EQ(ReadLines(file).size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(log.Rotated(1)), 301u);
}

TEST(RotatingLogFileTest, AnUnwritableFolderLosesTheLinesButNotTheGame) {
  BriskoTestSupport::TempDir dir;
  std::ofstream(dir.Path() / "taken") << "a file where the folder should be";
  RotatingLogFile log(dir.Path() / "taken" / "brisko.log");
  log.Write(LogLevel::kError, "goes nowhere");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "taken" / "brisko.log"));
}

}  // namespace
