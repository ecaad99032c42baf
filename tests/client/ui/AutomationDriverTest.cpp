/*
 * Drives a headless game through its automation port as an outside script would, with one JSON
 * request per line over a socket. The driver does its work inside the game's frames, so the client
 * runs frames while it waits, and asking anything moves the frame count on. The fixture puts a
 * dialog over a base screen, starts the driver and connects a client; the tests then compare the
 * answers with the widgets, clock or application behind them. One test uses a bare socket to close
 * only its sending side, and the last builds a driver without a clock.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "client/common/DriverState.h"
#include "engine/automation/AutomationDriver.h"
#include "engine/automation/AutomationServer.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "support/TempDir.h"
#include "support/ui/AutomationClient.h"
#include "support/ui/TestScreens.h"
#include "support/ui/UiTestWorld.h"

namespace {

using nlohmann::json;
using namespace BriskoTestSupport;
namespace fs = std::filesystem;

// A headless game with a base screen and a dialog over it, driven through a real socket.
class AutomationDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This is static and would keep a value set by another test. The click tests count on one
    // entry in Clicks per tap.
    UITestView::WireOkTimes = 1;
    base = world.ui->Show<UITestBaseModel>();
    dialog = world.ui->Show<UITestDialogModel>();
    // The screens get a few frames to build their views before a request looks for widgets.
    world.Frames(3);
    Engine::AutomationDriver::Hooks hooks;
    hooks.Root = [this] { return world.ui->RootWidget(); };
    hooks.State = Brisko::DriverState::Fill;
    hooks.Display = &display;
    hooks.Clock = world.clock.get();
    driver = std::make_unique<Engine::AutomationDriver>(world.app.get(), hooks);
    std::string error;
    // Port 0 lets the system pick a free port, so runs side by side do not collide. The client
    // learns the real one from the driver.
    ASSERT_TRUE(driver->Start(0, &error)) << error;
    client = std::make_unique<AutomationClient>(*driver);
    ASSERT_TRUE(client->Connected());
  }
  json Ask(const json& request) { return client->Request(request, *world.app); }

  // Members are destroyed in reverse order: client, driver, then the display and the world, to
  // which the driver holds raw pointers. Keep the driver and the client declared last.
  UiTestWorld world;
  Engine::HeadlessBackend display{270, 480};
  UITestBaseModel* base = nullptr;
  UITestDialogModel* dialog = nullptr;
  std::unique_ptr<Engine::AutomationDriver> driver;
  std::unique_ptr<AutomationClient> client;
};

// Returns the first child of that name, or null. The pointer leads into the given tree, so the
// answer must be kept in a variable for as long as the pointer is used.
const json* Child(const json& node, const std::string& name) {
  for (const json& c : node["children"])
    if (c["name"] == name) return &c;
  return nullptr;
}

TEST_F(AutomationDriverTest, TreeDescribesTheUiRoot) {
  const json answer = Ask({{"op", "tree"}});
  ASSERT_EQ(answer["ok"], true) << answer.dump();
  const json& root = answer["tree"];
  EXPECT_EQ(root["name"], "UIRoot");
  const json* mask = Child(*Child(root, "CommonLayer"), "Mask");
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ((*mask)["visible"], true);
  const json* btn = Child(*Child(*Child(root, "CommonLayer"), "Dialog"), "BtnOK");
  ASSERT_NE(btn, nullptr);
  EXPECT_EQ((*btn)["path"], "CommonLayer/Dialog/BtnOK");
  EXPECT_EQ((*btn)["interactable"], true);
  EXPECT_EQ((*btn)["components"], (json{"Image", "Button"}));
  // The y of 1010 lies beyond the display's 480 rows, so these numbers are not display pixels.
  EXPECT_EQ((*btn)["rect"], (json{420, 1010, 240, 100}));  // reference units, top-left origin
  const json* title = Child(*Child(*Child(root, "CommonLayer"), "Dialog"), "Title");
  EXPECT_EQ((*title)["text"], "提示");
}

TEST_F(AutomationDriverTest, FindListsVisibleWidgetsTopmostScreenFirst) {
  EXPECT_EQ(Ask({{"op", "find"}, {"name", "BtnOK"}})["paths"],
            (json{"CommonLayer/Dialog/BtnOK", "BaseLayer/Base/BtnOK"}));
  // Hiding the dialog drops its button from the list, although the button itself was not touched.
  world.Find("CommonLayer/Dialog")->SetActive(false);
  EXPECT_EQ(Ask({{"op", "find"}, {"name", "BtnOK"}})["paths"], (json{"BaseLayer/Base/BtnOK"}));
}

TEST_F(AutomationDriverTest, ClickGoesThroughThePointerSoTheMaskApplies) {
  // The mask lies between the two screens and takes the pointer at this button's place. The click
  // is refused with the name of what is in the way, and the base screen sees nothing.
  json answer = Ask({{"op", "click"}, {"path", "BaseLayer/Base/BtnOK"}});
  EXPECT_EQ(answer["ok"], false);
  EXPECT_NE(answer["error"].get<std::string>().find("CommonLayer/Mask"), std::string::npos) << answer.dump();
  EXPECT_TRUE(base->Clicks.empty());

  EXPECT_EQ(Ask({{"op", "click"}, {"path", "CommonLayer/Dialog/BtnOK"}}), (json{{"ok", true}}));
  EXPECT_EQ(dialog->Clicks, std::vector<std::string>{"BtnOK"});

  // The button is still on top and can be hit, so this refusal has a different reason and its own
  // message.
  world.Find("CommonLayer/Dialog/BtnOK")->GetComponent<Engine::UI::Button>()->Interactable = false;
  answer = Ask({{"op", "click"}, {"path", "CommonLayer/Dialog/BtnOK"}});
  EXPECT_EQ(answer["ok"], false);
  EXPECT_NE(answer["error"].get<std::string>().find("not interactable"), std::string::npos);
  EXPECT_EQ(dialog->Clicks.size(), 1u);
}

TEST_F(AutomationDriverTest, TypeFillsTheFieldAsTypingWouldWithItsChangeActions) {
  auto* field = world.Find("CommonLayer/Dialog/NameInput")->GetComponent<Engine::UI::InputField>();
  std::vector<std::string> changes;
  field->OnValueChanged.Add(Engine::Delegate<void(const std::string&)>::FromCallable(
      [&](const std::string& text) { changes.push_back(text); }));
  // The limit counts characters, not bytes: the two Chinese ones take six bytes in UTF-8 but count
  // as two, so five characters are cut to four.
  EXPECT_EQ(Ask({{"op", "type"}, {"path", "CommonLayer/Dialog/NameInput"}, {"text", "玩家abc"}})["ok"], true);
  EXPECT_EQ(field->Value(), "玩家ab");  // the field takes four characters
  EXPECT_EQ(changes.back(), "玩家ab");
  const json tree = Ask({{"op", "tree"}})["tree"];
  EXPECT_EQ((*Child(*Child(*Child(tree, "CommonLayer"), "Dialog"), "NameInput"))["value"], "玩家ab");
  // A button has no input field to type into, so the request is refused.
  EXPECT_EQ(Ask({{"op", "type"}, {"path", "CommonLayer/Dialog/BtnOK"}, {"text", "x"}})["ok"], false);
}

TEST_F(AutomationDriverTest, FramesAnswersAfterThatManyFrames) {
  EXPECT_EQ(Ask({{"op", "frames"}, {"n", 10}}), (json{{"ok", true}}));
  EXPECT_EQ(client->FramesWaited(), 11u);  // taken at the end of one frame, answered ten frames later
  EXPECT_EQ(Ask({{"op", "frames"}, {"n", 0}}), (json{{"ok", true}}));
}

// Writes through the pointer only after the wait, so the caller's flag must outlive the routine.
Engine::Routine SetAfter(double seconds, bool* flag) {
  co_await Engine::WaitSeconds{seconds};
  *flag = true;
}

TEST_F(AutomationDriverTest, AdvanceMovesTheManualClockInFrameSizedSteps) {
  bool due = false;
  Velmora::Core::GameContext::Instance()->StartRoutine(SetAfter(0.5, &due));
  world.Frames(3);
  EXPECT_FALSE(due);  // the manual clock stands still between advances
  const int64_t before = world.clock->MonotonicMicros();
  const uint64_t frames = world.app->FrameCount();
  EXPECT_EQ(Ask({{"op", "advance"}, {"seconds", 0.5}}), (json{{"ok", true}}));
  // The total must be exact although a sixtieth of a second is no whole number of microseconds:
  // thirty steps of 16666 would stop at 499980.
  EXPECT_EQ(world.clock->MonotonicMicros() - before, 500000);
  EXPECT_GE(world.app->FrameCount() - frames, 31u);  // 0.5 s in steps of at most 1/60 s, a frame after each
  EXPECT_TRUE(due);
}

// The account and socket systems are not booted here, so the state must be filled without them: no
// login, uid 0, not connected, and room 1, which means no room.
TEST_F(AutomationDriverTest, StateReportsWhatExistsAndDefaultsTheRest) {
  const json state = Ask({{"op", "state"}});
  EXPECT_EQ(state["ok"], true);
  EXPECT_EQ(state["boot_index"], 0);  // this world boots the UI system alone
  EXPECT_EQ(state["screens"], (json{"UITestBaseModel", "UITestDialogModel"}));
  EXPECT_EQ(state["room_id"], 1);
  EXPECT_EQ(state["logged_in"], false);
  EXPECT_EQ(state["uid"], 0);
  EXPECT_EQ(state["connected"], false);
}

// A card's face is its picture: the tree names the sprite an image shows, and nothing for a plain one.
TEST_F(AutomationDriverTest, TreeNamesThePictureAnImageShows) {
  Engine::Widget* panel = world.Find("CommonLayer/Dialog/Panel");
  ASSERT_NE(panel, nullptr);
  Engine::Sprite face;
  face.Name = "Pet_1003";
  panel->CreateChild("Face")->AddComponent<Engine::UI::Image>()->SpriteRef =
      std::make_shared<const Engine::Sprite>(face);
  panel->CreateChild("Blank")->AddComponent<Engine::UI::Image>();
  world.Frames(1);
  const json tree = Ask({{"op", "tree"}});
  const json* dialogPanel = Child(*Child(*Child(tree["tree"], "CommonLayer"), "Dialog"), "Panel");
  ASSERT_NE(dialogPanel, nullptr);
  EXPECT_EQ((*Child(*dialogPanel, "Face"))["sprite"], "Pet_1003");
  // A plain image has no sprite key at all, so the test asks for the key rather than reading an
  // empty value.
  EXPECT_FALSE(Child(*dialogPanel, "Blank")->contains("sprite"));
}

// Copies of one template share a name; each still has a path of its own, and both spellings of the
// first one work.
TEST_F(AutomationDriverTest, NamesakeSiblingsCarryTheirIndexInPaths) {
  Engine::Widget* panel = world.Find("CommonLayer/Dialog/Panel");
  ASSERT_NE(panel, nullptr);
  std::vector<int> clicks(3, 0);
  for (int i = 0; i < 3; ++i) {
    Engine::Widget* card = panel->CreateChild("Card");
    // The centres are at -200, 0 and 200 and each card is 150 wide, which leaves gaps of 50. No
    // card covers another, so each click can reach the one it names.
    card->Rect.AnchoredPosition = {static_cast<float>(-200 + 200 * i), 0};
    card->Rect.SizeDelta = {150, 150};
    card->AddComponent<Engine::UI::Image>();
    card->AddComponent<Engine::UI::Button>()->OnClick.Add(
        Engine::Delegate<void()>::FromCallable([&clicks, i] { ++clicks[static_cast<size_t>(i)]; }));
  }
  world.Frames(1);
  // Later siblings are drawn on top, so they come first. The first card's path is given without an
  // index.
  EXPECT_EQ(Ask({{"op", "find"}, {"name", "Card"}})["paths"],
            (json{"CommonLayer/Dialog/Panel/Card[2]", "CommonLayer/Dialog/Panel/Card[1]",
                  "CommonLayer/Dialog/Panel/Card"}));
  const json tree = Ask({{"op", "tree"}});
  const json* node = Child(*Child(*Child(*Child(tree["tree"], "CommonLayer"), "Dialog"), "Panel"), "Card");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ((*node)["path"], "CommonLayer/Dialog/Panel/Card");
  for (const char* path : {"CommonLayer/Dialog/Panel/Card[2]", "CommonLayer/Dialog/Panel/Card[0]",
                           "CommonLayer/Dialog/Panel/Card"})
    EXPECT_EQ(Ask({{"op", "click"}, {"path", path}})["ok"], true) << path;
  // Card[0] and plain Card are the same widget, so the first card gets two clicks, the middle one
  // none and the last one.
  EXPECT_EQ(clicks, (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(Ask({{"op", "click"}, {"path", "CommonLayer/Dialog/Panel/Card[3]"}})["ok"], false);
}

// A card of a fanned hand turns about its bottom edge, so its middle is drawn (and hit) far from
// the middle of its laid-out rect: the driver's click and the test world's tap aim where it shows.
TEST_F(AutomationDriverTest, ClickAndTapAimWhereATurnedWidgetIsDrawn) {
  Engine::Widget* panel = world.Find("CommonLayer/Dialog/Panel");
  ASSERT_NE(panel, nullptr);
  int clicks = 0;
  Engine::Widget* card = panel->CreateChild("Fanned");
  card->Rect.SizeDelta = {120, 200};
  // The pivot is the middle of the bottom edge, 100 units from the card's laid-out centre. Turned
  // by 90 degrees, the card reaches only 60 units, half its width, to that side of the pivot, so
  // the laid-out centre falls outside what is drawn.
  card->Rect.Pivot = {0.5f, 1.0f};
  card->Rect.Rotation = 90;
  card->AddComponent<Engine::UI::Image>();
  card->AddComponent<Engine::UI::Button>()->OnClick.Add(
      Engine::Delegate<void()>::FromCallable([&clicks] { ++clicks; }));
  world.Frames(1);
  ASSERT_NE(world.input->Raycast(card->WorldRect().Center()).HitWidget, card)
      << "the laid-out middle must lie off the drawn card for this to show anything";

  EXPECT_EQ(Ask({{"op", "click"}, {"path", "CommonLayer/Dialog/Panel/Fanned"}}), (json{{"ok", true}}));
  EXPECT_EQ(clicks, 1);
  world.Tap("CommonLayer/Dialog/Panel/Fanned");
  EXPECT_EQ(clicks, 2);
}

TEST_F(AutomationDriverTest, ScreenshotWritesAPng) {
  TempDir dir;
  const fs::path file = dir.Path() / "frame.png";
  EXPECT_EQ(Ask({{"op", "screenshot"}, {"file", file.string()}}), (json{{"ok", true}}));
  EXPECT_TRUE(fs::exists(file));
  // A loose bound that rules out an empty or cut-off file without depending on how well the
  // picture compresses.
  EXPECT_GT(fs::file_size(file), 100u);
  EXPECT_EQ(Ask({{"op", "screenshot"}, {"file", "/tmp/x.txt"}})["ok"], false);
}

TEST_F(AutomationDriverTest, BadRequestsGetAnErrorAndTheGameGoesOn) {
  // Covers text that is not JSON, JSON that is no object, unknown or wrongly typed ops, missing or
  // bad arguments, an empty line and one over the length limit. Each must be answered, since the
  // client waits for a reply to every line.
  const std::string lines[] = {
      "not json",
      "[1,2]",
      R"({"op": 5})",
      R"({"op": "fly"})",
      R"({"op": "click"})",
      R"({"op": "click", "path": "No/Such/Widget"})",
      R"({"op": "find", "name": 3})",
      R"({"op": "frames", "n": -1})",
      R"({"op": "frames", "n": 1.5})",
      R"({"op": "advance", "seconds": "soon"})",
      R"({"op": "advance", "seconds": -2})",
      R"({"op": "screenshot"})",
      "",
      std::string(Engine::AutomationServer::kMaxLineBytes + 10, 'x'),
  };
  for (const std::string& line : lines) {
    const json answer = client->RequestLine(line, *world.app);
    EXPECT_EQ(answer["ok"], false) << line.substr(0, 60);
    EXPECT_TRUE(answer["error"].is_string()) << line.substr(0, 60);
  }
  // The same connection still works after the overlong line, so none of its remains may be taken
  // for another request.
  EXPECT_EQ(Ask({{"op", "tree"}})["ok"], true);
  EXPECT_EQ(world.ui->Models().size(), 2u);
}

TEST_F(AutomationDriverTest, QuitAnswersThenEndsTheApplication) {
  EXPECT_EQ(Ask({{"op", "quit"}}), (json{{"ok", true}}));
  EXPECT_TRUE(world.app->QuitRequested());
}

// A client that sends its requests and then closes its sending side (as `nc -N` or a script's
// shutdown does) still reads every answer before the driver hangs up.
TEST_F(AutomationDriverTest, AClientThatStopsSendingStillGetsItsAnswers) {
  // A bare socket, because the test must close its sending side while it goes on reading.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(driver->Port());
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Both requests go out in one send, so the driver has to split them at the newline. The second
  // must wait its turn behind the three frames of the first.
  const std::string lines = "{\"op\":\"frames\",\"n\":3}\n{\"op\":\"state\"}\n";
  ASSERT_EQ(send(fd, lines.data(), lines.size(), MSG_NOSIGNAL), static_cast<ssize_t>(lines.size()));
  shutdown(fd, SHUT_WR);

  std::string received;
  bool hungUp = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!hungUp && std::chrono::steady_clock::now() < deadline) {
    // The driver only moves on when a frame runs, so each round runs one and then reads whatever
    // has arrived.
    world.Frames(1);
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 5) > 0) {
      char buf[4096];
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      // Zero from recv means the driver has closed its side, which must come after both answers.
      if (n <= 0) {
        hungUp = true;
        break;
      }
      received.append(buf, static_cast<size_t>(n));
    }
  }
  close(fd);
  EXPECT_TRUE(hungUp);
  const size_t newline = received.find('\n');
  ASSERT_NE(newline, std::string::npos) << received;
  EXPECT_EQ(json::parse(received.substr(0, newline)), (json{{"ok", true}}));
  // Parsing the whole rest as one value allows a closing newline but no third answer.
  const json state = json::parse(received.substr(newline + 1));
  EXPECT_EQ(state["boot_index"], 0);
}

TEST(AutomationDriverClockTest, AdvanceNeedsTheManualClock) {
  UiTestWorld world;
  // The hooks are empty, so the driver has no manual clock to move. It still starts and answers,
  // and the refusal names the option that would provide one.
  Engine::AutomationDriver driver(world.app.get(), {});
  ASSERT_TRUE(driver.Start(0, nullptr));
  AutomationClient client(driver);
  const json answer = client.Request({{"op", "advance"}, {"seconds", 1}}, *world.app);
  EXPECT_EQ(answer["ok"], false);
  EXPECT_NE(answer["error"].get<std::string>().find("--manual-clock"), std::string::npos);
}

}  // namespace
