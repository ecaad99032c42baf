/*
 * Walks the accounts, has each name that differs from its canonical form renamed, and logs the
 * ones renamed or kept; names already canonical pass in silence, so a repeated walk leaves them
 * alone.
 */
#include "core/CanonicalRenames.h"

#include <optional>

#include "server/core/Log.h"
#include "server/core/Names.h"
#include "server/core/Printable.h"

namespace BriskoServer {

bool RenameToCanonical(const std::vector<std::pair<int64_t, std::string>>& accounts,
                       const RenameAccount& rename, std::string& error) {
  for (const auto& [uid, name] : accounts) {
    std::string why;
    std::optional<std::string> canonical = CanonicalName(name, &why);
    if (canonical && *canonical == name) continue;
    if (canonical) {
      std::string failure;
      bool renamed = rename(uid, *canonical, failure);
      // Looked at before the result: a failure text ends the walk, while false without one means
      // the name is taken and costs only a warning.
      if (!failure.empty()) {
        error = failure;
        return false;
      }
      if (renamed) {
        LogInfo("account " + std::to_string(uid) + ": name " + Printable(name) + " now reads " +
                Printable(*canonical));
        continue;
      }
      why = "it would read " + Printable(*canonical) + ", another account's name";
    }
    LogWarning("account " + std::to_string(uid) + " keeps its name " + Printable(name) + ": " + why);
  }
  return true;
}

}  // namespace BriskoServer
