#include "engine/automation/AutomationServer.h"

// A page cannot listen on a port; the driver reaches the page through the page's own bridge instead,
// which is not built yet. Starting says so.
namespace Engine {

struct AutomationServer::Impl {};

AutomationServer::AutomationServer() = default;
AutomationServer::~AutomationServer() = default;

bool AutomationServer::Start(uint16_t /*port*/, std::string* error) {
  if (error) *error = "the automation driver is not available in the browser yet";
  return false;
}

uint16_t AutomationServer::Port() const {
  return 0;
}

std::vector<AutomationServer::Request> AutomationServer::TakeRequests() {
  return {};
}

void AutomationServer::Send(uint64_t /*connection*/, const std::string& /*line*/) {}

void AutomationServer::Stop() {}

}  // namespace Engine
