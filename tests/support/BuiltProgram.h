#pragma once

#include <filesystem>
#include <string>

namespace BriskoTestSupport {

// A program of this build, by its path below the build folder ("src/server/brisko-server"), wherever
// the test runs from: every test that starts one of our programs finds it here.
inline std::filesystem::path BuiltProgram(const std::string& relative) {
  return std::filesystem::path(BRISKO_BINARY_DIR) / relative;
}

}  // namespace BriskoTestSupport
