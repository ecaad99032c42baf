#pragma once

// The rows of one libpq statement, freed with it.

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>

namespace BriskoServer {

class PgResult {
 public:
  explicit PgResult(PGresult* result) : _result(result, &PQclear) {}
  int Rows() const { return PQntuples(_result.get()); }
  std::string Text(int row, int col) const;
  int64_t Int(int row, int col) const;
  // How many rows the statement changed.
  int64_t Changed() const;
  PGresult* Get() const { return _result.get(); }

 private:
  std::unique_ptr<PGresult, void (*)(PGresult*)> _result;
};

}  // namespace BriskoServer
