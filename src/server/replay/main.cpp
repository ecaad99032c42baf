// Prints the replay hash of this build; exits 1 when it differs from the expected value given.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "server/core/Replay.h"

int main(int argc, char** argv) {
  BriskoServer::ReplayResult r = BriskoServer::Replay(BriskoServer::kReplaySeed);
  uint64_t hash = r.hash;
  std::printf("%016" PRIx64 " frames=%" PRIu64 " ends=%" PRIu64 "\n", hash, r.frames, r.matchEnds);
  if (argc > 1) return std::strtoull(argv[1], nullptr, 16) == hash ? 0 : 1;
  return 0;
}
