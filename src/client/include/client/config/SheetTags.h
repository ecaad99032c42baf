#pragma once

#include <cstdint>

namespace sheet {

// Tags of SheetData.bin: (type code << 16) | field index. Type codes: 1 int32, 5 float32, 6 string,
// 10 structure. The writer emits exactly these.
namespace Tags {
constexpr int32_t kTypeInt32 = 1;
constexpr int32_t kTypeFloat = 5;
constexpr int32_t kTypeString = 6;
constexpr int32_t kTypeStruct = 10;
constexpr int32_t Make(int32_t type, int32_t field) {
  return type * 65536 + field;
}

constexpr int32_t kTableGlobals = Make(kTypeStruct, 0);
constexpr int32_t kTableErrorMsg = Make(kTypeStruct, 1);
constexpr int32_t kTableCard = Make(kTypeStruct, 2);
constexpr int32_t kTableItem = Make(kTypeStruct, 3);

constexpr int32_t kGlobalsID = Make(kTypeString, 0);
constexpr int32_t kGlobalsIntValue = Make(kTypeInt32, 1);
constexpr int32_t kGlobalsFloatValue = Make(kTypeFloat, 2);
constexpr int32_t kGlobalsComment = Make(kTypeString, 3);

constexpr int32_t kErrorMsgID = Make(kTypeInt32, 0);
constexpr int32_t kErrorMsgText = Make(kTypeString, 1);
constexpr int32_t kErrorMsgTextZh = Make(kTypeString, 2);

constexpr int32_t kCardID = Make(kTypeInt32, 0);
constexpr int32_t kCardResPath = Make(kTypeString, 1);

constexpr int32_t kItemID = Make(kTypeInt32, 0);
constexpr int32_t kItemResPath = Make(kTypeString, 1);
constexpr int32_t kItemName = Make(kTypeString, 2);
constexpr int32_t kItemDescription = Make(kTypeString, 3);

constexpr int32_t kCostCoin = Make(kTypeInt32, 0);
constexpr int32_t kCostGem = Make(kTypeInt32, 1);
}  // namespace Tags

// The header: magic, format version, build id, then the checksum of every byte after it.
namespace Header {
constexpr const char* kMagic = "TT";
constexpr int32_t kVersion = 4;
}  // namespace Header

}  // namespace sheet
