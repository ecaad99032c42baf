#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Routine.h"

namespace Brisko {

// Whether the update log holds something the player has not seen. The log that ships with the
// game is news when it has text and that text differs from the one the notice showed last (its
// fingerprint is kept in the preferences), so the notice comes once after an update, not at every
// start, and never with an empty page.
class AnnouncementNews {
 public:
  static constexpr const char* kSeenKey = "AnnouncementSeen";

  // The update log that ships with the game, in the asset folder.
  static std::filesystem::path PackagedLog();
  // A non-zero number that changes with the page's text.
  static int32_t Fingerprint(const std::string& text);
  // True when html has text whose fingerprint is not the one seen last.
  static bool IsNew(const std::string& html);
  // Remembers html's text as seen.
  static void MarkSeen(const std::string& html);
  // Reads the packaged log and, while the login screen is still open, shows the update notice on
  // it when it is news, and marks it seen. *done becomes true when the check is over.
  static Engine::Routine ShowIfNew(std::shared_ptr<bool> done);
};

}  // namespace Brisko
