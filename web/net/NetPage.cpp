// A page that proves the engine's browser backends against a real brisko-server: the WebSocket client
// (open, a login and its answer, close codes, a failed attempt), the HTTP client (a page and a picture from
// the server's web root, a file of the page's own file system) and window.briskoAutomation. The page's
// own small request handler stands in for the game's driver: it answers through the same bridge.
//
//   {"op":"state"}                 everything seen so far
//   {"op":"connect","url":U,"max_message_bytes":N}
//                                  a new connection (U empty: back to the page's own host and port)
//   {"op":"login","name":N}        sends a login; its answer shows in "state"
//   {"op":"close"}                 closes the connection
//   {"op":"get","url":U,"image":B} an HTTP GET (U without a scheme: on the page's own server)
//   {"op":"frames","n":N}          answers after N frames, as the game's driver does
//   {"op":"copy","text":T}         puts T on the clipboard

#include <emscripten/emscripten.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/automation/AutomationServer.h"
#include "engine/net/HttpClient.h"
#include "engine/net/PageAddress.h"
#include "engine/net/WebSocketClient.h"
#include "log/Log.h"
#include "protocol.pb.h"

namespace {

using nlohmann::json;

struct Page {
  Engine::AutomationServer bridge;
  Engine::HttpClient http;
  std::unique_ptr<Engine::WebSocketClient> ws;
  std::vector<std::shared_ptr<Engine::HttpRequest>> requests;
  std::vector<std::pair<uint64_t, int>> waiting;  // "frames" requests: connection, frames left
  json events = json::array();
  json answers = json::array();
  int frames = 0;
};

std::unique_ptr<Page> gPage;

std::string Origin() {
  const std::string page = Engine::PageAddress::PageUrl();
  const size_t start = page.find("://");
  if (start == std::string::npos) return {};
  return page.substr(0, page.find('/', start + 3));
}

void Connect(const std::string& url, size_t maxMessageBytes) {
  Page& page = *gPage;
  Engine::WebSocketOptions options;
  if (maxMessageBytes > 0) options.maxMessageBytes = maxMessageBytes;
  page.ws = std::make_unique<Engine::WebSocketClient>(url, options);
  Engine::WebSocketClient* ws = page.ws.get();
  ws->OnOpen = [&page] { page.events.push_back({{"open", true}}); };
  ws->OnError = [&page](const std::string& error) { page.events.push_back({{"error", error}}); };
  ws->OnClose = [&page](uint16_t code) { page.events.push_back({{"close", code}}); };
  ws->OnMessage = [&page](const std::vector<uint8_t>& bytes) {
    quarn::PBMessage envelope;
    if (!envelope.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
      page.answers.push_back({{"unreadable", bytes.size()}});
      return;
    }
    json answer{{"proto", envelope.proto()}};
    if (envelope.proto() == "PBLoginACK") {
      quarn::PBLoginACK ack;
      ack.ParseFromString(envelope.payload());
      answer["name"] = ack.info().name();
      answer["error_msg"] = ack.error_msg();
    }
    page.answers.push_back(answer);
  };
  ws->Connect();
}

// A client frame: the envelope behind its length as two big-endian bytes.
void SendLogin(const std::string& name) {
  quarn::PBLoginREQ req;
  req.set_user_name(name);
  req.set_sdk_user_name("");
  quarn::PBMessage envelope;
  envelope.set_proto("PBLoginREQ");
  envelope.set_payload(req.SerializeAsString());
  const std::string bytes = envelope.SerializeAsString();
  std::vector<uint8_t> frame{static_cast<uint8_t>(bytes.size() >> 8),
                             static_cast<uint8_t>(bytes.size() & 0xFF)};
  frame.insert(frame.end(), bytes.begin(), bytes.end());
  gPage->ws->Send(std::move(frame));
}

json State() {
  Page& page = *gPage;
  json requests = json::array();
  for (const auto& r : page.requests) {
    json one{{"url", r->Url()}, {"done", r->IsDone()}};
    if (r->IsDone()) {
      one["status"] = r->ResponseCode();
      one["error"] = r->Error();
      one["bytes"] = r->Body().size();
      one["text"] = r->Text().substr(0, 200);
      if (auto picture = r->Picture()) one["picture"] = {picture->Width, picture->Height};
    }
    requests.push_back(one);
  }
  return json{{"ok", true},
              {"in_browser", Engine::PageAddress::InBrowser()},
              {"page", Engine::PageAddress::PageUrl()},
              {"fragment", Engine::PageAddress::Fragment()},
              {"ws_url", page.ws ? Engine::PageAddress::WebSocketUrl(page.ws->Url()) : ""},
              {"ws_state", page.ws ? static_cast<int>(page.ws->State()) : -1},
              {"events", page.events},
              {"answers", page.answers},
              {"requests", requests},
              {"frames", page.frames}};
}

// The answer, or null for a request that answers later.
json Handle(uint64_t connection, const std::string& line) {
  json request = json::parse(line, nullptr, false);
  if (!request.is_object() || !request.contains("op")) return {{"ok", false}, {"error", "no op"}};
  const std::string op = request.value("op", "");
  if (op == "state") return State();
  if (op == "frames") {
    gPage->waiting.emplace_back(connection, std::max(1, request.value("n", 1)));
    return nullptr;
  }
  if (op == "connect") {
    Connect(request.value("url", ""), request.value("max_message_bytes", size_t{0}));
    return {{"ok", true}};
  }
  if (op == "login") {
    if (!gPage->ws) return {{"ok", false}, {"error", "not connected"}};
    SendLogin(request.value("name", "webnet"));
    return {{"ok", true}};
  }
  if (op == "copy")
    return {{"ok", true}, {"copied", Engine::PageAddress::CopyText(request.value("text", ""))}};
  if (op == "close") {
    if (gPage->ws) gPage->ws->Close();
    return {{"ok", true}};
  }
  if (op == "get") {
    std::string url = request.value("url", "");
    if (url.find("://") == std::string::npos) url = Origin() + url;
    gPage->requests.push_back(request.value("image", false) ? gPage->http.GetImage(url)
                                                            : gPage->http.Send(url, [&] {
                                                                Engine::HttpOptions o;
                                                                o.Protocols = "http,https,file";
                                                                return o;
                                                              }()));
    return {{"ok", true}};
  }
  return {{"ok", false}, {"error", "unknown op \"" + op + "\""}};
}

void Frame() {
  Page& page = *gPage;
  ++page.frames;
  if (page.ws) page.ws->DispatchMessageQueue();
  try {
    page.http.Poll();
  } catch (const std::exception& e) {
    Engine::Log::Error(std::string("net page: a transfer's completion failed: ") + e.what());
  }
  for (auto it = page.waiting.begin(); it != page.waiting.end();) {
    if (--it->second > 0) {
      ++it;
      continue;
    }
    page.bridge.Send(it->first, json{{"ok", true}}.dump());
    it = page.waiting.erase(it);
  }
  for (const Engine::AutomationServer::Request& r : page.bridge.TakeRequests()) {
    json answer = r.TooLong ? json{{"ok", false}, {"error", "request longer than 1 MiB"}}
                            : Handle(r.Connection, r.Line);
    // A body may be any bytes: invalid UTF-8 is replaced rather than thrown over.
    if (!answer.is_null())
      page.bridge.Send(r.Connection, answer.dump(-1, ' ', false, json::error_handler_t::replace));
  }
}

}  // namespace

int main() {
  gPage = std::make_unique<Page>();
  std::string error;
  if (!gPage->bridge.Start(0, &error)) {
    Engine::Log::Error("net page: " + error);
    return 1;
  }
  emscripten_run_script("document.title = 'net: ready'");
  emscripten_set_main_loop(Frame, 0, 0);
  return 0;
}
