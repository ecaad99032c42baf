/*
 * Turns a table into the binary form of the data file and puts it on disk. Out builds the bytes
 * from little-endian numbers, length-prefixed strings and tagged structs. WriteBody encodes each
 * row as a struct of its own, WriteFile puts the header with the body's digest in front, and
 * WriteFileTo swaps the result into place through a temporary file.
 */
#include "tools/SheetWriter.h"

#include <cstring>
#include <fstream>
#include <system_error>

#include "client/config/SheetTags.h"
#include "engine/platform/Digest.h"

namespace BriskoTools {

namespace {
class Out {
 public:
  std::vector<uint8_t> bytes;
  void Int32(int32_t v) {
    // Shifting is done on the unsigned form, lowest byte first, so the bytes don't depend on the
    // machine: -2 becomes FE FF FF FF.
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  void Float(float v) {
    // The bit pattern is copied, not the value converted, so 1.0f is written as 00 00 80 3F.
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    Int32(static_cast<int32_t>(u));
  }
  void String(const std::string& s) {
    Int32(static_cast<int32_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  void TagInt32(int32_t tag, int32_t v) { Int32(tag), Int32(v); }
  void TagFloat(int32_t tag, float v) { Int32(tag), Float(v); }
  void TagString(int32_t tag, const std::string& s) { Int32(tag), String(s); }
  // The byte length before the content marks where the struct ends. The inner buffer has to be
  // complete by then, as its size is written first.
  void Struct(int32_t tag, const Out& inner) {
    Int32(tag);
    Int32(static_cast<int32_t>(inner.bytes.size()));
    bytes.insert(bytes.end(), inner.bytes.begin(), inner.bytes.end());
  }
};
}  // namespace

std::vector<uint8_t> SheetWriter::WriteBody(const sheet::Table& table) {
  namespace T = sheet::Tags;
  Out body;
  for (const auto& g : table.Globals) {
    Out s;
    s.TagString(T::kGlobalsID, g.ID);
    s.TagInt32(T::kGlobalsIntValue, g.IntValue);
    s.TagFloat(T::kGlobalsFloatValue, g.FloatValue);
    s.TagString(T::kGlobalsComment, g.Comment);
    body.Struct(T::kTableGlobals, s);
  }
  for (const auto& e : table.ErrorMsg) {
    Out s;
    s.TagInt32(T::kErrorMsgID, e.ID);
    s.TagString(T::kErrorMsgText, e.Text);
    s.TagString(T::kErrorMsgTextZh, e.TextZh);
    body.Struct(T::kTableErrorMsg, s);
  }
  for (const auto& c : table.Card) {
    Out s;
    s.TagInt32(T::kCardID, c.ID);
    s.TagString(T::kCardResPath, c.ResPath);
    body.Struct(T::kTableCard, s);
  }
  for (const auto& i : table.Item) {
    Out s;
    s.TagInt32(T::kItemID, i.ID);
    s.TagString(T::kItemResPath, i.ResPath);
    s.TagString(T::kItemName, i.Name);
    s.TagString(T::kItemDescription, i.Description);
    body.Struct(T::kTableItem, s);
  }
  return body.bytes;
}

std::vector<uint8_t> SheetWriter::WriteFile(const sheet::Table& table) {
  const std::vector<uint8_t> body = WriteBody(table);
  Out file;
  // The digest covers the body alone, so the body is built before the header. The order is magic,
  // version, build ID, digest, rows.
  file.String(sheet::Header::kMagic);
  file.Int32(sheet::Header::kVersion);
  file.String(sheet::Table::GetBuildID());
  file.String(Engine::Digest::Md5Hex(body.data(), body.size()));
  file.bytes.insert(file.bytes.end(), body.begin(), body.end());
  return file.bytes;
}

bool SheetWriter::WriteFileTo(const sheet::Table& table, const std::filesystem::path& out,
                              std::string* error) {
  const std::vector<uint8_t> bytes = WriteFile(table);
  std::error_code ec;
  if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ec);
  // The temporary file sits in the target's own folder, so the rename stays on one file system,
  // and a failed write leaves the old target as it was.
  const std::filesystem::path temp = out.string() + ".tmp";
  {
    // The inner block closes the stream before the rename; Windows may refuse to rename a file
    // that is still open.
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) {
      if (error) *error = "cannot write " + temp.string();
      return false;
    }
  }
  std::filesystem::rename(temp, out, ec);
  if (ec) {
    if (error) *error = "cannot replace " + out.string() + ": " + ec.message();
    // The message is built first because this call overwrites ec.
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace BriskoTools
