/*
 * Gives the server's version as a string literal that callers must not free.
 */
#include "server/ServerVersion.h"

namespace BriskoServer {
const char* ServerVersion() {
  return "1.1.0";
}
}  // namespace BriskoServer
