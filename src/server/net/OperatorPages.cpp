/*
 * Builds the text of the operators' pages from a snapshot and finds which page a request target
 * names. MetricsText appends each metric to one string in the Prometheus text format, through
 * Metric for single values and Latency for the histogram. The functions work from their arguments
 * alone and keep no state.
 */
#include "net/OperatorPages.h"

#include <cstdio>

namespace BriskoServer {

namespace {

// Six significant digits: 0.25 stays "0.25", but 1234567 becomes "1.23457e+06". Whole counts
// therefore go through std::to_string, which keeps them exact.
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// One metric of one value, with its help and type lines.
void Metric(std::string& out, const char* name, const char* type, const char* help,
            const std::string& value) {
  // The help text is inserted as it stands, so it must not contain a line break.
  out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" + name + " " +
         value + "\n";
}

// Prometheus buckets are cumulative: each counts the calls that took at most its bound. The values
// of within are printed without adding them up, so they must already be cumulative, in the order
// of the bounds.
void Latency(std::string& out, const StoreStats& store) {
  const char* name = "brisko_store_latency_seconds";
  out += std::string("# HELP ") + name + " How long the store's round trips took (reads and commits).\n";
  out += std::string("# TYPE ") + name + " histogram\n";
  for (size_t i = 0; i < StoreStats::kLatencyBounds.size(); ++i) {
    out += std::string(name) + "_bucket{le=\"" + Number(StoreStats::kLatencyBounds[i]) + "\"} " +
           std::to_string(store.within[i]) + "\n";
  }
  // The +Inf bucket has to equal the count line, so both print store.calls.
  out += std::string(name) + "_bucket{le=\"+Inf\"} " + std::to_string(store.calls) + "\n";
  out += std::string(name) + "_sum " + Number(store.seconds) + "\n";
  out += std::string(name) + "_count " + std::to_string(store.calls) + "\n";
}

}  // namespace

// The path must match exactly: "/metrics?x=1" names the metrics page, "/metrics/" names none.
// Without a question mark, find returns npos and the whole target is compared.
OperatorPage OperatorPageOf(std::string_view target) {
  std::string_view path = target.substr(0, target.find('?'));
  if (path == "/healthz") return OperatorPage::kHealth;
  if (path == "/metrics") return OperatorPage::kMetrics;
  return OperatorPage::kNone;
}

// Queries go by metric names, so renaming one starts a new series and leaves the old one without
// fresh values.
std::string MetricsText(const OperatorSnapshot& s) {
  std::string out;
  Metric(out, "brisko_connections", "gauge", "Connections open now, HTTP and WebSocket.",
         std::to_string(s.connections.open));
  // Adds up both kinds of refusal: 3 over the server's cap and 2 over an address's cap show as 5.
  // Evictions are not part of it.
  Metric(out, "brisko_connections_refused_total", "counter", "Connections refused over a cap.",
         std::to_string(s.connections.refusedOverCap + s.connections.refusedOverAddressCap));
  Metric(out, "brisko_sessions", "gauge", "WebSocket sessions the game holds.",
         std::to_string(s.game.sessions));
  Metric(out, "brisko_players_logged_in", "gauge", "Players logged in to this process.",
         std::to_string(s.game.players));
  Metric(out, "brisko_rooms", "gauge", "Rooms on this process.", std::to_string(s.game.rooms));
  Metric(out, "brisko_matches_running", "gauge", "Matches being played.",
         std::to_string(s.game.runningMatches));
  Metric(out, "brisko_queue_length", "gauge", "Players waiting in the queue for a match.",
         std::to_string(s.game.queued));
  Metric(out, "brisko_picks_total", "counter", "Picks accepted, players' and bots'.",
         std::to_string(s.game.picks));
  Metric(out, "brisko_picks_per_second", "gauge", "Picks accepted per second over the last ten seconds.",
         Number(s.picksPerSecond));
  Metric(out, "brisko_store_up", "gauge", "1 while the store answers, 0 while it does not.",
         s.storeUp ? "1" : "0");
  Metric(out, "brisko_store_errors_total", "counter", "Store round trips that failed.",
         std::to_string(s.store.failures));
  Latency(out, s.store);
  Metric(out, "brisko_errors_total", "counter", "Error lines logged.", std::to_string(s.errors));
  return out;
}

// Gives the body text alone; the HTTP status is not decided here.
std::string HealthText(const OperatorSnapshot& s) {
  return s.storeUp ? "ok\n" : "the store does not answer: no players are taken\n";
}

}  // namespace BriskoServer
