#pragma once

// The values of one libpq statement, $1 on: text, or bytes sent as they are.

#include <cstdint>
#include <string>
#include <vector>

namespace BriskoServer {

class PgParams {
 public:
  PgParams& Add(int64_t value);
  PgParams& Add(const std::string& text);
  PgParams& AddBytes(const unsigned char* data, size_t size);

  int Count() const { return static_cast<int>(_values.size()); }
  const char* const* Values() const { return _pointers.data(); }
  const int* Lengths() const { return _lengths.data(); }
  const int* Formats() const { return _formats.data(); }

 private:
  void Refresh();
  std::vector<std::string> _values;
  std::vector<const char*> _pointers;
  std::vector<int> _lengths;
  std::vector<int> _formats;  // 0 text, 1 binary
};

}  // namespace BriskoServer
