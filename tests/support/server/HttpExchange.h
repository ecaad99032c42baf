#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <sstream>
#include <string>

namespace BriskoTestSupport {

// Sends a GET for target to a server on loopback and returns everything it answers until it closes.
inline std::string HttpGet(uint16_t port, const std::string& target) {
  boost::asio::ip::tcp::iostream s("127.0.0.1", std::to_string(port));
  s << "GET " << target << " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n" << std::flush;
  std::ostringstream all;
  all << s.rdbuf();
  return all.str();
}

// The value of the metric line "name value" in a Prometheus text answer, or -1 when there is none.
inline double MetricValue(const std::string& text, const std::string& name) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(name + " ", 0) == 0) return std::stod(line.substr(name.size() + 1));
  }
  return -1;
}

}  // namespace BriskoTestSupport
