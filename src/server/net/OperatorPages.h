#pragma once

// What a server process tells its operators over HTTP, beside the notice pages: /healthz (200 while
// it can take players, that is while its store answers; HAProxy's health check asks it) and /metrics
// (the Prometheus text format).

#include <cstdint>
#include <string>
#include <string_view>

#include "server/Server.h"
#include "server/core/Game.h"
#include "server/core/Store.h"

namespace BriskoServer {

// Everything both pages show, taken on the game's strand in one go.
struct OperatorSnapshot {
  GameStats game;
  ConnectionStats connections;
  StoreStats store;
  bool storeUp = false;
  double picksPerSecond = 0;
  uint64_t errors = 0;
};

enum class OperatorPage { kNone, kHealth, kMetrics };

// Which operator page a request target names (a query is ignored).
OperatorPage OperatorPageOf(std::string_view target);
// The body of /metrics.
std::string MetricsText(const OperatorSnapshot& s);
// The body of /healthz.
std::string HealthText(const OperatorSnapshot& s);

}  // namespace BriskoServer
