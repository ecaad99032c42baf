// Loading SheetData.bin as the configuration loader does (header check, body, indexes, the body's
// MD5 taken as it is read) against the MD5 of the same bytes alone, side by side in one run: the
// ratio is what the loader costs beyond the checksum it cannot avoid. Two files: 100,000 rows made
// here, and the shipped one (built by the brisko_sheetdata target: build it first).

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

#include "client/config/SheetBytes.h"
#include "client/config/SheetTags.h"
#include "client/config/Table.h"
#include "engine/platform/Digest.h"

namespace {

const std::vector<uint8_t>& RowsFile() {
  static const std::vector<uint8_t> file = [] {
    namespace T = sheet::Tags;
    SheetBytes::Bytes body;
    constexpr int kRowsPerTable = 25'000;  // four tables: 100,000 rows
    for (int i = 0; i < kRowsPerTable; ++i) {
      body.Struct(T::kTableGlobals, SheetBytes::Bytes()
                                        .TagStr(T::kGlobalsID, "Global_" + std::to_string(i))
                                        .TagI32(T::kGlobalsIntValue, i)
                                        .TagF32(T::kGlobalsFloatValue, 0.5f * static_cast<float>(i))
                                        .TagStr(T::kGlobalsComment, "全局数值"));
      body.Struct(T::kTableErrorMsg, SheetBytes::Bytes()
                                         .TagI32(T::kErrorMsgID, i)
                                         .TagStr(T::kErrorMsgText, "Something went wrong.")
                                         .TagStr(T::kErrorMsgTextZh, "出错了"));
      body.Struct(T::kTableCard, SheetBytes::Card(1001 + i, "Pet_" + std::to_string(1001 + i)));
      body.Struct(T::kTableItem,
                  SheetBytes::Item(1 + i, "Assets/GameRes/UI/Items/Item_" + std::to_string(1 + i),
                                   "送温暖(小)", "把手里的1张牌送给一名对手"));
    }
    return SheetBytes::File(body);
  }();
  return file;
}

const std::vector<uint8_t>& ShippedFile() {
  static const std::vector<uint8_t> file = [] {
    std::ifstream in(BRISKO_DATA_DIR "/SheetData.bin", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  return file;
}

const std::vector<uint8_t>& File(int64_t which) {
  return which == 0 ? RowsFile() : ShippedFile();
}

bool Usable(benchmark::State& state, const std::vector<uint8_t>& file) {
  if (!file.empty()) return true;
  state.SkipWithError("no " BRISKO_DATA_DIR "/SheetData.bin: build the brisko_sheetdata target");
  return false;
}

void BM_LoadSheetData(benchmark::State& state) {
  const auto& file = File(state.range(0));
  if (!Usable(state, file)) return;
  size_t rows = 0;
  for (auto _ : state) {
    sheet::Table table;
    sheet::SheetReader reader(file);
    const int header = reader.ReadHeader(sheet::Table::GetBuildID(), sheet::SheetReader::Checksum::AsRead);
    sheet::Table::Deserialize(table, reader);
    if (header != 0 || reader.FinishChecksum() != 0) state.SkipWithError("the file does not check out");
    benchmark::DoNotOptimize(table.Item.data());
    rows = table.Globals.size() + table.ErrorMsg.size() + table.Card.size() + table.Item.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_Md5OfTheSameBytes(benchmark::State& state) {
  const auto& file = File(state.range(0));
  if (!Usable(state, file)) return;
  for (auto _ : state) benchmark::DoNotOptimize(Engine::Digest::Md5(file.data(), file.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}

// Argument 0: the 100,000 rows; 1: the shipped file.
BENCHMARK(BM_LoadSheetData)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5OfTheSameBytes)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSheetData)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Md5OfTheSameBytes)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
