// Loading a 100,000-row SheetData.bin (header check with its MD5, body, indexes) against the MD5 of
// the same bytes alone, side by side in one run: the ratio is what the loader costs beyond the
// checksum it cannot avoid.

#include <benchmark/benchmark.h>

#include "client/config/SheetBytes.h"
#include "client/config/SheetTags.h"
#include "client/config/Table.h"
#include "engine/platform/Digest.h"

namespace {

// The bytes are built on the first call and kept in a function-local static. Both benchmarks take
// the reference before their timed loops, so the building is not timed and both work on the same
// bytes.
const std::vector<uint8_t>& File() {
  static const std::vector<uint8_t> file = [] {
    namespace T = sheet::Tags;
    SheetBytes::Bytes body;
    // The rows counter in BM_LoadSheetData is a literal, so it has to change together with this
    // number.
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
      // The first arguments run from 1001 to 26000 for cards and from 1 to 25000 for items, so
      // none repeats within its table.
      body.Struct(T::kTableCard, SheetBytes::Card(1001 + i, "Pet_" + std::to_string(1001 + i)));
      body.Struct(T::kTableItem,
                  SheetBytes::Item(1 + i, "Assets/GameRes/UI/Items/Item_" + std::to_string(1 + i),
                                   "送温暖(小)", "把手里的1张牌送给一名对手"));
    }
    return SheetBytes::File(body);
  }();
  return file;
}

void BM_LoadSheetData(benchmark::State& state) {
  const auto& file = File();
  for (auto _ : state) {
    // Each pass gets an empty table and a new reader, so rows do not pile up between passes.
    // Destroying the filled table falls inside the timed loop too.
    sheet::Table table;
    sheet::SheetReader reader(file);
    // The header has to be read before Deserialize, which carries on with the same reader.
    benchmark::DoNotOptimize(reader.ReadHeader(sheet::Table::GetBuildID()));
    sheet::Table::Deserialize(table, reader);
    benchmark::DoNotOptimize(table.Item.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
  state.counters["rows"] = 100'000;
}

void BM_Md5OfTheSameBytes(benchmark::State& state) {
  const auto& file = File();
  for (auto _ : state) benchmark::DoNotOptimize(Engine::Digest::Md5(file.data(), file.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}

BENCHMARK(BM_LoadSheetData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5OfTheSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
