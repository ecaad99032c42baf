/*
 * Loads sheets into lists of records and finds the records by ID. ReadBody appends each tagged
 * record to its list, and BuildIndexes then maps every ID to the address of its record inside that
 * list. Because the indexes point into the vectors, a change to a list makes them stale until
 * BuildIndexes runs again. The record overloads of Deserialize each fill one struct, reading tags
 * until ReadTag reports the end.
 */
#include "client/config/Table.h"

#include "client/config/SheetException.h"
#include "client/config/SheetTags.h"
#include "engine/core/Format.h"

namespace sheet {

namespace {
// Stores the address of each record, so the list must not grow or shrink while the index is in
// use. A repeated ID throws; the entries made before it stay in the index, which is why a failed
// load has to clear them.
template <typename Key, typename Record, typename Map>
void Index(const std::vector<Record>& list, Map& index, const char* table) {
  index.reserve(list.size());
  for (const Record& record : list)
    if (!index.emplace(record.ID, &record).second)
      throw SheetException(Engine::Format("Duplicate ID in {0}: {1}", table, record.ID));
}

// A hit wins over def. A miss returns def without logging if one was given; otherwise it is logged
// and gives null, so callers that pass no default must check the result.
template <typename Map, typename Key, typename Record>
const Record* Lookup(const Map& index, const Key& id, const Record* def, const Logger& logger,
                     const char* what) {
  auto it = index.find(id);
  if (it != index.end()) return it->second;
  if (def) return def;
  logger.ErrorLine(Engine::Format(std::string(what) + " failed, ID: {0}", id));
  return nullptr;
}
}  // namespace

// The indexes are rebuilt rather than copied, as copied ones would point at the records of the
// other table.
Table::Table(const Table& other)
    : TableLogger(other.TableLogger),
      Globals(other.Globals),
      ErrorMsg(other.ErrorMsg),
      Card(other.Card),
      Item(other.Item) {
  BuildIndexes();
}

Table& Table::operator=(const Table& other) {
  // The copy is finished, indexes included, before this table changes, so an exception while
  // copying leaves it as it was.
  if (this != &other) *this = Table(other);
  return *this;
}

const GlobalsDefine* Table::GetGlobalsByID(const std::string& ID, const GlobalsDefine* def) const {
  return Lookup(_GlobalsByID, ID, def, TableLogger, "GetGlobalsByID");
}

const ErrorMsgDefine* Table::GetErrorMsgByID(int32_t ID, const ErrorMsgDefine* def) const {
  return Lookup(_ErrorMsgByID, ID, def, TableLogger, "GetErrorMsgByID");
}

const CardDefine* Table::GetCardByID(int32_t ID, const CardDefine* def) const {
  return Lookup(_CardByID, ID, def, TableLogger, "GetCardByID");
}

const ItemDefine* Table::GetItemByID(int32_t ID, const ItemDefine* def) const {
  return Lookup(_ItemByID, ID, def, TableLogger, "GetItemByID");
}

// The indexes go together with the lists; left behind, they would lead lookups to destroyed
// records.
void Table::Clear() {
  Globals.clear();
  ErrorMsg.clear();
  Card.clear();
  Item.clear();
  ClearIndexes();
}

void Table::ClearIndexes() {
  _GlobalsByID.clear();
  _ErrorMsgByID.clear();
  _CardByID.clear();
  _ItemByID.clear();
}

void Table::BuildIndexes() {
  // The lists may have grown (and moved) since the last build: index them afresh.
  ClearIndexes();
  Index<std::string>(Globals, _GlobalsByID, "Globals");
  Index<int32_t>(ErrorMsg, _ErrorMsgByID, "ErrorMsg");
  Index<int32_t>(Card, _CardByID, "Card");
  Index<int32_t>(Item, _ItemByID, "Item");
}

void Table::Deserialize(Table& table, SheetReader& reader) {
  // The lists grow while reading, which moves the records the indexes point at: a read that fails
  // part-way must leave lookups that miss, never ones that reach a moved record.
  try {
    // New records are added to those already in the table. Loading the same sheet twice without
    // Clear therefore ends in a duplicate ID, after which the lists keep what was read but lookups
    // miss.
    ReadBody(table, reader);
    table.BuildIndexes();
  } catch (...) {
    table.ClearIndexes();
    throw;
  }
}

// The tag picks the list, so records of different sheets may be interleaved; each list keeps the
// order of arrival.
void Table::ReadBody(Table& table, SheetReader& reader) {
  for (int32_t tag = reader.ReadTag(); tag != -1; tag = reader.ReadTag()) {
    switch (tag) {
      case Tags::kTableGlobals:
        table.Globals.push_back(reader.ReadStruct(_GlobalsDefineDeserializeHandler));
        break;
      case Tags::kTableErrorMsg:
        table.ErrorMsg.push_back(reader.ReadStruct(_ErrorMsgDefineDeserializeHandler));
        break;
      case Tags::kTableCard:
        table.Card.push_back(reader.ReadStruct(_CardDefineDeserializeHandler));
        break;
      case Tags::kTableItem:
        table.Item.push_back(reader.ReadStruct(_ItemDefineDeserializeHandler));
        break;
      default:
        break;  // an unlisted tag carries no length: the next 4 bytes are read as a tag
    }
  }
}

// Fields may come in any order. An absent field keeps the value the record came with, and a
// repeated one overwrites the earlier value. The other record overloads follow the same rules.
void Table::Deserialize(GlobalsDefine& record, SheetReader& reader) {
  for (int32_t tag = reader.ReadTag(); tag != -1; tag = reader.ReadTag()) {
    switch (tag) {
      case Tags::kGlobalsID:
        record.ID = reader.ReadString();
        break;
      case Tags::kGlobalsIntValue:
        record.IntValue = reader.ReadInt32();
        break;
      case Tags::kGlobalsFloatValue:
        record.FloatValue = reader.ReadFloat();
        break;
      case Tags::kGlobalsComment:
        record.Comment = reader.ReadString();
        break;
      default:
        break;
    }
  }
}

// ID is the key for BuildIndexes. A record without an ID tag is indexed under its initial ID, so
// two such records in one sheet count as duplicates.
void Table::Deserialize(ErrorMsgDefine& record, SheetReader& reader) {
  for (int32_t tag = reader.ReadTag(); tag != -1; tag = reader.ReadTag()) {
    switch (tag) {
      case Tags::kErrorMsgID:
        record.ID = reader.ReadInt32();
        break;
      case Tags::kErrorMsgText:
        record.Text = reader.ReadString();
        break;
      case Tags::kErrorMsgTextZh:
        record.TextZh = reader.ReadString();
        break;
      default:
        break;
    }
  }
}

void Table::Deserialize(CardDefine& record, SheetReader& reader) {
  for (int32_t tag = reader.ReadTag(); tag != -1; tag = reader.ReadTag()) {
    switch (tag) {
      case Tags::kCardID:
        record.ID = reader.ReadInt32();
        break;
      case Tags::kCardResPath:
        record.ResPath = reader.ReadString();
        break;
      default:
        break;
    }
  }
}

void Table::Deserialize(ItemDefine& record, SheetReader& reader) {
  for (int32_t tag = reader.ReadTag(); tag != -1; tag = reader.ReadTag()) {
    switch (tag) {
      case Tags::kItemID:
        record.ID = reader.ReadInt32();
        break;
      case Tags::kItemResPath:
        record.ResPath = reader.ReadString();
        break;
      case Tags::kItemName:
        record.Name = reader.ReadString();
        break;
      case Tags::kItemDescription:
        record.Description = reader.ReadString();
        break;
      default:
        break;
    }
  }
}

// ReadBody has no case for Cost, so it gets neither a list nor an index here.
void Table::Deserialize(Cost& record, SheetReader& reader) {
  for (int32_t tag = reader.ReadTag(); tag != -1; tag = reader.ReadTag()) {
    switch (tag) {
      case Tags::kCostCoin:
        record.Coin = reader.ReadInt32();
        break;
      case Tags::kCostGem:
        record.Gem = reader.ReadInt32();
        break;
      default:
        break;
    }
  }
}

}  // namespace sheet
