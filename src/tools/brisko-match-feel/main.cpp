// brisko-match-feel: plays queue matches and solo challenges against the game on a manual clock, with
// one seat played at a person's pace, and prints how they felt: the length of a match, the person's
// share of the picks against an average bot's, its rank, who won, and the solo scores.
//
//   brisko-match-feel [--matches N] [--solo N] [--seed S]

#include <algorithm>
#include <cstdio>
#include <map>

#include "cli/CommandLine.h"
#include "tools/MatchFeel.h"

namespace {

using namespace BriskoTools;

// Prints one Markdown table row per match, then a summary line from Summarise. It has no case for
// an empty list, so main calls it only when there are rows.
void PrintQueue(const std::vector<QueueMatchRow>& rows) {
  std::printf(
      "| seed | seats | wait s | length s | cards | your picks | bot picks | share | rank | your score | "
      "best | "
      "winner | out | refused | items |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const QueueMatchRow& r : rows) {
    // The optional texts sit inside their cells: a match that did not finish shows its length as
    // "93.0 (no end)", and "(you)" follows the number of players out when the person is among
    // them.
    std::printf(
        "| %llu | %d | %.1f | %.1f%s | %d | %d | %.1f | %.2f | %d | %d | %d | %s | %d%s | %d | %d |\n",
        static_cast<unsigned long long>(r.seed), r.seats, r.waitSec, r.lengthSec,
        r.finished ? "" : " (no end)", r.cardsTaken, r.personPicks, r.botPicks, r.share, r.rank,
        r.personScore, r.bestScore, r.winner.c_str(), r.playersOut, r.personOut ? " (you)" : "",
        r.refusedTaps, r.itemsUsed);
  }
  FeelSummary s = Summarise(rows);
  std::printf(
      "\nqueue: length min %.1f s, median %.1f s, max %.1f s; share mean %.2f (min %.2f, max %.2f), within "
      "30%% in %d of %zu; median rank %d; you won %d, a bot won %d\n\n",
      s.minLengthSec, s.medianLengthSec, s.maxLengthSec, s.meanShare, s.minShare, s.maxShare,
      s.sharesWithin30Percent, rows.size(), s.medianRank, s.personWins, s.botWins);
}

void PrintSolo(const std::vector<SoloRow>& rows) {
  // With no solo runs nothing is printed, not even the table's head.
  if (rows.empty()) return;
  std::printf("| seed | length s | cards | score | out |\n|---|---|---|---|---|\n");
  // An ordered map, so the tally runs from the lowest score up: scores 12, 8 and 12 print as "8 x1
  // 12 x2".
  std::map<int32_t, int32_t> scores;
  for (const SoloRow& r : rows) {
    std::printf("| %llu | %.1f%s | %d | %d | %s |\n", static_cast<unsigned long long>(r.seed), r.lengthSec,
                r.finished ? "" : " (no end)", r.cardsTaken, r.score, r.out ? "yes" : "no");
    ++scores[r.score];
  }
  std::printf("\nsolo scores:");
  for (const auto& [score, count] : scores) std::printf(" %d x%d", score, count);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Plays queue matches and solo challenges at a person's pace and prints how they felt."};
  int64_t matches = 20;
  int64_t solos = 20;
  int64_t seed = 1;
  // Zero is allowed for either count and leaves that part out of the output.
  app.add_option("--matches", matches, "queue matches to play")
      ->check(BriskoCli::CommandLine::Integer(0, 10000));
  app.add_option("--solo", solos, "solo challenges to play")
      ->check(BriskoCli::CommandLine::Integer(0, 10000));
  app.add_option("--seed", seed, "seed of the first match; the others follow it")
      ->check(BriskoCli::CommandLine::Integer(1, 1'000'000'000));
  // A value here means the run ends at once with that exit code; otherwise the options hold
  // checked values.
  if (std::optional<int> exit = BriskoCli::CommandLine::Run(app, argc, argv)) return *exit;

  PersonPace pace;
  std::vector<QueueMatchRow> queue;
  // Seeds count up from the first: --seed 5 with --matches 3 plays 5, 6 and 7. The limits on both
  // options keep the sum far below overflow. All matches are played before the table is printed.
  for (int64_t i = 0; i < matches; ++i)
    queue.push_back(PlayQueueMatch(static_cast<uint64_t>(seed + i), pace));
  if (!queue.empty()) PrintQueue(queue);
  std::vector<SoloRow> solo;
  // Solo runs start again from the same first seed, so a solo row and a queue row can share a
  // seed, and changing --matches leaves the solo seeds as they were.
  for (int64_t i = 0; i < solos; ++i) solo.push_back(PlaySolo(static_cast<uint64_t>(seed + i), pace));
  PrintSolo(solo);
  return 0;
}
