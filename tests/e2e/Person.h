#pragma once

// A person playing the real game: the brisko executable, headless on the manual clock, driven through
// its automation port. A person reads the screen (the widget tree), taps what he sees, and lets time
// pass; he picks cards the way a sensible player does, from what lies free on the board and what his
// hand holds.

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/ui/GameProcess.h"

namespace BriskoE2e {

// A free card on the board, as the player sees it.
struct BoardCard {
  std::string Path;
  std::string Kind;  // the name of its picture
};

// What the player sees of a match.
struct TableView {
  bool InBattle = false;
  bool ResultShown = false;
  bool Out = false;  // the banner over the board: out, or the match is decided
  int Limit = 0;     // 0 while no limit is shown
  std::vector<BoardCard> FreeCards;
  std::vector<std::string> Hand;     // kinds, in the hand's order
  std::vector<std::string> Players;  // the names in the seats that are taken
  size_t CardsOnBoard = 0;
};

// How a match went for the person who played it.
struct MatchPlayed {
  bool Finished = false;  // the result screen showed
  int Picks = 0;          // taps on the board that landed
  double Seconds = 0;     // game time it took
  std::string Story;      // what went wrong, when it did not finish
};

// The free cards worth taking, best first: one that finishes a triple, then one that makes a pair, then
// one that starts a kind with many free copies, each only while the hand has room to finish it.
// Nothing when any pick would risk the hand, so waiting is wiser.
std::vector<BoardCard> CardsWorthTaking(const TableView& table);

// The least bad free card when nothing is worth taking: one that finishes or makes a pair first, then
// the kind with most free copies. What a person takes when waiting longer only loses places.
std::vector<BoardCard> CardsAsALastResort(const TableView& table);

// Reads the match from a tree answer.
TableView ReadTable(const nlohmann::json& tree);

class Person {
 public:
  Person(const std::filesystem::path& data, const std::string& name, std::vector<std::string> options = {});

  BriskoTestSupport::GameProcess& Game() { return _game; }
  bool Running() const { return _game.Running(); }
  const std::string& Name() const { return _name; }
  nlohmann::json State() { return _game.State(); }
  bool OnScreen(const std::string& model);

  // Waits for the login screen and closes the notices over it (privacy, update log).
  bool CloseNotices();
  // Closes the notices over the login screen, signs in and waits for the menu.
  bool LogIn();
  // Lets game time pass. Against a server of the game's own (--server), which keeps the real time, as
  // much real time passes too: the frames that move the manual clock run at once, and as many paced
  // frames follow, so that the server's bots, countdowns and answers keep up with the client's clock.
  void Advance(double seconds);
  // Against a server on real time: moves the client's clock on by what real time ran ahead of it (the
  // test's own work between steps), so that the screen's countdowns read as a player's would.
  void CatchUpWithRealTime();
  // Lets game time pass in small steps until pred(state) holds or maxSeconds have gone; the last state.
  nlohmann::json WaitUntil(const std::function<bool(const nlohmann::json&)>& pred, double maxSeconds);
  bool WaitForScreen(const std::string& model, double maxSeconds = 30);
  bool WaitUntilGone(const std::string& model, double maxSeconds = 30);
  // Waits (in frames, the clock standing) for a visible widget of this name and taps it.
  bool Tap(const std::string& name);
  // Taps the first visible widget of this name inside the screen widget named screen.
  bool TapOn(const std::string& screen, const std::string& name);
  bool Type(const std::string& name, const std::string& text);
  // True once a visible text on screen contains this, within maxSeconds of game time.
  bool Sees(const std::string& text, double maxSeconds = 10);
  // Game seconds, in half-second steps, until the confirm box says something containing one of texts;
  // -1 when it did not within limit.
  double SecondsUntilNotice(const std::vector<std::string>& texts, double limit);
  // The text of the first visible widget of this name, "" when none.
  std::string TextOf(const std::string& name);

  TableView LookAtTable();
  // Takes one card worth taking; false when none is (or no tap landed), and the person waits instead.
  bool PickOnce();
  // One turn at the table as seen: a card worth taking, or, after a while with nothing worth taking on
  // a board that does not change, the least bad one; then seconds of game time pass. True on a pick.
  bool TakeTurn(const TableView& table, double seconds);
  // Plays the running match until the result screen shows, a pick about every pace seconds, for at
  // most maxSeconds of game time.
  MatchPlayed PlayToResult(double pace, double maxSeconds);
  // Closes the result screen with its own button.
  bool CloseResult();

  // Writes a picture of the screen as it is now.
  bool Screenshot(const std::filesystem::path& file);
  // The last lines of the game's log, for a failing test's message.
  std::string LogTail(size_t lines = 40) const;
  int Quit() { return _game.Quit(); }

 private:
  std::filesystem::path _data;
  std::string _name;
  bool _serverOnRealTime = false;
  std::chrono::steady_clock::time_point _clockStarted;  // when the client's manual clock began
  double _advanced = 0;                                 // game seconds moved since
  BriskoTestSupport::GameProcess _game;
  double _waited = 0;  // game time spent with nothing worth taking on an unchanged board
  size_t _boardSeen = 0;
};

// Where a scenario keeps a screenshot: the folder named by BRISKO_E2E_SCREENSHOTS when it is set
// (scripts/e2e_screenshots.sh uses it for the README's pictures), else the test's own folder.
std::filesystem::path ScreenshotPath(const std::filesystem::path& testFolder, const std::string& name);

}  // namespace BriskoE2e
