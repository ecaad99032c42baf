// Recorded matches as the client fetches them and the server lists them: whatever the bytes, reading
// ends with a recording or a reason, and a recording read is written back to bytes that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "recording/MatchRecording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<BriskoServer::MatchRecording> head = BriskoServer::DecodeRecording(bytes, error, true);
  std::optional<BriskoServer::MatchRecording> whole = BriskoServer::DecodeRecording(bytes, error);
  if (!whole) {
    if (error.empty()) std::abort();
    return 0;
  }
  // Whatever reads whole has a header that reads alone.
  if (!head || head->seats.size() != whole->seats.size()) std::abort();
  const std::string again = BriskoServer::EncodeRecording(*whole);
  std::optional<BriskoServer::MatchRecording> reread = BriskoServer::DecodeRecording(again, error);
  if (!reread || reread->seats.size() != whole->seats.size() || reread->dealSeed != whole->dealSeed)
    std::abort();
  for (size_t s = 0; s < whole->seats.size(); ++s) {
    const auto& a = whole->seats[s].frames;
    const auto& b = reread->seats[s].frames;
    if (a.size() != b.size()) std::abort();
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].atMs != b[i].atMs || a[i].envelope != b[i].envelope) std::abort();
  }
  return 0;
}
