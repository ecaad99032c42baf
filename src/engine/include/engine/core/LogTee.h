#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "log/Log.h"

namespace Engine {

// A sink that hands every line to each of several sinks, in order (the console and the log file).
class LogTee final : public LogSink {
 public:
  explicit LogTee(std::vector<std::shared_ptr<LogSink>> sinks) : _sinks(std::move(sinks)) {}
  void Write(LogLevel level, std::string_view line) override {
    for (const std::shared_ptr<LogSink>& sink : _sinks) sink->Write(level, line);
  }

 private:
  std::vector<std::shared_ptr<LogSink>> _sinks;
};

}  // namespace Engine
