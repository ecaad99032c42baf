#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/BuiltProgram.h"
#include "support/TempDir.h"

namespace BriskoTestSupport {

// One run of a built program with its outputs kept apart.
struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs "program args" through the shell with input (by default nothing) on standard input, in
// workingDir when one is given, and waits for it to end.
inline ProgramRun RunProgram(const std::filesystem::path& program, const std::string& args,
                             const std::string& input = "", const std::filesystem::path& workingDir = {}) {
  TempDir dir;
  const std::filesystem::path errFile = dir.Path() / "stderr";
  const std::filesystem::path inFile = dir.Path() / "stdin";
  std::ofstream(inFile) << input;
  const std::string command = (workingDir.empty() ? "" : "cd '" + workingDir.string() + "' && ") +
                              program.string() + " " + args + " <" + inFile.string() + " 2>" +
                              errFile.string();
  ProgramRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) run.out += buffer;
  const int status = pipe ? ::pclose(pipe) : -1;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errFile);
  std::stringstream text;
  text << in.rdbuf();
  run.err = text.str();
  return run;
}

}  // namespace BriskoTestSupport
