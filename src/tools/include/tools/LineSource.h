#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace BriskoTools {

// Where brisko-play reads the player's commands: one line at a time, waiting a bounded time for each
// so that the program notices the end of a match while the player is not typing.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line without its newline, or nothing when none came within wait.
  virtual std::optional<std::string> Next(std::chrono::milliseconds wait) = 0;
  // True once the input has ended (end of file) and every line was read.
  virtual bool AtEnd() const = 0;
};

}  // namespace BriskoTools
