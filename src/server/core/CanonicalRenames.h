#pragma once

// The schema step that keeps names the way a login now reads them, the same for every kind of store:
// each account whose stored name reads differently is renamed, unless its new name is another
// account's or keeps nothing visible; then its owner still logs in with it exactly as before (a login
// looks for the name as sent first), and a line says so.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace BriskoServer {

// Renames uid to name unless another account has that name: true when it did; false with why set when
// the database failed.
using RenameAccount = std::function<bool(int64_t uid, const std::string& name, std::string& why)>;

// Goes through the accounts (uid, stored name); false with the reason when a rename failed.
bool RenameToCanonical(const std::vector<std::pair<int64_t, std::string>>& accounts,
                       const RenameAccount& rename, std::string& error);

}  // namespace BriskoServer
