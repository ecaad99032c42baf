#pragma once

// The configuration tables of SheetData.bin: lists in file order, an index per table by ID, the
// lookups the game uses, and the readers of the body and of each record.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "client/config/CardDefine.h"
#include "client/config/Cost.h"
#include "client/config/ErrorMsgDefine.h"
#include "client/config/GlobalsDefine.h"
#include "client/config/ItemDefine.h"
#include "client/config/Logger.h"
#include "client/config/RecordIndex.h"
#include "client/config/SheetReader.h"

namespace sheet {

class Table {
 public:
  template <typename Record>
  using DeserializeHandler = void (*)(Record&, SheetReader&);

  Table() = default;
  // A copy has its own indexes, over its own lists.
  Table(const Table& other);
  Table& operator=(const Table& other);
  Table(Table&&) noexcept = default;
  Table& operator=(Table&&) noexcept = default;

  // Lookup failures go here at error level; it has no output until one is added.
  Logger TableLogger;

  std::vector<GlobalsDefine> Globals;
  std::vector<ErrorMsgDefine> ErrorMsg;
  std::vector<CardDefine> Card;
  std::vector<ItemDefine> Item;

  // The record under ID; else def when given; else logs "Get...ByID failed, ID: {0}" and gives null.
  // Pointers stay valid until the next Clear or Deserialize.
  const GlobalsDefine* GetGlobalsByID(const std::string& ID, const GlobalsDefine* def = nullptr) const;
  const ErrorMsgDefine* GetErrorMsgByID(int32_t ID, const ErrorMsgDefine* def = nullptr) const;
  const CardDefine* GetCardByID(int32_t ID, const CardDefine* def = nullptr) const;
  const ItemDefine* GetItemByID(int32_t ID, const ItemDefine* def = nullptr) const;

  // The build id every SheetData.bin must carry (the MD5 of empty input).
  static std::string GetBuildID() { return "d41d8cd98f00b204e9800998ecf8427e"; }

  // Empties the four lists and the four indexes.
  void Clear();

  // Reads the body into the lists and rebuilds the indexes. Throws SheetException on a value past its
  // bound or a duplicate ID within a table (the lists keep what was read; the indexes are emptied).
  static void Deserialize(Table& table, SheetReader& reader);
  static void Deserialize(GlobalsDefine& record, SheetReader& reader);
  static void Deserialize(ErrorMsgDefine& record, SheetReader& reader);
  static void Deserialize(CardDefine& record, SheetReader& reader);
  static void Deserialize(ItemDefine& record, SheetReader& reader);
  static void Deserialize(Cost& record, SheetReader& reader);

  // The reading function of each record for SheetReader::ReadStruct.
  static constexpr DeserializeHandler<Table> _TableDeserializeHandler = &Deserialize;
  static constexpr DeserializeHandler<Cost> _CostDeserializeHandler = &Deserialize;
  static constexpr DeserializeHandler<GlobalsDefine> _GlobalsDefineDeserializeHandler = &Deserialize;
  static constexpr DeserializeHandler<ErrorMsgDefine> _ErrorMsgDefineDeserializeHandler = &Deserialize;
  static constexpr DeserializeHandler<CardDefine> _CardDefineDeserializeHandler = &Deserialize;
  static constexpr DeserializeHandler<ItemDefine> _ItemDefineDeserializeHandler = &Deserialize;

  // Index sizes (for checks that the indexes match the lists).
  size_t GlobalsIndexSize() const { return _GlobalsByID.Size(); }
  size_t ErrorMsgIndexSize() const { return _ErrorMsgByID.Size(); }
  size_t CardIndexSize() const { return _CardByID.Size(); }
  size_t ItemIndexSize() const { return _ItemByID.Size(); }

 private:
  static void ReadBody(Table& table, SheetReader& reader);
  void BuildIndexes();
  void ClearIndexes();

  RecordIndex<std::string, GlobalsDefine> _GlobalsByID;
  RecordIndex<int32_t, ErrorMsgDefine> _ErrorMsgByID;
  RecordIndex<int32_t, CardDefine> _CardByID;
  RecordIndex<int32_t, ItemDefine> _ItemByID;
};

}  // namespace sheet
