/*
 * Starts the game program as a child process, learns its automation port from the first line it
 * prints, and drives it with JSON requests over a loopback socket. Find, the waits, the taps, the
 * text readers and LogIn all go through Ask, and the waits alternate a query with a request to run
 * a few frames. A client that stays null marks a failed start; Ask then answers null json, which
 * the searches turn into an empty result.
 */
#include "support/ui/GameProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>

#include "support/BuiltProgram.h"

namespace BriskoTestSupport {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path GameProcess::Program() {
  return BuiltProgram("src/client/brisko");
}

GameProcess::GameProcess(const fs::path& data, std::vector<std::string> extra, const std::string& window,
                         bool windowed)
    : GameProcess(Launch{Program(), window, {}, windowed}, data, std::move(extra)) {}

GameProcess::GameProcess(const Launch& launch, const fs::path& data, std::vector<std::string> extra) {
  std::vector<std::string> args = {launch.program.string(), "--automation", "0", "--window", launch.window,
                                   "--data-dir", data.string()};
  // Goes in after the program path, which has to stay first because argv[0] is also the file that
  // posix_spawn runs.
  if (!launch.windowed) args.insert(args.begin() + 1, "--headless");
  args.insert(args.end(), extra.begin(), extra.end());
  int out[2];
  if (pipe(out) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string errors = launch.stderrFile.empty() ? "/dev/null" : launch.stderrFile.string();
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  // argv holds pointers into the strings of args, so args must not change between here and the
  // spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  _pid = pid;
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its copy of the write end; otherwise a child that dies without printing would
  // leave fgets below waiting forever instead of seeing end of file.
  close(out[1]);
  _out = fdopen(out[0], "r");
  // The game's first line names the driver's port: "... 127.0.0.1:PORT".
  char line[256] = {};
  if (_pid <= 0 || !_out || !fgets(line, sizeof line, _out)) return;
  const std::string text = line;
  const size_t colon = text.rfind(':');
  if (colon != std::string::npos)
    client = std::make_unique<AutomationClient>(static_cast<uint16_t>(std::stoi(text.substr(colon + 1))));
}

GameProcess::~GameProcess() {
  // Wait sets _pid to -1 once the child is reaped, so no signal goes to a process id the system
  // may have reused. A child still running is killed and then reaped, so it leaves no zombie.
  client.reset();
  if (_pid > 0) {
    kill(_pid, SIGKILL);
    waitpid(_pid, nullptr, 0);
  }
  if (_out) fclose(_out);
}

json GameProcess::Ask(const json& request, int timeoutMs) {
  return client ? client->RequestBlocking(request, timeoutMs) : json();
}

std::vector<std::string> GameProcess::Find(const std::string& name) {
  const json found = Ask({{"op", "find"}, {"name", name}});
  std::vector<std::string> paths;
  if (found.contains("paths"))
    for (const auto& p : found["paths"]) paths.push_back(p.get<std::string>());
  return paths;
}

std::string GameProcess::WaitFor(const std::string& name, int tries) {
  for (int i = 0; i < tries; ++i) {
    const json found = Ask({{"op", "find"}, {"name", name}});
    // Null means the game no longer answers, so waiting on is pointless; an answer without paths
    // only means "not yet". With 600 tries of 5 frames the wait covers up to 3000 frames.
    if (found.is_null()) return "";
    if (found.contains("paths") && !found["paths"].empty()) return found["paths"][0];
    Ask({{"op", "frames"}, {"n", 5}});
  }
  return "";
}

json GameProcess::WaitForState(const std::function<bool(const json&)>& pred, int tries) {
  json state;
  for (int i = 0; i < tries; ++i) {
    state = State();
    if (!state.is_object() || pred(state)) return state;
    Ask({{"op", "frames"}, {"n", 5}});
  }
  // Out of tries, the last state comes back although pred does not hold for it, so callers must
  // check the state itself.
  return state;
}

bool GameProcess::Tap(const std::string& name) {
  const std::string path = WaitFor(name);
  return !path.empty() && Ask({{"op", "click"}, {"path", path}}).value("ok", false);
}

bool GameProcess::Type(const std::string& name, const std::string& text) {
  const std::string path = WaitFor(name);
  return !path.empty() && Ask({{"op", "type"}, {"path", path}, {"text", text}}).value("ok", false);
}

namespace {

// Searches depth first and returns a pointer into the tree it was given, so the caller must keep
// that json alive while using the result.
const json* NodeAt(const json& node, const std::string& path) {
  if (node.value("path", "") == path) return &node;
  if (!node.contains("children")) return nullptr;
  for (const json& child : node["children"])
    if (const json* found = NodeAt(child, path)) return found;
  return nullptr;
}

void CollectTexts(const json& node, std::vector<std::string>& out) {
  // A hidden node ends the walk for its whole subtree, and a node without a "visible" entry counts
  // as hidden.
  if (!node.value("visible", false)) return;
  if (node.contains("text") && node["text"].is_string() && !node["text"].get<std::string>().empty())
    out.push_back(node["text"]);
  if (node.contains("children"))
    for (const json& child : node["children"]) CollectTexts(child, out);
}

}  // namespace

std::string GameProcess::TextAt(const std::string& path) {
  const json tree = Ask({{"op", "tree"}});
  const json* node = tree.contains("tree") ? NodeAt(tree["tree"], path) : nullptr;
  return node && node->contains("text") ? node->value("text", "") : "";
}

std::vector<std::string> GameProcess::VisibleTexts() {
  std::vector<std::string> texts;
  const json tree = Ask({{"op", "tree"}});
  if (tree.contains("tree")) CollectTexts(tree["tree"], texts);
  return texts;
}

json GameProcess::LogIn() {
  const std::string button = WaitFor("LoginButton");
  if (button.empty()) return json();
  for (const char* close : {"BtnAgree", "BtnClose"}) {
    // Find does not wait, so a notice that is not up costs one request and is skipped.
    const std::vector<std::string> found = Find(close);
    if (!found.empty()) Ask({{"op", "click"}, {"path", found.front()}});
  }
  // Lets the click on a notice take effect before the login button beneath it is clicked.
  Ask({{"op", "frames"}, {"n", 2}});
  if (!Ask({{"op", "click"}, {"path", button}}).value("ok", false)) return json();
  return WaitForState([](const json& s) { return s.value("logged_in", false); });
}

int GameProcess::Quit() {
  Ask({{"op", "quit"}});
  return Wait();
}

int GameProcess::Wait() {
  client.reset();
  // When waitpid does not fill it in, -1 has its low seven bits set, so WIFEXITED is false and the
  // result is -1.
  int status = -1;
  if (_pid > 0 && waitpid(_pid, &status, 0) == _pid) _pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace BriskoTestSupport
