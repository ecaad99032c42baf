/*
 * Reads the JSON sources into a sheet::Table, one file per table name, and gathers readable error
 * lines instead of stopping at the first fault. Load opens and parses each file, Parse picks the
 * record type and field list by table name, and ParseRows walks the rows, giving each one a
 * RowReader that checks types and ranges. Good rows are appended even when others fail, so the
 * table is complete only when the result is true.
 */
#include "tools/SheetSources.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <set>

namespace BriskoTools {

namespace {

// Checks one row's fields against the record's and reads them with their types.
class RowReader {
 public:
  // Keeps a reference to the row and the caller's error list, so the reader must not outlive
  // either of them.
  RowReader(const nlohmann::json& row, std::string where, std::vector<std::string>* errors)
      : _row(row), _where(std::move(where)), _errors(errors) {}

  // Goes through the whole row without stopping, so two misspelled fields give two error lines.
  bool CheckFields(std::initializer_list<const char*> allowed) {
    bool ok = true;
    for (const auto& field : _row.items()) {
      const std::string& key = field.key();
      if (std::find_if(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; }) ==
          allowed.end()) {
        Error("unknown field \"" + key + "\"");
        ok = false;
      }
    }
    return ok;
  }
  // An absent optional field returns true and leaves *out untouched. An absent required one goes
  // through Error, which records the line and returns false, so it can end the expression.
  bool Int(const char* field, int32_t* out, bool required = false) {
    auto it = _row.find(field);
    if (it == _row.end()) return !required || Error(std::string("missing field ") + field);
    if (!it->is_number_integer()) return Error(std::string(field) + " must be a whole number");
    const auto value = it->get<int64_t>();
    // JSON numbers above the int64 range are held as unsigned and would wrap in the int64 read:
    // 18446744073709551615 would turn into -1 and pass the range check below.
    if (it->is_number_unsigned() &&
        it->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
      return Error(std::string(field) + " does not fit in 32 bits");
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
      return Error(std::string(field) + " does not fit in 32 bits");
    *out = static_cast<int32_t>(value);
    return true;
  }
  bool Float(const char* field, float* out) {
    auto it = _row.find(field);
    if (it == _row.end()) return true;
    if (!it->is_number()) return Error(std::string(field) + " must be a number");
    const double value = it->get<double>();
    // A value can be finite as a double and still be too large for a float, as 1e39 is against a
    // limit of about 3.4e38. Whole numbers are accepted too, since is_number covers both kinds.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
      return Error(std::string(field) + " does not fit in a float");
    *out = static_cast<float>(value);
    return true;
  }
  bool Text(const char* field, std::string* out, bool required = false) {
    auto it = _row.find(field);
    if (it == _row.end()) return !required || Error(std::string("missing field ") + field);
    if (!it->is_string()) return Error(std::string(field) + " must be text");
    *out = it->get<std::string>();
    return true;
  }

 private:
  // Returns false in every case, so a caller can record the fault and fail in one return
  // statement.
  bool Error(const std::string& what) {
    _errors->push_back(_where + ": " + what);
    return false;
  }
  const nlohmann::json& _row;
  std::string _where;
  std::vector<std::string>* _errors;
};

// Key is the type of the record's ID, and read fills one record from a row and tells whether it
// was good. Rows go to the end of *out without clearing it, and duplicates are looked for only
// among the rows of this call.
template <typename Record, typename Key, typename Read>
bool ParseRows(const nlohmann::json& rows, const std::string& where, std::vector<Record>* out,
               std::vector<std::string>* errors, Read read) {
  if (!rows.is_array()) {
    errors->push_back(where + ": the table must be a JSON array of rows");
    return false;
  }
  bool ok = true;
  std::set<Key> seen;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Rows are counted from 1 in messages, so index 0 is reported as "row 1".
    const std::string rowWhere = where + " row " + std::to_string(i + 1);
    if (!rows[i].is_object()) {
      errors->push_back(rowWhere + ": a row must be a JSON object");
      ok = false;
      continue;
    }
    Record record;
    RowReader reader(rows[i], rowWhere, errors);
    if (!read(reader, record)) {
      ok = false;
      continue;
    }
    // The ID is claimed only once the row has been read without error. If row 1 with ID 5 has a
    // bad field and row 2 with ID 5 is good, row 1 alone is reported.
    if (!seen.insert(record.ID).second) {
      // dump() gives both key types their JSON form: a number stays bare, as 7, and text gets
      // quotes, as "abc".
      errors->push_back(rowWhere + ": duplicate ID " + nlohmann::json(record.ID).dump());
      ok = false;
      continue;
    }
    out->push_back(std::move(record));
  }
  return ok;
}

}  // namespace

bool SheetSources::Parse(const std::string& name, const nlohmann::json& rows, const std::string& where,
                         sheet::Table* table, std::vector<std::string>* errors) {
  if (name == "Globals")
    return ParseRows<sheet::GlobalsDefine, std::string>(
        rows, where, &table->Globals, errors, [](RowReader& r, auto& g) {
          // Every reader runs so that one pass reports every problem of the row.
          const bool fields = r.CheckFields({"ID", "IntValue", "FloatValue", "Comment"});
          const bool id = r.Text("ID", &g.ID, true);
          const bool i = r.Int("IntValue", &g.IntValue);
          const bool f = r.Float("FloatValue", &g.FloatValue);
          const bool c = r.Text("Comment", &g.Comment);
          return fields && id && i && f && c;
        });
  if (name == "ErrorMsg")
    return ParseRows<sheet::ErrorMsgDefine, int32_t>(
        rows, where, &table->ErrorMsg, errors, [](RowReader& r, auto& e) {
          const bool fields = r.CheckFields({"ID", "Text", "TextZh"});
          const bool id = r.Int("ID", &e.ID, true);
          const bool t = r.Text("Text", &e.Text);
          const bool z = r.Text("TextZh", &e.TextZh);
          return fields && id && t && z;
        });
  if (name == "Card")
    return ParseRows<sheet::CardDefine, int32_t>(rows, where, &table->Card, errors,
                                                 [](RowReader& r, auto& c) {
                                                   const bool fields = r.CheckFields({"ID", "ResPath"});
                                                   const bool id = r.Int("ID", &c.ID, true);
                                                   const bool res = r.Text("ResPath", &c.ResPath);
                                                   return fields && id && res;
                                                 });
  if (name == "Item")
    return ParseRows<sheet::ItemDefine, int32_t>(
        rows, where, &table->Item, errors, [](RowReader& r, auto& it) {
          const bool fields = r.CheckFields({"ID", "ResPath", "Name", "Description"});
          const bool id = r.Int("ID", &it.ID, true);
          const bool res = r.Text("ResPath", &it.ResPath);
          const bool n = r.Text("Name", &it.Name);
          const bool d = r.Text("Description", &it.Description);
          return fields && id && res && n && d;
        });
  errors->push_back(where + ": no table is called " + name);
  return false;
}

bool SheetSources::Load(const std::filesystem::path& dir, sheet::Table* table,
                        std::vector<std::string>* errors) {
  bool ok = true;
  for (const char* name : kTableNames) {
    const std::filesystem::path file = dir / (std::string(name) + ".json");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      errors->push_back(file.string() + ": cannot open the file");
      ok = false;
      continue;
    }
    // With exceptions turned off, broken JSON comes back as a discarded value, so the loop can
    // report the file and go on to the next.
    const nlohmann::json rows = nlohmann::json::parse(in, nullptr, false);
    if (rows.is_discarded()) {
      errors->push_back(file.string() + ": not valid JSON");
      ok = false;
      continue;
    }
    // Parse stands left of && so that it still runs after an earlier file has failed; the other
    // way round, one bad file would hide the errors of those after it.
    ok = Parse(name, rows, file.string(), table, errors) && ok;
  }
  return ok;
}

}  // namespace BriskoTools
