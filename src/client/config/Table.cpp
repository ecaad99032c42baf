#include "client/config/Table.h"

#include <algorithm>

#include "client/config/SheetException.h"
#include "client/config/SheetTags.h"
#include "engine/core/Format.h"

namespace sheet {

namespace {
template <typename Key, typename Record>
void Index(const std::vector<Record>& list, RecordIndex<Key, Record>& index, const char* table) {
  if (const Record* repeated = index.Build(list))
    throw SheetException(Engine::Format("Duplicate ID in {0}: {1}", table, repeated->ID));
}

// Where the body lies, for guessing how many rows a table will end with.
struct BodyExtent {
  size_t start;
  size_t size;
};

// The file carries no row counts, and doubling a list of 25,000 records moves each of them about
// once. When a list is full, its rows so far per byte read so far give the count it will likely end
// with; that (or double, when more) is reserved. A guess too high for a file whose tables come one
// after another is trimmed by FitLists at the end, and is never more than the body could hold in rows
// of that kind.
template <typename Record>
void MakeRoom(std::vector<Record>& list, const BodyExtent& body, size_t position) {
  if (list.size() < list.capacity()) return;
  const double read = static_cast<double>(position - body.start);
  const double likely = static_cast<double>(list.size()) * static_cast<double>(body.size) / read;
  // Every further row takes at least its tag and byte count: no more can fit in what is left.
  const size_t room = list.size() + (body.start + body.size - std::min(position, body.start + body.size)) / 8;
  const size_t guess = std::min(room, static_cast<size_t>(likely * 1.0625) + 1);
  list.reserve(std::max({list.size() * 2, guess, size_t{4}}));
}

template <typename Record>
void Fit(std::vector<Record>& list) {
  if (list.capacity() > 2 * list.size() + 16) list.shrink_to_fit();
}

// Reads the next structure into a new record made in place at the end of list; a read that fails
// part-way leaves no half-read record behind.
template <typename Record>
void ReadRecord(std::vector<Record>& list, SheetReader& reader, Table::DeserializeHandler<Record> fill,
                const BodyExtent& body) {
  MakeRoom(list, body, reader.Position());
  Record& record = list.emplace_back();
  try {
    reader.ReadStruct(record, fill);
  } catch (...) {
    list.pop_back();
    throw;
  }
}

template <typename Key, typename Record>
const Record* Lookup(const RecordIndex<Key, Record>& index, const Key& id, const Record* def,
                     const Logger& logger, const char* what) {
  if (const Record* found = index.Find(id)) return found;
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
  _GlobalsByID.Clear();
  _ErrorMsgByID.Clear();
  _CardByID.Clear();
  _ItemByID.Clear();
}

void Table::BuildIndexes() {
  // The lists may have grown (and moved) since the last build: index them afresh.
  ClearIndexes();
  Index(Globals, _GlobalsByID, "Globals");
  Index(ErrorMsg, _ErrorMsgByID, "ErrorMsg");
  Index(Card, _CardByID, "Card");
  Index(Item, _ItemByID, "Item");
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

void Table::ReadBody(Table& table, SheetReader& reader) {
  const BodyExtent body{reader.Position(), static_cast<size_t>(std::max<int64_t>(
                                               reader.Bound() - static_cast<int64_t>(reader.Position()), 0))};
  for (int32_t tag = reader.ReadTag(); tag != -1; tag = reader.ReadTag()) {
    switch (tag) {
      case Tags::kTableGlobals:
        ReadRecord(table.Globals, reader, _GlobalsDefineDeserializeHandler, body);
        break;
      case Tags::kTableErrorMsg:
        ReadRecord(table.ErrorMsg, reader, _ErrorMsgDefineDeserializeHandler, body);
        break;
      case Tags::kTableCard:
        ReadRecord(table.Card, reader, _CardDefineDeserializeHandler, body);
        break;
      case Tags::kTableItem:
        ReadRecord(table.Item, reader, _ItemDefineDeserializeHandler, body);
        break;
      default:
        break;  // an unlisted tag carries no length: the next 4 bytes are read as a tag
    }
  }
  Fit(table.Globals);
  Fit(table.ErrorMsg);
  Fit(table.Card);
  Fit(table.Item);
}

void Table::Deserialize(GlobalsDefine& record, SheetReader& reader) {
  for (int32_t tag = reader.ReadTag(); tag != -1; tag = reader.ReadTag()) {
    switch (tag) {
      case Tags::kGlobalsID:
        reader.ReadString(record.ID);
        break;
      case Tags::kGlobalsIntValue:
        record.IntValue = reader.ReadInt32();
        break;
      case Tags::kGlobalsFloatValue:
        record.FloatValue = reader.ReadFloat();
        break;
      case Tags::kGlobalsComment:
        reader.ReadString(record.Comment);
        break;
      default:
        break;
    }
  }
}

void Table::Deserialize(ErrorMsgDefine& record, SheetReader& reader) {
  for (int32_t tag = reader.ReadTag(); tag != -1; tag = reader.ReadTag()) {
    switch (tag) {
      case Tags::kErrorMsgID:
        record.ID = reader.ReadInt32();
        break;
      case Tags::kErrorMsgText:
        reader.ReadString(record.Text);
        break;
      case Tags::kErrorMsgTextZh:
        reader.ReadString(record.TextZh);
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
        reader.ReadString(record.ResPath);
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
        reader.ReadString(record.ResPath);
        break;
      case Tags::kItemName:
        reader.ReadString(record.Name);
        break;
      case Tags::kItemDescription:
        reader.ReadString(record.Description);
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
