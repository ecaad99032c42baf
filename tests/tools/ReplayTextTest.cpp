// brisko-play --replay: a real match's recording printed from the server by its token, and from a file.

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <fstream>
#include <sstream>

#include "protocol.pb.h"
#include "support/ProgramRun.h"
#include "support/server/ServerHarness.h"
#include "tools/ReplayText.h"

namespace {

using BriskoServer::Testing::ServerHarness;
using BriskoServer::Testing::TestPlayer;
using BriskoTestSupport::BuiltProgram;
using BriskoTestSupport::RunProgram;
using BriskoTestSupport::TempDir;

// Counts lines, not occurrences: a line that holds the part twice still counts once. The part
// cannot span two lines, as getline drops the line ends.
size_t CountLines(const std::string& text, const std::string& part) {
  std::istringstream in(text);
  size_t n = 0;
  for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos ? 1 : 0;
  return n;
}

TEST(ReplayText, PrintsEveryFrameOfARealMatchByTokenAndFromAFile) {
  ServerHarness harness;
  TestPlayer player(harness, "printer");
  player.Send(quarn::PBSoloRoomREQ());
  // When no card can be picked, the server's clock moves on 500 ms instead, so that countdowns
  // pass. The bound of 4000 turns keeps a stuck match from hanging the test; the assertion below
  // then fails.
  for (int i = 0; i < 4000 && !player.Ended(); ++i) {
    player.Pump();
    if (!player.PickOne()) harness.Advance(500);
  }
  ASSERT_TRUE(player.Ended());
  player.Client().Clear();
  player.Send(quarn::PBReplayListREQ());
  auto list = player.Client().Wait<quarn::PBReplayListACK>();
  // One match was played on this harness, so one recording is expected; replays(0) below relies on
  // it.
  ASSERT_TRUE(list && list->replays_size() == 1);
  const std::string token = list->replays(0).token();

  const auto play = BuiltProgram("src/tools/brisko-play");
  const auto byToken =
      RunProgram(play, "--server 127.0.0.1:" + std::to_string(harness.Port()) + " --replay " + token);
  ASSERT_EQ(byToken.exitCode, 0) << byToken.err;
  // The two spaces close the number, so seat 1 is not found in a line of seat 12.
  const std::string seat = "seat " + std::to_string(player.Uid()) + "  ";
  // Whole seconds and the dot: 83250 ms gives "83.", which matches "UTC, 83.250 s" but not a
  // length cut to "8.".
  const std::string length = std::to_string(list->replays(0).duration_ms() / 1000) + ".";
  EXPECT_NE(byToken.out.find("room " + std::to_string(list->replays(0).room_id()) + " (match), 1 players"),
            std::string::npos)
      << byToken.out.substr(0, 300);
  EXPECT_NE(byToken.out.find("UTC, " + length), std::string::npos) << "the whole length, in seconds";
  EXPECT_EQ(CountLines(byToken.out, seat + "PBRoomStartNotify: room_id: "), 1u)
      << byToken.out.substr(0, 2000);
  EXPECT_EQ(CountLines(byToken.out, seat + "PBRoomEndNotify: "), 1u);
  EXPECT_GT(CountLines(byToken.out, seat + "PBPickCardACK: ret: 0"), 30u);
  EXPECT_NE(byToken.out.find("name: \"printer\""), std::string::npos) << "text as it reads, not escaped";

  // The same bytes from a file print the same.
  TempDir dir;
  const auto file = dir.Path() / "match.brpl";
  {
    boost::asio::ip::tcp::iostream s("127.0.0.1", std::to_string(harness.Port()));
    // "Connection: close" makes the server end the stream after the answer, which is what ends the
    // read to the end below.
    s << "GET /replay/" << token << " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n" << std::flush;
    std::ostringstream all;
    all << s.rdbuf();
    // The first blank line ends the headers, and 4 skips its "\r\n\r\n"; the rest is the
    // recording. The unnamed stream closes with the statement, so the file is complete before the
    // program opens it.
    std::ofstream(file, std::ios::binary) << all.str().substr(all.str().find("\r\n\r\n") + 4);
  }
  const auto byFile = RunProgram(play, "--replay " + file.string());
  EXPECT_EQ(byFile.exitCode, 0) << byFile.err;
  EXPECT_EQ(byFile.out, byToken.out);

  std::ofstream(dir.Path() / "junk.brpl") << "junk";
  // A token is looked up on a server, so the last row, a real token without --server, is refused
  // as well.
  const struct {
    std::string args;
    const char* why;
  } refused[] = {
      {"--replay " + (dir.Path() / "junk.brpl").string(), "no BRPL mark"},
      {"--replay " + (dir.Path() / "absent").string(), "cannot open"},
      {"--replay " + std::string(32, '0') + " --server 127.0.0.1:" + std::to_string(harness.Port()),
       "404 Not Found"},
      {"--replay " + token, "--server HOST:PORT"},
  };
  for (const auto& r : refused) {
    const auto run = RunProgram(play, r.args);
    EXPECT_EQ(run.exitCode, 1) << r.args;
    EXPECT_NE(run.err.find(r.why), std::string::npos) << r.args << ": " << run.err;
  }
}

}  // namespace

namespace {

// The match's line gives its whole length, however many digits it has.
TEST(ReplayText, TheMatchLineGivesTheWholeLength) {
  const sheet::Table table;
  const BriskoTools::PlayText text(table);
  // Only the first entry spells out its type; the list takes its element type from it and the bare
  // braces convert.
  for (const auto& [ms, shown] : {std::pair<uint32_t, std::string>{950, "0.950 s"},
                                  {38'250, "38.250 s"},
                                  {120'500, "120.500 s"},
                                  {600'000, "600.000 s"}}) {
    BriskoServer::MatchRecording r;
    r.durationMs = ms;
    std::ostringstream out;
    BriskoTools::ReplayText(text).Print(r, out);
    // The words on both sides pin the figure, so a missing or an extra digit fails.
    EXPECT_NE(out.str().find("UTC, " + shown + ", dealt"), std::string::npos) << out.str();
  }
}

}  // namespace
