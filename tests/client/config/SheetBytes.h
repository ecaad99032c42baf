/*
 * Assembles sheet files in memory: the appenders of Bytes grow one byte vector and return it for
 * chaining, the record builders chain them into field lists, and File puts a header in front of
 * the finished body. A string is stored as a byte count followed by its bytes. Structure counts
 * and header fields can be overridden, which is how tests produce damaged files.
 */
#pragma once

// Builds SheetData bytes by hand for tests: values, tagged values, structures and whole files.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "client/config/SheetTags.h"
#include "client/config/Table.h"
#include "engine/platform/Digest.h"

namespace SheetBytes {

// The appenders return a reference to this object, so the result of a chain on a temporary must be
// copied within the same statement.
struct Bytes {
  std::vector<uint8_t> b;

  Bytes& I32(int32_t v) {
    // Shifting an unsigned copy keeps the bit pattern of negatives, low byte first: 1001 gives E9
    // 03 00 00 and -1 gives four FF bytes.
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
    return *this;
  }
  Bytes& F32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return I32(static_cast<int32_t>(u));
  }
  Bytes& Str(const std::string& s) {
    I32(static_cast<int32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& Raw(const std::vector<uint8_t>& raw) {
    b.insert(b.end(), raw.begin(), raw.end());
    return *this;
  }
  Bytes& TagI32(int32_t tag, int32_t v) { return I32(tag).I32(v); }
  Bytes& TagF32(int32_t tag, float v) { return I32(tag).F32(v); }
  Bytes& TagStr(int32_t tag, const std::string& s) { return I32(tag).Str(s); }
  // A tagged structure whose byte count is the size of inner (or the given count).
  Bytes& Struct(int32_t tag, const Bytes& inner, std::optional<int32_t> count = std::nullopt) {
    I32(tag).I32(count.value_or(static_cast<int32_t>(inner.b.size())));
    return Raw(inner.b);
  }
};

inline Bytes Card(int32_t id, const std::string& res) {
  return Bytes().TagI32(sheet::Tags::kCardID, id).TagStr(sheet::Tags::kCardResPath, res);
}
inline Bytes Item(int32_t id, const std::string& res, const std::string& name, const std::string& desc) {
  return Bytes()
      .TagI32(sheet::Tags::kItemID, id)
      .TagStr(sheet::Tags::kItemResPath, res)
      .TagStr(sheet::Tags::kItemName, name)
      .TagStr(sheet::Tags::kItemDescription, desc);
}

struct HeaderFields {
  std::string magic = "TT";
  int32_t version = 4;
  std::string buildID = sheet::Table::GetBuildID();
  std::optional<std::string> checksum;  // default: the right one
};

inline std::vector<uint8_t> File(const Bytes& body, const HeaderFields& h = {}) {
  Bytes file;
  file.Str(h.magic).I32(h.version).Str(h.buildID);
  // The checksum covers the body alone, so changing the magic, version or build ID leaves it
  // valid.
  file.Str(h.checksum.value_or(Engine::Digest::Md5Hex(body.b.data(), body.b.size())));
  return file.Raw(body.b).b;
}

}  // namespace SheetBytes
