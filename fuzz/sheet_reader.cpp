// Arbitrary bytes as SheetData.bin: the reader and the table loader may only fail in their defined
// ways (a SheetException), never crash, hang or read out of bounds. Besides the raw bytes, each input
// is also read as a recipe for a well-formed-looking file (valid header, real tags, plausible
// counts), so random inputs reach deep into the body and the record readers.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "client/config/SheetException.h"
#include "client/config/SheetTags.h"
#include "client/config/Table.h"
#include "engine/platform/Digest.h"

namespace {

void Put32(std::vector<uint8_t>& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

void PutString(std::vector<uint8_t>& out, const std::string& s) {
  Put32(out, static_cast<int32_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

// Each input byte picks the next token; some tokens take their size from the following byte.
std::vector<uint8_t> BodyFromRecipe(std::span<const uint8_t> recipe) {
  static const int32_t kTags[] = {sheet::Tags::kTableGlobals,      sheet::Tags::kTableErrorMsg,
                                  sheet::Tags::kTableCard,         sheet::Tags::kTableItem,
                                  sheet::Tags::kGlobalsID,         sheet::Tags::kGlobalsIntValue,
                                  sheet::Tags::kGlobalsFloatValue, sheet::Tags::kItemDescription};
  std::vector<uint8_t> body;
  size_t i = 0;
  auto next = [&]() -> uint8_t { return i < recipe.size() ? recipe[i++] : 0; };
  while (i < recipe.size()) {
    const uint8_t op = next();
    switch (op % 6) {
      case 0:
        Put32(body, kTags[next() % 8]);
        break;
      case 1:
        Put32(body, static_cast<int8_t>(next()));
        break;  // a small count, maybe negative
      case 2:
        PutString(body, std::string(next() % 16, 'x'));
        break;
      case 3:
        body.push_back(next());
        break;
      case 4:
        Put32(body, sheet::Tags::kTableCard), Put32(body, 8), Put32(body, sheet::Tags::kCardID),
            Put32(body, next());
        break;
      default:
        Put32(body, op);
        break;
    }
  }
  return body;
}

void Load(std::span<const uint8_t> bytes, bool header) {
  try {
    sheet::SheetReader reader(bytes);
    if (header) (void)reader.ReadHeader(sheet::Table::GetBuildID());
    sheet::Table table;
    sheet::Table::Deserialize(table, reader);
    (void)table.GetCardByID(1001, nullptr);
    table.Clear();
  } catch (const sheet::SheetException&) {
  }
}

int HeaderNow(std::span<const uint8_t> bytes) {
  try {
    sheet::SheetReader reader(bytes);
    return reader.ReadHeader(sheet::Table::GetBuildID());
  } catch (const sheet::SheetException&) {
    return -1;
  }
}

// As the configuration loader reads: the checksum taken while the body is read. Its verdict must be
// the one of the checksum taken in a pass of its own, however the body's reading ends.
void LoadAsRead(std::span<const uint8_t> bytes) {
  sheet::SheetReader reader(bytes);
  bool headerRead = false;
  try {
    (void)reader.ReadHeader(sheet::Table::GetBuildID(), sheet::SheetReader::Checksum::AsRead);
    headerRead = true;
    sheet::Table table;
    sheet::Table::Deserialize(table, reader);
    (void)table.GetItemByID(1, nullptr);
  } catch (const sheet::SheetException&) {
  }
  if (headerRead && reader.FinishChecksum() != HeaderNow(bytes)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  Load(bytes, true);
  Load(bytes, false);  // the body alone, as after a header check that stopped early
  LoadAsRead(bytes);

  const std::vector<uint8_t> body = BodyFromRecipe(bytes);
  std::vector<uint8_t> file;
  PutString(file, sheet::Header::kMagic);
  Put32(file, sheet::Header::kVersion);
  PutString(file, sheet::Table::GetBuildID());
  PutString(file, Engine::Digest::Md5Hex(body.data(), body.size()));
  file.insert(file.end(), body.begin(), body.end());
  Load(file, true);
  LoadAsRead(file);
  return 0;
}
