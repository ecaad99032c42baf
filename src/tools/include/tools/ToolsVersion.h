#pragma once

namespace BriskoTools {
const char* ToolsVersion();
}  // namespace BriskoTools
