// brisko-server --listen 127.0.0.1:PORT --db FILE --web-root DIR [--seed N] [--quiet]

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "server/Server.h"
#include "server/core/Log.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
  g_stop = 1;
}

int Usage() {
  std::cerr << "usage: brisko-server --listen ADDRESS:PORT --db FILE --web-root DIR [--seed N] [--quiet]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  BriskoServer::ServerOptions options;
  options.dbPath = "brisko.db";
  options.port = 8080;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (arg == "--listen") {
      std::string listen = value();
      size_t colon = listen.rfind(':');
      if (colon == std::string::npos) return Usage();
      options.address = listen.substr(0, colon);
      int port = std::atoi(listen.substr(colon + 1).c_str());
      if (port < 0 || port > 65535) return Usage();
      options.port = static_cast<uint16_t>(port);
    } else if (arg == "--db") {
      options.dbPath = value();
    } else if (arg == "--web-root") {
      options.webRoot = value();
    } else if (arg == "--seed") {
      options.seed = std::strtoull(value().c_str(), nullptr, 10);
    } else if (arg == "--quiet") {
      BriskoServer::SetLogLevel(BriskoServer::LogLevel::kWarning);
    } else {
      return Usage();
    }
  }
  if (options.dbPath.empty()) return Usage();
  BriskoServer::Server server(options);
  std::string error;
  uint16_t port = server.Start(error);
  if (port == 0) {
    std::cerr << "brisko-server: " << error << "\n";
    return 1;
  }
  std::cout << "brisko-server listening on " << options.address << ":" << port << std::endl;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  server.Stop();
  return 0;
}
