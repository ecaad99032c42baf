/*
 * Supplies the version text as a literal that callers needn't free.
 */
#include "tools/ToolsVersion.h"

namespace BriskoTools {
const char* ToolsVersion() {
  return "1.1.0";
}
}  // namespace BriskoTools
