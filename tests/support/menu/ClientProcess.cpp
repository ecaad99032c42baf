/*
 * Starts the game as a child process, learns its automation port from its standard output and
 * drives it by JSON requests. Ask is the single way to the game; the finding, tapping, typing and
 * reading methods are built on it. Waiting is done by asking the game to run a few frames between
 * looks. Quit ends the run in order, and the destructor kills one that is still going.
 */
#include "support/menu/ClientProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

extern char** environ;

namespace BriskoTestSupport {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path ClientProcess::Executable() {
  return fs::path(BRISKO_DATA_DIR).parent_path() / "src" / "client" / "brisko";
}

ClientProcess::ClientProcess(const fs::path& dataDir, std::vector<std::string> options) {
  std::vector<std::string> args = {
      Executable().string(), "--headless",    "--automation", "0", "--window", "540x960",
      "--data-dir",          dataDir.string()};
  args.insert(args.end(), options.begin(), options.end());
  int out[2];
  // Every early return in this constructor leaves _client null, so Running() is false and Ask
  // gives a null answer.
  if (pipe(out) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // These pointers borrow the strings in args, so args must not change or go away before
  // posix_spawn has returned.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copy of the write end; otherwise fgets would wait forever if the
  // child died without printing.
  close(out[1]);
  _out = fdopen(out[0], "r");
  char line[256] = {};
  // The game prints its automation port as its first line.
  if (_pid <= 0 || !_out || !fgets(line, sizeof line, _out)) return;
  const std::string text = line;
  const size_t colon = text.rfind(':');
  // The port is what follows the last colon: a line ending in ":4321" gives 4321, and stoi stops
  // at the newline.
  if (colon != std::string::npos)
    _client = std::make_unique<AutomationClient>(static_cast<uint16_t>(std::stoi(text.substr(colon + 1))));
}

ClientProcess::~ClientProcess() {
  _client.reset();
  if (_pid > 0) {
    kill(_pid, SIGKILL);
    // Waiting after the kill collects the child, which would otherwise stay behind as a zombie.
    waitpid(_pid, nullptr, 0);
  }
  if (_out) fclose(_out);
}

json ClientProcess::Ask(const json& request) {
  return _client ? _client->RequestBlocking(request, 20000) : json();
}

std::string ClientProcess::WaitFor(const std::string& name, int rounds) {
  for (int i = 0; i < rounds; ++i) {
    const json found = Ask({{"op", "find"}, {"name", name}});
    if (found.is_null()) return "";
    if (found.contains("paths") && !found["paths"].empty()) return found["paths"][0];
    // Each failed look lets the game run five frames, so 600 rounds allow up to 3000 frames.
    Ask({{"op", "frames"}, {"n", 5}});
  }
  return "";
}

json ClientProcess::WaitForState(const std::function<bool(const json&)>& pred, int rounds) {
  json state;
  for (int i = 0; i < rounds; ++i) {
    state = State();
    // An answer that is not an object ends the wait at once. When the rounds run out, the last
    // state is returned although pred failed, so a caller who needs certainty must test it again.
    if (!state.is_object() || pred(state)) return state;
    Ask({{"op", "frames"}, {"n", 5}});
  }
  return state;
}

bool ClientProcess::Tap(const std::string& name) {
  const std::string path = WaitFor(name);
  return !path.empty() && Ask({{"op", "click"}, {"path", path}}).value("ok", false);
}

bool ClientProcess::Type(const std::string& name, const std::string& text) {
  const std::string path = WaitFor(name);
  return !path.empty() && Ask({{"op", "type"}, {"path", path}, {"text", text}}).value("ok", false);
}

namespace {

const json* NodeAt(const json& node, const std::string& path) {
  // Nodes are matched on their own path field, depth first, and the returned pointer lives inside
  // the caller's tree.
  if (node.value("path", "") == path) return &node;
  if (!node.contains("children")) return nullptr;
  for (const json& child : node["children"])
    if (const json* found = NodeAt(child, path)) return found;
  return nullptr;
}

void CollectTexts(const json& node, std::vector<std::string>& out) {
  // A hidden node ends the descent, so texts below it are left out whatever their own flag says.
  if (!node.value("visible", false)) return;
  if (node.contains("text") && node["text"].is_string() && !node["text"].get<std::string>().empty())
    out.push_back(node["text"]);
  if (node.contains("children"))
    for (const json& child : node["children"]) CollectTexts(child, out);
}

}  // namespace

std::string ClientProcess::TextAt(const std::string& path) {
  const json tree = Ask({{"op", "tree"}});
  const json* node = tree.contains("tree") ? NodeAt(tree["tree"], path) : nullptr;
  return node && node->contains("text") ? node->value("text", "") : "";
}

std::vector<std::string> ClientProcess::VisibleTexts() {
  std::vector<std::string> texts;
  const json tree = Ask({{"op", "tree"}});
  if (tree.contains("tree")) CollectTexts(tree["tree"], texts);
  return texts;
}

json ClientProcess::LogIn() {
  const std::string button = WaitFor("LoginButton");
  if (button.empty()) return json();
  // The button is found first, but notices are closed before it is clicked; the two frames that
  // follow let the closing take effect.
  for (const char* close : {"BtnAgree", "BtnClose"}) {
    const json found = Ask({{"op", "find"}, {"name", close}});
    if (found.contains("paths") && !found["paths"].empty())
      Ask({{"op", "click"}, {"path", found["paths"][0]}});
  }
  Ask({{"op", "frames"}, {"n", 2}});
  if (!Ask({{"op", "click"}, {"path", button}}).value("ok", false)) return json();
  return WaitForState([](const json& s) { return s.value("logged_in", false); });
}

int ClientProcess::Quit() {
  Ask({{"op", "quit"}});
  _client.reset();
  int status = -1;
  // Clearing _pid after the child is collected keeps the destructor from signalling an id that the
  // system may have given to another process. If nothing was collected, status stays -1, which
  // does not count as a normal exit.
  if (_pid > 0 && waitpid(_pid, &status, 0) == _pid) _pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace BriskoTestSupport
