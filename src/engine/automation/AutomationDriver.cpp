/*
 * Executes JSON requests that drive the UI from outside the process: reading the widget tree,
 * clicking, typing, letting frames or clock time pass. Once per frame Pump moves the server's new
 * requests into a queue and runs them strictly in order. Begin either returns an answer at once or
 * returns null, in which case the request stays at the front of the queue and Step is called on it
 * in later frames until it is done. Answers leave through the server under the connection id the
 * request came with.
 */
#include "engine/automation/AutomationDriver.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/automation/AutomationPaths.h"
#include "engine/automation/AutomationServer.h"
#include "engine/core/Clock.h"
#include "log/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/render/DisplayBackend.h"
#include "engine/scene/Orientation.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Engine {

using nlohmann::json;

namespace {
json Error(const std::string& why) {
  return json{{"ok", false}, {"error", why}};
}
json Ok() {
  return json{{"ok", true}};
}

bool Visible(const Widget& w) {
  return w.ActiveInHierarchy();
}

json Node(const Widget& w, const std::string& path) {
  const RectF r = w.WorldRect();
  json node{{"name", w.Name()},
            {"path", path},
            {"active", w.ActiveSelf()},
            {"visible", Visible(w)},
            {"components", json::array()},
            {"rect", {r.X, r.Y, r.W, r.H}},
            {"children", json::array()}};
  // Slider and InputField both write "value", so on a widget carrying both the later component
  // wins.
  for (const auto& c : w.Components()) {
    node["components"].push_back(c->TypeName());
    if (auto* text = dynamic_cast<const UI::Text*>(c.get())) node["text"] = text->Value;
    if (auto* slider = dynamic_cast<const UI::Slider*>(c.get())) node["value"] = slider->Value();
    if (auto* field = dynamic_cast<const UI::InputField*>(c.get())) node["value"] = field->Value();
    if (auto* sel = dynamic_cast<const UI::Selectable*>(c.get())) node["interactable"] = sel->Interactable;
    // The picture a player sees there (a card's kind, an item): the sprite's name, else its key.
    if (auto* image = dynamic_cast<const UI::Image*>(c.get()); image && image->Enabled && image->SpriteRef)
      node["sprite"] = image->SpriteRef->Name.empty() ? image->SpriteKey : image->SpriteRef->Name;
  }
  for (const auto& child : w.Children()) {
    if (child->PendingDestroy()) continue;
    const std::string segment = AutomationPaths::Segment(*child);
    // The root's own path is empty, so paths start below it: a child gets "Menu" and its child
    // "Menu/Play", with no leading slash and no root name.
    node["children"].push_back(Node(*child, path.empty() ? segment : path + "/" + segment));
  }
  return node;
}

// Topmost first: later siblings and deeper widgets are drawn over earlier ones.
void Collect(const Widget& w, const std::string& name, const std::string& path, bool isRoot, json& out) {
  if (w.PendingDestroy()) return;
  const auto& children = w.Children();
  // Children are visited before the widget itself and last sibling first, which is what puts the
  // topmost match at index 0 of the result.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if ((*it)->PendingDestroy()) continue;
    const std::string segment = AutomationPaths::Segment(**it);
    Collect(**it, name, path.empty() ? segment : path + "/" + segment, false, out);
  }
  // The root is left out because its path would be empty, and Click and Type refuse an empty path.
  if (w.Name() == name && Visible(w) && !isRoot) out.push_back(path);
}

// Click accepts a hit in either direction: the path may name a label inside a button, or a
// container around it.
bool Related(const Widget* a, const Widget* b) {
  return a == b || a->IsDescendantOf(b) || b->IsDescendantOf(a);
}
}  // namespace

AutomationDriver::AutomationDriver(Application* app, Hooks hooks)
    : _app(app), _hooks(std::move(hooks)), _server(std::make_unique<AutomationServer>()) {
  // At the end of the frame: what a request changes is drawn by this frame's render, and the
  // clock steps of "advance" are seen by the next frame.
  if (_app)
    _hook =
        _app->AddHook<PlayerLoopSteps::FrameComplete>(Delegate<void()>::Bind(this, &AutomationDriver::Pump));
}

AutomationDriver::~AutomationDriver() {
  _hook.Reset();
  _server->Stop();
}

bool AutomationDriver::Start(uint16_t port, std::string* error) {
  return _server->Start(port, error);
}

uint16_t AutomationDriver::Port() const {
  return _server->Port();
}

Widget* AutomationDriver::Root() const {
  // A Root hook takes precedence even when it returns null; the scene lookup is used only when no
  // hook was given.
  if (_hooks.Root) return _hooks.Root();
  Scene* scene = Scene::Current();
  return scene ? scene->FindRoot("UIRoot") : nullptr;
}

InputSystem* AutomationDriver::Input() const {
  return _hooks.Input ? _hooks.Input : InputSystem::Current();
}

void AutomationDriver::Answer(uint64_t connection, const json& answer) {
  // With the default handler dump throws on invalid UTF-8, which a widget name or text could hold;
  // replace substitutes such bytes so the answer still goes out.
  _server->Send(connection, answer.dump(-1, ' ', false, json::error_handler_t::replace));
  ++_answersGiven;
}

void AutomationDriver::Pump() {
  for (AutomationServer::Request& r : _server->TakeRequests()) {
    _queue.push_back(Pending{r.Connection, std::move(r.Line), r.TooLong});
    ++_requestsTaken;
  }
  // Several quick requests can finish in one frame. A quit ends the loop, so requests queued
  // behind it are not begun.
  while (!_queue.empty() && !_quitting) {
    if (!Step(_queue.front())) return;  // still running: the rest waits its turn
    _queue.pop_front();
  }
}

// Returns true once the request is answered and may leave the queue, false while it needs more
// frames.
bool AutomationDriver::Step(Pending& p) {
  if (!p.Begun) {
    // Set before Begin runs, because "advance" calls Step again from inside Begin and must reach
    // the part below instead of beginning twice.
    p.Begun = true;
    json answer;
    // Anything derived from std::exception that an operation or a hook throws becomes an error
    // answer, so the caller is not left waiting and the queue moves on.
    try {
      answer = Begin(p);
    } catch (const std::exception& e) {
      answer = Error(std::string("request failed: ") + e.what());
    }
    if (answer.is_null()) return false;  // takes frames
    Answer(p.Connection, answer);
    // Quitting comes after Answer, so the reply is already with the server when the application is
    // asked to end.
    if (_quitting && _app) _app->Quit(0);
    return true;
  }
  if (p.Advancing) {
    // The answer is sent one pump after the last step, when a frame has run with it. With 2.5
    // steps' worth of time, Begin takes the first step, the next two pumps take 1 and 0.5, and the
    // fourth pump finds 0 left and answers.
    if (p.MicrosLeft > 0) {
      const int64_t step = std::min(p.MicrosLeft, kStepMicros);
      _hooks.Clock->AdvanceMicros(step);
      p.MicrosLeft -= step;
      // Game time moves only here, so the frames that carry it need not wait for the wall clock.
      if (_app) _app->HurryNextFrame();
      return false;  // the next frame runs with this step
    }
  } else if (--p.FramesLeft > 0) {
    return false;
  }
  Answer(p.Connection, Ok());
  return true;
}

// Returns the finished answer, or a null json when the request has set FramesLeft or MicrosLeft
// and must wait for later frames.
json AutomationDriver::Begin(Pending& p) {
  if (p.TooLong) return Error("request longer than 1 MiB");
  json request;
  try {
    request = json::parse(p.Line);
  } catch (const json::exception& e) {
    return Error(std::string("invalid JSON: ") + e.what());
  }
  if (!request.is_object() || !request.contains("op") || !request["op"].is_string())
    return Error("a request is an object with a text \"op\"");
  const std::string op = request["op"].get<std::string>();
  // Gives null for a field that is missing or not a string. The pointer refers into request, so it
  // is valid only while that object lives.
  auto text = [&](const char* field) -> const std::string* {
    auto it = request.find(field);
    return it != request.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  if (op == "tree") return Tree();
  if (op == "state") return State();
  if (op == "quit") {
    _quitting = true;
    return Ok();
  }
  if (op == "find") {
    const std::string* name = text("name");
    return name ? Find(*name) : Error("find needs a text \"name\"");
  }
  if (op == "click") {
    const std::string* path = text("path");
    return path ? Click(*path) : Error("click needs a text \"path\"");
  }
  if (op == "type") {
    const std::string* path = text("path");
    const std::string* value = text("text");
    return path && value ? Type(*path, *value) : Error("type needs a text \"path\" and \"text\"");
  }
  if (op == "screenshot") {
    const std::string* file = text("file");
    return file ? Screenshot(*file) : Error("screenshot needs a text \"file\"");
  }
  if (op == "frames") {
    auto it = request.find("n");
    // The type is tested before get is called, and the range is checked on the 64-bit value,
    // before it is stored.
    if (it == request.end() || !it->is_number_integer() || it->get<int64_t>() < 0 ||
        it->get<int64_t>() > kMaxFrames)
      return Error("frames needs an integer \"n\" from 0 to " + std::to_string(kMaxFrames));
    // Begin runs at the end of a frame, so that frame is not counted: with n = 2 the next pump
    // lowers this to 1 and waits, and the one after reaches 0 and answers.
    p.FramesLeft = it->get<int64_t>();
    return p.FramesLeft == 0 ? Ok() : json();
  }
  if (op == "advance") {
    if (!_hooks.Clock) return Error("advance needs the manual clock (--manual-clock)");
    auto it = request.find("seconds");
    if (it == request.end() || !it->is_number() || !std::isfinite(it->get<double>()) ||
        it->get<double>() < 0 || it->get<double>() > kMaxAdvanceSeconds)
      return Error("advance needs \"seconds\" from 0 to " +
                   std::to_string(static_cast<int>(kMaxAdvanceSeconds)));
    p.Advancing = true;
    // Whole microseconds keep the countdown exact, so it ends at precisely 0. A time under half a
    // microsecond, such as 0.0000004 s, rounds to 0 and is answered at once.
    p.MicrosLeft = std::llround(it->get<double>() * 1e6);
    if (p.MicrosLeft == 0) return Ok();
    Step(p);  // the first step now, so the coming frame already runs with it
    return json();
  }
  return Error("unknown op \"" + op + "\"");
}

json AutomationDriver::Tree() const {
  Widget* root = Root();
  if (!root) return Error("no UI root");
  return json{{"ok", true}, {"tree", Node(*root, "")}};
}

json AutomationDriver::Find(const std::string& name) const {
  Widget* root = Root();
  if (!root) return Error("no UI root");
  json paths = json::array();
  Collect(*root, name, "", true, paths);
  return json{{"ok", true}, {"paths", paths}};
}

json AutomationDriver::Click(const std::string& path) {
  Widget* root = Root();
  InputSystem* input = Input();
  if (!root || !input) return Error("no UI root or input");
  // An empty path would mean the root, which is not a target here.
  Widget* w = path.empty() ? nullptr : AutomationPaths::Resolve(root, path);
  if (!w || w->PendingDestroy()) return Error("no widget at " + path);
  if (!Visible(*w)) return Error(path + " is not visible");
  // Where the widget shows: a widget turned about a pivot off its middle is drawn away from its rect.
  const Vec2 point = DrawnCenter(*w);
  // The click goes through the same raycast as a pointer, so a widget covered by another is
  // reported as an error naming what is hit, and no input is sent.
  const InputSystem::Hit hit = input->Raycast(point);
  auto named = [&](const Widget* x) {
    return x ? AutomationPaths::PathOf(*x, root) : std::string("nothing");
  };
  if (!hit.Target)
    return Error("nothing interactable at " + path + ": the pointer hits " + named(hit.HitWidget));
  if (!Related(hit.Target->Owner(), w))
    return Error("the pointer at " + path + " hits " + named(hit.Target->Owner()) + " instead");
  if (!hit.Target->Interactable) return Error(named(hit.Target->Owner()) + " is not interactable");
  // Press and release happen at one point within one request, with no frame between them.
  input->PointerDown(point);
  input->PointerUp(point);
  return Ok();
}

json AutomationDriver::Type(const std::string& path, const std::string& text) {
  Widget* root = Root();
  InputSystem* input = Input();
  if (!root || !input) return Error("no UI root or input");
  Widget* w = path.empty() ? nullptr : AutomationPaths::Resolve(root, path);
  UI::InputField* field = w ? w->GetComponent<UI::InputField>() : nullptr;
  if (!field) return Error("no input field at " + path);
  if (!Visible(*w) || !field->Interactable) return Error(path + " is not visible or not interactable");
  input->SetFocus(field);
  // The old text is cleared first, so the request replaces the content. The new text then goes
  // through the input system to the focused field, which is why SetFocus has to come before
  // TextInput.
  field->SetText("");
  input->TextInput(text);
  return Ok();
}

json AutomationDriver::State() const {
  // The engine knows no game: every key but "ok" comes from the game's provider.
  json state = json::object();
  if (_hooks.State) {
    json extra = _hooks.State();
    // A provider result that is not an object is dropped, since keys could not be added to it.
    if (extra.is_object()) state = std::move(extra);
  }
  // Written last, so a provider's own "ok" key cannot change the answer's status.
  state["ok"] = true;
  return state;
}

json AutomationDriver::Screenshot(const std::string& file) {
  if (!_hooks.Display) return Error("no display to take a screenshot of");
  // At least one character must precede the extension: "a.png" has 5 and passes, ".png" alone is
  // refused. The comparison is case-sensitive, so "a.PNG" is refused too.
  if (file.size() < 5 || file.compare(file.size() - 4, 4, ".png") != 0)
    return Error("the file must end in .png");
  std::string why;
  if (!_hooks.Display->SaveScreenshot(file, &why)) return Error(why);
  return Ok();
}

}  // namespace Engine
