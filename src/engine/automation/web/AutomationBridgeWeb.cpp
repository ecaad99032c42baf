// The automation driver's port for the browser build: instead of a TCP listener (a page has none), the
// page gets window.briskoAutomation(requestJsonText), which returns a Promise of the answer's JSON text.
// The requests and answers are the desktop port's, one request per call instead of one per line: the
// same AutomationDriver takes them between frames and answers through Send.
//
// Each call is a connection of its own, so answers never wait behind another caller's; the driver still
// runs requests one after another, in the order of the calls.

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/automation/AutomationServer.h"
#include "log/Log.h"

namespace Engine {

namespace {

// The page's one bridge. The browser calls in by name, outside any object, so what the calls bring waits
// here for the driver that owns the bridge.
struct Bridge {
  AutomationServer* owner = nullptr;
  std::vector<AutomationServer::Request> requests;
  std::vector<uint64_t> open;  // calls whose answers are still owed
};
Bridge gBridge;

}  // namespace

// Installs window.briskoAutomation. A call takes a number for its answer and hands the text over; the
// answer resolves the promise kept under that number. Texts cross as UTF-8 in the module's memory.
EM_JS(void, BriskoAutomationInstall, (), {
  var bridge = globalThis.__briskoAutomation || {next : 1, pending : {}};
  globalThis.__briskoAutomation = bridge;
  window.briskoAutomation = function(requestJsonText) {
    return new Promise(function(resolve) {
      var id = bridge.next++;
      bridge.pending[id] = resolve;
      var text = String(requestJsonText);
      var length = lengthBytesUTF8(text);
      var buffer = _brisko_automation_buffer(length + 1);
      stringToUTF8(text, buffer, length + 1);
      _brisko_automation_request(id, buffer, length);
    });
  };
});

EM_JS(void, BriskoAutomationAnswer, (double id, const char* line), {
  var bridge = globalThis.__briskoAutomation;
  var resolve = bridge && bridge.pending[id];
  if (!resolve) return;
  delete bridge.pending[id];
  resolve(UTF8ToString(line));
});

EM_JS(void, BriskoAutomationUninstall, (), {
  if (window.briskoAutomation) delete window.briskoAutomation;
});

struct AutomationServer::Impl {
  bool started = false;
};

AutomationServer::AutomationServer() : _impl(std::make_unique<Impl>()) {}

AutomationServer::~AutomationServer() {
  Stop();
}

bool AutomationServer::Start(uint16_t, std::string* error) {
  if (_impl->started) return true;
  if (gBridge.owner && gBridge.owner != this) {
    if (error) *error = "window.briskoAutomation belongs to another driver already";
    return false;
  }
  gBridge.owner = this;
  _impl->started = true;
  BriskoAutomationInstall();
  Log::Info("[Automation] window.briskoAutomation(requestJsonText) is ready");
  return true;
}

// No port in a page: the requests come through the page's own function.
uint16_t AutomationServer::Port() const {
  return 0;
}

std::vector<AutomationServer::Request> AutomationServer::TakeRequests() {
  std::vector<Request> taken;
  if (gBridge.owner == this) taken.swap(gBridge.requests);
  return taken;
}

void AutomationServer::Send(uint64_t connection, const std::string& line) {
  if (gBridge.owner != this) return;
  auto& open = gBridge.open;
  for (auto it = open.begin(); it != open.end(); ++it) {
    if (*it != connection) continue;
    open.erase(it);
    BriskoAutomationAnswer(static_cast<double>(connection), line.c_str());
    return;
  }
}

void AutomationServer::Stop() {
  if (!_impl->started || gBridge.owner != this) return;
  _impl->started = false;
  // A promise left pending would hang its caller: each gets an answer that says why there is none.
  const std::string gone = R"({"ok":false,"error":"the game has ended"})";
  std::vector<uint64_t> open;
  open.swap(gBridge.open);
  for (uint64_t connection : open) BriskoAutomationAnswer(static_cast<double>(connection), gone.c_str());
  gBridge = Bridge{};
  BriskoAutomationUninstall();
}

// For the page's script: room for a request's text of length bytes (and its terminator).
extern "C" EMSCRIPTEN_KEEPALIVE char* brisko_automation_buffer(int bytes) {
  static std::string buffer;
  buffer.assign(static_cast<size_t>(std::max(bytes, 1)), '\0');
  return buffer.data();
}

// For the page's script: one request, numbered by the caller for its answer.
extern "C" EMSCRIPTEN_KEEPALIVE void brisko_automation_request(double id, const char* text, int length) {
  if (!gBridge.owner) {
    BriskoAutomationAnswer(id, R"({"ok":false,"error":"the driver is not running"})");
    return;
  }
  AutomationServer::Request request;
  request.Connection = static_cast<uint64_t>(id);
  const auto bytes = static_cast<size_t>(std::max(length, 0));
  // As on the desktop port: a request beyond the line limit is answered with an error, never read.
  request.TooLong = bytes > AutomationServer::kMaxLineBytes;
  if (!request.TooLong) request.Line.assign(text, bytes);
  gBridge.open.push_back(request.Connection);
  gBridge.requests.push_back(std::move(request));
}

}  // namespace Engine
