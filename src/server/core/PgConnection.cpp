#include "core/PgConnection.h"

#include <cstdlib>

namespace BriskoServer {

namespace {
// libpq's messages end with a line break; a log line should not.
std::string Trimmed(const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text.empty() ? "no reason given" : text;
}
}  // namespace

PgParams& PgParams::Add(int64_t value) {
  _values.push_back(std::to_string(value));
  _formats.push_back(0);
  Refresh();
  return *this;
}

PgParams& PgParams::Add(const std::string& text) {
  _values.push_back(text);
  _formats.push_back(0);
  Refresh();
  return *this;
}

PgParams& PgParams::AddBytes(const unsigned char* data, size_t size) {
  _values.emplace_back(reinterpret_cast<const char*>(data), size);
  _formats.push_back(1);
  Refresh();
  return *this;
}

// The pointers are taken again after every value: the strings may have moved.
void PgParams::Refresh() {
  _pointers.clear();
  _lengths.clear();
  for (const std::string& v : _values) {
    _pointers.push_back(v.data());
    _lengths.push_back(static_cast<int>(v.size()));
  }
}

std::string PgResult::Text(int row, int col) const {
  return std::string(PQgetvalue(_result.get(), row, col),
                     static_cast<size_t>(PQgetlength(_result.get(), row, col)));
}

int64_t PgResult::Int(int row, int col) const {
  return std::strtoll(PQgetvalue(_result.get(), row, col), nullptr, 10);
}

int64_t PgResult::Changed() const {
  return std::strtoll(PQcmdTuples(_result.get()), nullptr, 10);
}

PgConnection::PgConnection(std::string conninfo) : _conninfo(std::move(conninfo)) {}

PgConnection::~PgConnection() {
  PQfinish(_conn);
}

bool PgConnection::Ready(std::string& why) {
  if (_conn != nullptr && PQstatus(_conn) == CONNECTION_OK) return true;
  PQfinish(_conn);
  // A database that does not answer is given up on soon, so that a login waits seconds at most; the
  // address, given last, may say otherwise.
  const char* keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
  const char* values[] = {"3", "brisko-server", _conninfo.c_str(), nullptr};
  _conn = PQconnectdbParams(keywords, values, 1);
  if (_conn != nullptr && PQstatus(_conn) == CONNECTION_OK) {
    // Notices ("already exists, skipping") would go to the standard error stream, past the log.
    PQsetNoticeProcessor(
        _conn, [](void*, const char*) {}, nullptr);
    return true;
  }
  why = _conn ? Trimmed(PQerrorMessage(_conn)) : "out of memory";
  PQfinish(_conn);
  _conn = nullptr;
  return false;
}

std::unique_ptr<PgResult> PgConnection::Once(const char* sql, const PgParams& params, std::string& why,
                                             bool binaryRows) {
  if (!Ready(why)) return nullptr;
  auto result =
      std::make_unique<PgResult>(PQexecParams(_conn, sql, params.Count(), nullptr, params.Values(),
                                              params.Lengths(), params.Formats(), binaryRows ? 1 : 0));
  ExecStatusType status = PQresultStatus(result->Get());
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
  why = Trimmed(result->Get() ? PQresultErrorMessage(result->Get()) : PQerrorMessage(_conn));
  return nullptr;
}

std::unique_ptr<PgResult> PgConnection::Run(const char* sql, const PgParams& params, std::string& why,
                                            bool retry, bool binaryRows) {
  bool wasConnected = _conn != nullptr && PQstatus(_conn) == CONNECTION_OK;
  std::unique_ptr<PgResult> result = Once(sql, params, why, binaryRows);
  // A connection that broke while idle (the database restarted) is only found out by using it.
  if (!result && retry && wasConnected && PQstatus(_conn) == CONNECTION_BAD)
    result = Once(sql, params, why, binaryRows);
  return result;
}

bool PgConnection::Exec(const char* sql, std::string& why) {
  if (!Ready(why)) return false;
  PgResult result(PQexec(_conn, sql));
  ExecStatusType status = PQresultStatus(result.Get());
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
  why = Trimmed(result.Get() ? PQresultErrorMessage(result.Get()) : PQerrorMessage(_conn));
  return false;
}

}  // namespace BriskoServer
