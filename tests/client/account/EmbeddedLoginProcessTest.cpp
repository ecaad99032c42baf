#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/ui/AutomationClient.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One run of the real game with the shipped settings and no --server: it starts its own server.
// A run that is still going when the test ends is killed, so no game outlives its test.
class GameProcess {
 public:
  GameProcess(const fs::path& data, std::vector<std::string> extra) {
    const fs::path exe = fs::path(BRISKO_DATA_DIR).parent_path() / "src" / "client" / "brisko";
    std::vector<std::string> args = {exe.string(), "--headless", "--automation", "0",
                                     "--window",   "270x480",    "--data-dir",   data.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    _out = fdopen(out[0], "r");
    char line[256] = {};
    if (_pid <= 0 || !_out || !fgets(line, sizeof line, _out)) return;
    const std::string text = line;
    const size_t colon = text.rfind(':');
    if (colon != std::string::npos)
      client = std::make_unique<BriskoTestSupport::AutomationClient>(
          static_cast<uint16_t>(std::stoi(text.substr(colon + 1))));
  }
  ~GameProcess() {
    client.reset();
    if (_pid > 0) {
      kill(_pid, SIGKILL);
      waitpid(_pid, nullptr, 0);
    }
    if (_out) fclose(_out);
  }
  json Ask(const json& request) { return client ? client->RequestBlocking(request, 20000) : json(); }
  // Runs frames until a widget of this name is visible; its path, or "".
  std::string WaitFor(const std::string& name) {
    for (int i = 0; i < 600; ++i) {
      const json found = Ask({{"op", "find"}, {"name", name}});
      if (found.is_null()) return "";
      if (found.contains("paths") && !found["paths"].empty()) return found["paths"][0];
      Ask({{"op", "frames"}, {"n", 5}});
    }
    return "";
  }
  // Closes whatever notice lies over the login screen, presses the login button, waits for the state.
  json LogIn() {
    const std::string button = WaitFor("LoginButton");
    if (button.empty()) return json();
    for (const char* close : {"BtnAgree", "BtnClose"}) {
      const json found = Ask({{"op", "find"}, {"name", close}});
      if (found.contains("paths") && !found["paths"].empty())
        Ask({{"op", "click"}, {"path", found["paths"][0]}});
    }
    Ask({{"op", "frames"}, {"n", 2}});
    if (Ask({{"op", "click"}, {"path", button}}).value("ok", false) != true) return json();
    for (int i = 0; i < 600; ++i) {
      const json state = Ask({{"op", "state"}});
      if (!state.is_object() || state.value("logged_in", false)) return state;
      Ask({{"op", "frames"}, {"n", 5}});
    }
    return json();
  }
  // The text of the widget at a driver path, "" when there is none.
  std::string TextAt(const std::string& path) {
    const json tree = Ask({{"op", "tree"}});
    if (!tree.contains("tree")) return "";
    std::function<std::string(const json&)> find = [&](const json& node) -> std::string {
      if (node.value("path", "") == path) return node.value("text", "");
      for (const json& child : node["children"])
        if (std::string found = find(child); !found.empty()) return found;
      return "";
    };
    return find(tree["tree"]);
  }
  // Quits and returns the exit status.
  int Quit() {
    Ask({{"op", "quit"}});
    client.reset();
    int status = -1;
    if (_pid > 0 && waitpid(_pid, &status, 0) == _pid) _pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::unique_ptr<BriskoTestSupport::AutomationClient> client;

 private:
  pid_t _pid = -1;
  FILE* _out = nullptr;
};

int64_t CreateTime(const fs::path& db, const std::string& name) {
  sqlite3* handle = nullptr;
  int64_t value = -1;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT create_time FROM users WHERE name = ?", -1, &stmt, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(handle);
  return value;
}

// With the shipped settings the client plays against a server of its own; the account and its
// credential live in the data folder, so a second start finds the same account. Quitting closes
// the server's database cleanly: the next start opens it again.
TEST(EmbeddedLoginProcessTest, LogsInToItsOwnServerAndFindsTheSameAccountNextTime) {
  const fs::path exe = fs::path(BRISKO_DATA_DIR).parent_path() / "src" / "client" / "brisko";
  if (!fs::exists(exe)) GTEST_SKIP() << "brisko is not built";
  BriskoTestSupport::TempDir data;
  json first, second;
  {
    GameProcess game(data.Path(), {"--platform-account", "小明"});
    ASSERT_NE(game.client, nullptr);
    first = game.LogIn();
    EXPECT_EQ(game.Quit(), 0);
  }
  ASSERT_TRUE(first.is_object());
  EXPECT_EQ(first["logged_in"], true) << first.dump();
  EXPECT_GT(first["uid"].get<int64_t>(), 0);
  EXPECT_EQ(first["name"], "小明");
  EXPECT_EQ(first["connected"], true);
  {
    GameProcess game(data.Path(), {"--platform-account", "小明"});
    ASSERT_NE(game.client, nullptr);
    // Consent given last time: the update notice shows, its pages served by the game's own server.
    ASSERT_EQ(game.WaitFor("BtnUpdate"), "CommonLayer/Announcement/BtnUpdate");
    EXPECT_EQ(game.Ask({{"op", "click"}, {"path", "CommonLayer/Announcement/BtnUpdate"}})["ok"], true);
    std::string page;
    for (int i = 0; i < 600 && page.find("更新日志") == std::string::npos; ++i) {
      game.Ask({{"op", "frames"}, {"n", 5}});
      page = game.TextAt("CommonLayer/Announcement/ScrollView/Content/Text");
    }
    EXPECT_NE(page.find("1.1.0"), std::string::npos) << page;
    second = game.LogIn();
    EXPECT_EQ(game.Quit(), 0);
  }
  ASSERT_TRUE(second.is_object());
  EXPECT_EQ(second["logged_in"], true) << second.dump();
  EXPECT_EQ(second["uid"], first["uid"]);
}

// Under the manual clock the embedded server keeps the client's time: the account it creates is
// stamped with the manual clock's start, not with today.
TEST(EmbeddedLoginProcessTest, UnderTheManualClockTheServerKeepsTheClientsTime) {
  const fs::path exe = fs::path(BRISKO_DATA_DIR).parent_path() / "src" / "client" / "brisko";
  if (!fs::exists(exe)) GTEST_SKIP() << "brisko is not built";
  BriskoTestSupport::TempDir data;
  {
    GameProcess game(data.Path(), {"--manual-clock", "--platform-account", "阿花"});
    ASSERT_NE(game.client, nullptr);
    const json state = game.LogIn();
    EXPECT_EQ(state["logged_in"], true) << state.dump();
    EXPECT_EQ(game.Ask({{"op", "advance"}, {"seconds", 2}})["ok"], true);
    EXPECT_EQ(game.Quit(), 0);
  }
  EXPECT_EQ(CreateTime(data.Path() / "brisko-server.db", "阿花"), 1'700'000'000);
}

}  // namespace
