#pragma once

namespace BriskoServer {
// The protocol and rules revision this server speaks.
const char* ServerVersion();
}  // namespace BriskoServer
