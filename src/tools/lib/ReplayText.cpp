/*
 * Obtains a recorded match as raw bytes and prints a decoded one as text. Fetch reads a file or
 * makes one blocking HTTP request; decoding the bytes into a MatchRecording is left to the caller,
 * who then passes it to Print. Print writes the header and the seats, merges the frames of all
 * seats into one timeline and has FrameLine render each. A frame that cannot be decoded becomes a
 * line saying so, and the rest of the match still prints.
 */
#include "tools/ReplayText.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "protocol.pb.h"
#include "server/core/RecordingStore.h"
#include "server/core/Wire.h"

namespace BriskoTools {

namespace {

// Counted in bytes over the whole line, with time, seat and message name included. The " ..."
// comes on top, so a line of 401 bytes is printed as 404.
constexpr size_t kLongestLine = 400;

// The fixed width keeps the times of successive frames aligned: 12345 ms becomes "12.345" padded
// to eight characters, then " s".
std::string Seconds(uint32_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%8.3f s", ms / 1000.0);
  return text;
}

std::string Trimmed(const std::string& text) {
  // For a text of spaces alone the search gives npos, which substr would answer with an exception;
  // the min turns it into the text's size and the result is empty.
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

std::string Utc(int64_t unix) {
  const std::time_t t = static_cast<std::time_t>(unix);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return text;
}

}  // namespace

std::optional<std::string> ReplayText::Fetch(const std::string& source, const std::string& host,
                                             uint16_t port, std::string& error) {
  // The token test comes first, so a file whose bare name looks like a token is asked of the
  // server; a path such as "./" before the name makes it a file again.
  if (!BriskoServer::RecordingStore::IsToken(source)) {
    std::ifstream in(source, std::ios::binary);
    if (!in) {
      error = "cannot open " + source + " (nor is it a token: 32 lower-case hex digits)";
      return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  if (port == 0) {
    error = "a token is fetched from a server: name it with --server HOST:PORT";
    return std::nullopt;
  }
  boost::asio::ip::tcp::iostream s(host, std::to_string(port));
  if (!s) {
    error = "cannot reach " + host + ":" + std::to_string(port);
    return std::nullopt;
  }
  // The answer is read until the connection ends, without looking at a length header. "Connection:
  // close" asks the server to end it after this answer; on a connection kept open the read below
  // would go on waiting.
  s << "GET /replay/" << source << " HTTP/1.1\r\nHost: " << host << "\r\nConnection: close\r\n\r\n"
    << std::flush;
  std::ostringstream all;
  all << s.rdbuf();
  const std::string answer = all.str();
  const size_t headEnd = answer.find("\r\n\r\n");
  // With no answer at all the search gives npos and the status is empty, which the error below
  // reports as "no answer".
  const std::string status = answer.substr(0, answer.find("\r\n"));
  if (headEnd == std::string::npos || status.find(" 200 ") == std::string::npos) {
    error = "the server has no recording of that token (" + (status.empty() ? "no answer" : status) + ")";
    return std::nullopt;
  }
  // The 4 skips the "\r\n\r\n" that ends the HTTP header, so the result starts at the first byte
  // of the body.
  return answer.substr(headEnd + 4);
}

std::string ReplayText::FrameLine(uint32_t uid, const BriskoServer::RecordedFrame& frame) const {
  std::string line = Seconds(frame.atMs) + "  seat " + std::to_string(uid) + "  ";
  std::optional<BriskoServer::Envelope> e = BriskoServer::DecodeServerFrame(frame.envelope);
  if (!e) return line + "(not an envelope: " + std::to_string(frame.envelope.size()) + " bytes)";
  line += e->proto;
  // The lookup goes through the file that defines PBMessage and so takes the bare message name,
  // without the package prefix that a lookup in the whole pool needs.
  const google::protobuf::Descriptor* type =
      quarn::PBMessage::descriptor()->file()->FindMessageTypeByName(e->proto);
  if (type == nullptr) return line + " (unknown message, " + std::to_string(e->payload.size()) + " bytes)";
  std::unique_ptr<google::protobuf::Message> message(
      google::protobuf::MessageFactory::generated_factory()->GetPrototype(type)->New());
  if (!message->ParsePartialFromString(e->payload)) return line + " (payload does not parse)";
  std::string body;
  google::protobuf::TextFormat::Printer printer;
  printer.SetSingleLineMode(true);
  printer.SetUseUtf8StringEscaping(true);
  printer.PrintToString(*message, &body);
  while (!body.empty() && body.back() == ' ') body.pop_back();
  // A message with no fields set prints as its name alone, without a colon.
  if (!body.empty()) line += ": " + body;
  if (line.size() > kLongestLine) line = line.substr(0, kLongestLine) + " ...";
  return line;
}

void ReplayText::Print(const BriskoServer::MatchRecording& r, std::ostream& out) const {
  out << "room " << r.roomId << " (" << PlayText::RoomType(r.roomType) << "), " << r.players
      << " players, started " << Utc(r.startUnix) << ", " << Trimmed(Seconds(r.durationMs))
      << ", dealt from seed " << r.dealSeed << "\n";
  // One frame's place in the merged timeline, kept as indices into the recording so that sorting
  // moves no payloads.
  struct Line {
    uint32_t atMs;
    size_t seat;
    size_t order;
  };
  std::vector<Line> lines;
  for (size_t s = 0; s < r.seats.size(); ++s) {
    const BriskoServer::RecordedSeat& seat = r.seats[s];
    out << "seat " << seat.uid << " " << seat.name << ": rank " << seat.rank << ", " << seat.score
        << " points, " << seat.frames.size() << " frames\n";
    for (size_t i = 0; i < seat.frames.size(); ++i) lines.push_back({seat.frames[i].atMs, s, i});
  }
  // Stability settles equal times by seat and then by recorded order: seat 0 with frames at 100
  // and 300 and seat 1 with one at 100 print as seat 0, seat 1, seat 0.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.atMs < b.atMs; });
  for (const Line& l : lines) out << FrameLine(r.seats[l.seat].uid, r.seats[l.seat].frames[l.order]) << "\n";
}

}  // namespace BriskoTools
