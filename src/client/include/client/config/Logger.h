#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "log/Log.h"

namespace sheet {

// The tables' own logger: lines go to every output added, and nowhere while there is none.
class Logger {
 public:
  using Output = std::function<void(Engine::LogLevel, std::string_view)>;

  void AddOutput(Output output) { _outputs.push_back(std::move(output)); }
  // An output that forwards to the platform log.
  void AddPlatformOutput() {
    AddOutput([](Engine::LogLevel level, std::string_view line) { Engine::Log::Write(level, line); });
  }
  void ClearOutputs() { _outputs.clear(); }
  void ErrorLine(std::string_view line) const {
    for (const Output& output : _outputs) output(Engine::LogLevel::kError, line);
  }

 private:
  std::vector<Output> _outputs;
};

}  // namespace sheet
