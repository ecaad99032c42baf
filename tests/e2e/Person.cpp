/*
 * Plays the game through its automation port by turning widget trees into a small table view,
 * choosing cards from that view and clicking their paths. The free functions are pure decisions on
 * a tree or a view; the Person methods ask the game, act and move its manual clock. Waiting goes
 * through Advance, which also keeps count of the game time moved so that CatchUpWithRealTime can
 * compare it with real time. PlayToResult repeats one cycle, reading the tree, checking for an end
 * and taking a turn, while TakeTurn remembers between calls how long the board has stood still.
 */
#include "e2e/Person.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>

namespace BriskoE2e {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A driver answer stays well inside the client's 20 s bound even on a loaded machine, where a step
// that also lets real time pass takes about as long in real time.
constexpr double kLongestStep = 2.0;
constexpr int kFramesPerSecond = 60;

bool Visible(const json& node) {
  return node.value("visible", false);
}

// Depth first, and a hidden node cuts off its whole subtree, so a visible child of a hidden parent
// is not found. The pointer leads into the given tree and is good only while that tree lives.
const json* FindVisible(const json& node, const std::string& name) {
  if (!Visible(node)) return nullptr;
  if (node.value("name", "") == name) return &node;
  for (const json& child : node["children"])
    if (const json* found = FindVisible(child, name)) return found;
  return nullptr;
}

// Looks at direct children only and ignores visibility, so callers test that themselves where it
// matters.
const json* Child(const json& node, const std::string& name) {
  for (const json& child : node["children"])
    if (child.value("name", "") == name) return &child;
  return nullptr;
}

std::string SpriteOf(const json* node) {
  return node ? node->value("sprite", "") : "";
}

// Each visible card is counted, but only one without a visible State joins FreeCards. The walk
// stops at a card, so nothing inside it is counted again.
void CollectCards(const json& node, TableView& table) {
  if (!Visible(node)) return;
  if (node.value("name", "") == "card") {
    ++table.CardsOnBoard;
    // A covered card wears its State overlay; a free one shows its face alone.
    const json* state = Child(node, "State");
    if (state && Visible(*state)) return;
    const json* back = Child(node, "IconBack");
    table.FreeCards.push_back({node.value("path", ""), SpriteOf(back ? Child(*back, "Icon") : nullptr)});
    return;
  }
  for (const json& child : node["children"]) CollectCards(child, table);
}

bool HasScreen(const json& state, const std::string& model) {
  if (!state.is_object() || !state.contains("screens")) return false;
  const json& screens = state["screens"];
  return std::find(screens.begin(), screens.end(), model) != screens.end();
}

}  // namespace

TableView ReadTable(const json& tree) {
  TableView table;
  const json* battle = FindVisible(tree, "Battle");
  // Searched from the root and before the early return, so a result is reported even when the
  // battle screen is no longer visible.
  table.ResultShown = FindVisible(tree, "BattleResult") != nullptr;
  if (!battle) return table;
  table.InBattle = true;
  table.Out = FindVisible(*battle, "DiePanel") != nullptr;
  if (const json* limit = FindVisible(*battle, "CardLimitText")) {
    const std::string text = limit->value("text", "");
    // Only one to three digits reach stoi, which therefore cannot throw: "7" gives 7, while "7/8"
    // or an empty text leaves the limit at 0, and CardsWorthTaking then offers nothing.
    const auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
    if (!text.empty() && text.size() < 4 && std::all_of(text.begin(), text.end(), digit))
      table.Limit = std::stoi(text);
  }
  if (const json* layout = FindVisible(*battle, "LayoutScrollView")) CollectCards(*layout, table);
  if (const json* users = FindVisible(*battle, "Users"))
    for (const json& seat : (*users)["children"])
      if (const json* name = Visible(seat) ? Child(seat, "Name") : nullptr;
          name && !name->value("text", "").empty())
        table.Players.push_back(name->value("text", ""));
  // A visible card whose icon is not found still adds an empty kind, so the size of Hand stays the
  // number of places taken.
  if (const json* hand = FindVisible(*battle, "MyCardPanel"))
    for (const json& card : (*hand)["children"])
      if (Visible(card)) table.Hand.push_back(SpriteOf(FindVisible(card, "Icon")));
  return table;
}

std::vector<BoardCard> CardsWorthTaking(const TableView& table) {
  if (!table.InBattle || table.Out || table.ResultShown || table.Limit <= 0) return {};
  std::map<std::string, int> held, free;
  for (const std::string& kind : table.Hand) ++held[kind];
  for (const BoardCard& card : table.FreeCards) ++free[card.Kind];
  // With a limit of 7 and 5 cards in hand, room is 2: a third copy or a second copy may be taken,
  // a new kind may not.
  const int room = table.Limit - static_cast<int>(table.Hand.size());
  std::vector<std::pair<int, BoardCard>> ranked;
  for (const BoardCard& card : table.FreeCards) {
    if (card.Kind.empty()) continue;
    const int have = held[card.Kind];
    // Stays -1, meaning leave it, when the room is too small or three or more are already held.
    // The steps of 500 keep the classes apart while fewer than 500 free copies of a kind lie on
    // the board.
    int worth = -1;
    // A clear also frees three places; a pair needs one more place to clear; a new kind needs two,
    // and a hand left with no place but a pair's is one bad board from being stuck.
    if (have == 2)
      worth = 1000 + free[card.Kind];
    else if (have == 1 && room >= 2)
      worth = 500 + free[card.Kind];
    else if (have == 0 && room >= 3)
      worth = free[card.Kind];
    if (worth >= 0) ranked.push_back({worth, card});
  }
  // Stable, so cards of equal worth keep the order in which the tree lists them.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<BoardCard> out;
  for (auto& [worth, card] : ranked) out.push_back(card);
  return out;
}

std::vector<BoardCard> CardsAsALastResort(const TableView& table) {
  if (!table.InBattle || table.Out || table.ResultShown) return {};
  std::map<std::string, int> held, free;
  for (const std::string& kind : table.Hand) ++held[kind];
  for (const BoardCard& card : table.FreeCards) ++free[card.Kind];
  std::vector<BoardCard> out = table.FreeCards;
  // Pairs compare copies held first and free copies second: a kind held twice with 1 free goes
  // before a kind held once with 5 free. Room in the hand plays no part here.
  std::stable_sort(out.begin(), out.end(), [&](const BoardCard& a, const BoardCard& b) {
    return std::pair(held[a.Kind], free[a.Kind]) > std::pair(held[b.Kind], free[b.Kind]);
  });
  return out;
}

// Members are initialised in the order of the header, so the real-time clock is read before the
// game is launched and its start-up counts as real time passed.
Person::Person(const fs::path& data, const std::string& name, std::vector<std::string> options)
    : _data(data),
      _name(name),
      _serverOnRealTime(std::find(options.begin(), options.end(), "--server") != options.end()),
      _clockStarted(std::chrono::steady_clock::now()),
      _game(data, [&] {
        std::vector<std::string> args = {"--manual-clock", "--platform-account", name};
        args.insert(args.end(), options.begin(), options.end());
        return args;
      }()) {}

bool Person::OnScreen(const std::string& model) {
  return HasScreen(State(), model);
}

// Waits for the login button first, since the notices are looked for just once; a notice that is
// absent is simply skipped.
bool Person::CloseNotices() {
  if (_game.WaitFor("LoginButton").empty()) return false;
  for (const char* close : {"BtnAgree", "BtnClose"}) {
    const json found = _game.Ask({{"op", "find"}, {"name", close}});
    if (found.contains("paths") && !found["paths"].empty())
      _game.Ask({{"op", "click"}, {"path", found["paths"][0]}});
  }
  _game.Ask({{"op", "frames"}, {"n", 5}});
  return !_game.WaitFor("LoginButton").empty();
}

bool Person::LogIn() {
  const json state = _game.LogIn();
  return state.is_object() && state.value("logged_in", false);
}

// Splits the time into steps of at most 2 s: 5 s become 2, 2 and 1, followed on a real-time server
// by 120, 120 and 60 frames. The small bound in the loop keeps a rounding remainder from causing
// one more step.
void Person::Advance(double seconds) {
  while (seconds > 1e-9) {
    const double step = std::min(seconds, kLongestStep);
    _game.Ask({{"op", "advance"}, {"seconds", step}});
    if (_serverOnRealTime)
      _game.Ask(
          {{"op", "frames"}, {"n", std::max(1, static_cast<int>(std::lround(step * kFramesPerSecond)))}});
    seconds -= step;
    _advanced += step;
  }
}

void Person::CatchUpWithRealTime() {
  if (!_serverOnRealTime) return;
  const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - _clockStarted).count();
  // Sends no paced frames, which would let more real time pass while catching up. With 10.5 s real
  // and 7 s advanced, the steps are 2 and 1.5; a client already ahead is left alone.
  for (double behind = real - _advanced; behind > 1e-3; behind -= kLongestStep) {
    const double step = std::min(behind, kLongestStep);
    _game.Ask({{"op", "advance"}, {"seconds", step}});
    _advanced += step;
  }
}

// Tests pred before any time passes and stops early if the game gives no state object. The
// returned state may not satisfy pred, so callers test it again.
json Person::WaitUntil(const std::function<bool(const json&)>& pred, double maxSeconds) {
  constexpr double kStep = 0.25;
  json state = State();
  for (double waited = 0; state.is_object() && !pred(state) && waited < maxSeconds; waited += kStep) {
    Advance(kStep);
    state = State();
  }
  return state;
}

bool Person::WaitForScreen(const std::string& model, double maxSeconds) {
  return HasScreen(WaitUntil([&](const json& s) { return HasScreen(s, model); }, maxSeconds), model);
}

bool Person::WaitUntilGone(const std::string& model, double maxSeconds) {
  const json state = WaitUntil([&](const json& s) { return !HasScreen(s, model); }, maxSeconds);
  // A dead game has no screens either, so the object check keeps its silence from passing as a
  // closed screen.
  return state.is_object() && !HasScreen(state, model);
}

bool Person::Tap(const std::string& name) {
  return _game.Tap(name);
}

bool Person::TapOn(const std::string& screen, const std::string& name) {
  for (int round = 0; round < 600; ++round) {
    const json found = _game.Ask({{"op", "find"}, {"name", name}});
    if (!found.is_object()) return false;
    // The slashes make the screen a whole path element: "Room" does not match inside
    // "/CreateRoom/". The first match decides, and a refused click is returned as false without
    // another try.
    for (const json& path : found.value("paths", json::array()))
      if (path.get<std::string>().find("/" + screen + "/") != std::string::npos)
        return _game.Ask({{"op", "click"}, {"path", path}}).value("ok", false);
    _game.Ask({{"op", "frames"}, {"n", 5}});
  }
  return false;
}

bool Person::Type(const std::string& name, const std::string& text) {
  return _game.Type(name, text);
}

bool Person::Sees(const std::string& text, double maxSeconds) {
  constexpr double kStep = 0.25;
  // The look comes before the time check, so even a limit of 0 looks once and the last step is
  // followed by a final look.
  for (double waited = 0;; waited += kStep) {
    for (const std::string& shown : _game.VisibleTexts())
      if (shown.find(text) != std::string::npos) return true;
    if (waited >= maxSeconds) return false;
    Advance(kStep);
  }
}

double Person::SecondsUntilNotice(const std::vector<std::string>& texts, double limit) {
  // The limit is included, and a notice already showing gives 0, so success has to be tested as 0
  // or more.
  for (double waited = 0; waited <= limit; waited += 0.5) {
    const std::string shown = TextOf("MessageText");
    for (const std::string& text : texts)
      if (shown.find(text) != std::string::npos) return waited;
    Advance(0.5);
  }
  return -1;
}

std::string Person::TextOf(const std::string& name) {
  const json found = _game.Ask({{"op", "find"}, {"name", name}});
  if (!found.is_object() || found.value("paths", json::array()).empty()) return "";
  return _game.TextAt(found["paths"][0]);
}

TableView Person::LookAtTable() {
  const json tree = _game.Ask({{"op", "tree"}});
  return tree.contains("tree") ? ReadTable(tree["tree"]) : TableView{};
}

namespace {

// How long a person waits on an unchanged board with nothing worth taking before he takes a risk.
constexpr double kPatienceSeconds = 2.0;

}  // namespace

// Passes no time, so repeated calls alone never build up the patience that leads to a last-resort
// card.
bool Person::PickOnce() {
  return TakeTurn(LookAtTable(), 0);
}

bool Person::TakeTurn(const TableView& table, double seconds) {
  // Change is judged by the number of cards alone. At 0.5 s a turn, four turns without a pick
  // bring the wait to 2 s, and the fifth may take a last-resort card.
  if (table.CardsOnBoard != _boardSeen) _waited = 0;
  _boardSeen = table.CardsOnBoard;
  std::vector<BoardCard> cards = CardsWorthTaking(table);
  if (cards.empty() && _waited >= kPatienceSeconds) cards = CardsAsALastResort(table);
  bool picked = false;
  // A card under a running cow, or scrolled out of sight, is not hit: the next one is tried.
  for (size_t i = 0; i < cards.size() && i < 3 && !picked; ++i)
    picked = _game.Ask({{"op", "click"}, {"path", cards[i].Path}}).value("ok", false);
  // Clicks that were all refused count as waiting too, just like a turn with nothing to take.
  _waited = picked ? 0 : _waited + seconds;
  if (seconds > 0) Advance(seconds);
  return picked;
}

// The pace must be above 0, since it is what moves Seconds towards the limit. The table lives
// outside the loop so that the closing story can describe the last one seen.
MatchPlayed Person::PlayToResult(double pace, double maxSeconds) {
  MatchPlayed played;
  TableView table;
  for (; played.Seconds < maxSeconds; played.Seconds += pace) {
    const json tree = _game.Ask({{"op", "tree"}});
    if (!tree.contains("tree")) {
      played.Story = "the game stopped answering";
      return played;
    }
    table = ReadTable(tree["tree"]);
    // Checked before InBattle, because a result without a visible battle screen is a finished
    // match and not a lost one.
    if (table.ResultShown) {
      played.Finished = true;
      return played;
    }
    if (!table.InBattle) {
      played.Story = "the battle screen closed without a result; screens " + State().dump();
      return played;
    }
    if (TakeTurn(table, pace)) ++played.Picks;
  }
  played.Story = "no result after " + std::to_string(played.Seconds) + " s and " +
                 std::to_string(played.Picks) + " picks; " + std::to_string(table.CardsOnBoard) +
                 " cards left, " + std::to_string(table.Hand.size()) + " in hand of " +
                 std::to_string(table.Limit) + (table.Out ? ", out" : "");
  return played;
}

bool Person::CloseResult() {
  return TapOn("BattleResult", "BtnClose") && WaitUntilGone("UIBattleResultModel", 10);
}

bool Person::Screenshot(const fs::path& file) {
  _game.Ask({{"op", "frames"}, {"n", 2}});
  std::error_code ec;
  // An older picture of that name would otherwise satisfy the checks below; the error code keeps a
  // failed removal from throwing.
  fs::remove(file, ec);
  return _game.Ask({{"op", "screenshot"}, {"file", file.string()}}).value("ok", false) && fs::exists(file) &&
         fs::file_size(file) > 0;
}

std::string Person::LogTail(size_t lines) const {
  std::ifstream in(_data / "brisko.log");
  std::deque<std::string> tail;
  for (std::string line; std::getline(in, line);) {
    tail.push_back(line);
    // Holds no more than the wanted number of lines while reading a log of any length; a log that
    // cannot be opened gives an empty text.
    if (tail.size() > lines) tail.pop_front();
  }
  std::string text;
  for (const std::string& line : tail) text += line + "\n";
  return text;
}

fs::path ScreenshotPath(const fs::path& testFolder, const std::string& name) {
  const char* folder = std::getenv("BRISKO_E2E_SCREENSHOTS");
  // A variable that is set but empty counts as unset, so the picture goes to the test's folder and
  // not to a relative path.
  const fs::path base = folder && *folder ? fs::path(folder) : testFolder;
  fs::create_directories(base);
  return base / (name + ".png");
}

}  // namespace BriskoE2e
