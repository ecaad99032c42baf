/*
 * Checks the binary table format from end to end: header, checksum, records, indexes and strings.
 * SheetBytes builds a file in memory, SheetReader reads its header and gives a code, and
 * Table::Deserialize fills the lists and their indexes; Load runs these two steps in that order,
 * and LoadError keeps the message of a failure. A non-zero header code does not stop Load, whereas
 * a value past its bound or a repeated ID throws SheetException. One test near the end compares
 * the two ways of taking the checksum, at once or as the body is read.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "client/config/SheetBytes.h"
#include "client/config/SheetException.h"
#include "client/config/Table.h"
#include "engine/platform/Digest.h"

namespace {

using namespace sheet;
using SheetBytes::Bytes;
using SheetBytes::File;

// Reads a whole file: header code, then the body into table.
int Load(const std::vector<uint8_t>& file, Table& table) {
  // The body is read whatever the code is, so a caller gets both the verdict and the records. The
  // table is not cleared first: a second Load into it adds to what it holds.
  SheetReader reader(file);
  const int code = reader.ReadHeader(Table::GetBuildID());
  Table::Deserialize(table, reader);
  return code;
}

std::string LoadError(const std::vector<uint8_t>& file) {
  Table table;
  try {
    Load(file, table);
  } catch (const SheetException& e) {
    return e.what();
  }
  return "";
}

// Header fields with one change.
template <typename Edit>
SheetBytes::HeaderFields With(Edit edit) {
  SheetBytes::HeaderFields h;
  edit(h);
  return h;
}

// Literal bytes pin the format: if SheetBytes and the reader changed together, a round trip would
// still pass, but the comparison with these bytes would not.
const std::vector<uint8_t> kExampleBody = {0x02, 0x00, 0x0A, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00,
                                           0x00, 0x01, 0x00, 0xE9, 0x03, 0x00, 0x00, 0x01, 0x00,
                                           0x06, 0x00, 0x01, 0x00, 0x00, 0x00, 0x61};

TEST(SheetFormatTest, ExampleBodyOfOneCardAndItsChecksum) {
  EXPECT_EQ(SheetBytes::Bytes().Struct(Tags::kTableCard, SheetBytes::Card(1001, "a")).b, kExampleBody)
      << "the tags and encodings produce the documented 25 bytes";
  const auto file = File(Bytes().Raw(kExampleBody));
  ASSERT_EQ(file.size(), 82u + 25u);
  // The header is 82 bytes because its strings carry a four-byte count. The first 14 bytes end
  // where the 32 characters of the build id begin; 14 + 32 is 46, four more for the checksum's
  // count make 50, and its 32 characters end at 82.
  const std::vector<uint8_t> start(file.begin(), file.begin() + 14);
  EXPECT_EQ(start, (std::vector<uint8_t>{2, 0, 0, 0, 'T', 'T', 4, 0, 0, 0, 0x20, 0, 0, 0}));
  const std::string checksum(file.begin() + 50, file.begin() + 82);
  EXPECT_EQ(checksum, Engine::Digest::Md5Hex(kExampleBody.data(), kExampleBody.size()));

  Table table;
  SheetReader reader(file);
  EXPECT_EQ(reader.ReadHeader(Table::GetBuildID()), 0);
  EXPECT_EQ(reader.Position(), 82u) << "the body starts right after the checksum";
  Table::Deserialize(table, reader);
  ASSERT_EQ(table.Card.size(), 1u);
  EXPECT_EQ(table.Card[0], (CardDefine{1001, "a"}));
  // Compares addresses, not values: a lookup has to lead into the list, not to a copy.
  EXPECT_EQ(table.GetCardByID(1001), &table.Card[0]) << "the index holds the list's record";
}

TEST(SheetFormatTest, HeaderCodes) {
  const Bytes body = Bytes().Struct(Tags::kTableCard, SheetBytes::Card(1001, "a"));
  struct Case {
    const char* name;
    SheetBytes::HeaderFields header;
    int code;
  };
  // Each case after the first spoils one field; the rest of the header stays valid, so the code
  // can only come from that field's check.
  const Case cases[] = {
      {"valid", {}, 0},
      {"magic", With([](auto& h) { h.magic = "TX"; }), 1},
      {"version", With([](auto& h) { h.version = 3; }), 2},
      {"build id", With([](auto& h) { h.buildID = "0123456789abcdef0123456789abcdef"; }), 3},
      {"checksum", With([](auto& h) { h.checksum = std::string(32, '0'); }), 4},
  };
  for (const Case& c : cases) {
    auto file = File(body, c.header);
    SheetReader reader(file);
    EXPECT_EQ(reader.ReadHeader(Table::GetBuildID()), c.code) << c.name;
  }
  auto upper = Engine::Digest::Md5Hex(body.b.data(), body.b.size());
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  auto file = File(body, With([&](auto& h) { h.checksum = upper; }));
  SheetReader reader(file);
  EXPECT_EQ(reader.ReadHeader(Table::GetBuildID()), 4) << "the checksum is compared as lower-case text";

  auto otherBuild = File(body, With([](auto& h) { h.buildID = "x"; }));
  // Code 0 also shows that the checksum covers the body alone, since a different build id in the
  // header does not disturb it.
  SheetReader noExpectation(otherBuild);
  EXPECT_EQ(noExpectation.ReadHeader(std::nullopt), 0) << "no expected build id: any passes";
}

TEST(SheetFormatTest, ChecksumMismatchStillLoadsEveryRecord) {
  const Bytes body = Bytes()
                         .Struct(Tags::kTableCard, SheetBytes::Card(1001, "a"))
                         .Struct(Tags::kTableItem, SheetBytes::Item(1, "Assets/I/1", "n", "d"));
  Table table;
  // 32 characters of f keep the header well formed, so reading goes on past the mismatch: code 4
  // and both records.
  EXPECT_EQ(Load(File(body, With([](auto& h) { h.checksum = std::string(32, 'f'); })), table), 4);
  EXPECT_EQ(table.Card.size(), 1u);
  EXPECT_EQ(table.Item.size(), 1u);
}

TEST(SheetFormatTest, EmptyBodyGivesEmptyTables) {
  Table table;
  EXPECT_EQ(Load(File(Bytes()), table), 0);
  EXPECT_TRUE(table.Globals.empty() && table.ErrorMsg.empty() && table.Card.empty() && table.Item.empty());
  EXPECT_EQ(
      table.GlobalsIndexSize() + table.ErrorMsgIndexSize() + table.CardIndexSize() + table.ItemIndexSize(),
      0u);
}

TEST(SheetFormatTest, StructureOfByteCountZeroIsAllDefaults) {
  Table table;
  Load(File(Bytes()
                .Struct(Tags::kTableGlobals, Bytes())
                .Struct(Tags::kTableErrorMsg, Bytes())
                .Struct(Tags::kTableCard, Bytes())
                .Struct(Tags::kTableItem, Bytes())),
       table);
  ASSERT_EQ(table.Globals.size(), 1u);
  EXPECT_EQ(table.Globals[0], GlobalsDefine{});
  EXPECT_EQ(table.ErrorMsg.at(0), ErrorMsgDefine{});
  EXPECT_EQ(table.Card.at(0), CardDefine{});
  EXPECT_EQ(table.Item.at(0), ItemDefine{});
  // Empty text and 0 are ordinary keys: a record that never set its ID is still found under the
  // default.
  EXPECT_NE(table.GetGlobalsByID(""), nullptr);
  EXPECT_NE(table.GetItemByID(0), nullptr);
}

TEST(SheetFormatTest, EveryFieldOfEveryRecordAndTheLastOfTwoWins) {
  const Bytes globals = Bytes()
                            .TagStr(Tags::kGlobalsID, "first")
                            .TagI32(Tags::kGlobalsIntValue, -7)
                            .TagF32(Tags::kGlobalsFloatValue, 0.25f)
                            .TagStr(Tags::kGlobalsComment, "说明")
                            .TagStr(Tags::kGlobalsID, "MaxHand");
  // The ID itself is repeated as well. The index goes by the finished record, so the message is
  // found under 4, the last value.
  const Bytes error = Bytes()
                          .TagI32(Tags::kErrorMsgID, 3)
                          .TagStr(Tags::kErrorMsgText, "no vigor")
                          .TagStr(Tags::kErrorMsgTextZh, "体力不足")
                          .TagI32(Tags::kErrorMsgID, 4);
  Table table;
  Load(
      File(Bytes()
               .Struct(Tags::kTableGlobals, globals)
               .Struct(Tags::kTableErrorMsg, error)
               .Struct(Tags::kTableCard, SheetBytes::Card(1001, "a").TagStr(Tags::kCardResPath, "b"))
               .Struct(Tags::kTableItem, SheetBytes::Item(2, "r", "n", "d").TagStr(Tags::kItemName, "名字"))),
      table);
  EXPECT_EQ(table.Globals.at(0), (GlobalsDefine{"MaxHand", -7, 0.25f, "说明"}));
  EXPECT_EQ(table.ErrorMsg.at(0), (ErrorMsgDefine{4, "no vigor", "体力不足"}));
  EXPECT_EQ(table.Card.at(0), (CardDefine{1001, "b"}));
  EXPECT_EQ(table.Item.at(0), (ItemDefine{2, "r", "名字", "d"}));
  EXPECT_EQ(table.GetGlobalsByID("MaxHand")->IntValue, -7);
  EXPECT_EQ(table.GetErrorMsgByID(4)->TextZh, "体力不足");
}

TEST(SheetFormatTest, StrayBytesAtTheEndOfTheBodyAreNotRead) {
  for (int stray = 1; stray <= 3; ++stray) {
    Bytes body = Bytes().Struct(Tags::kTableCard, SheetBytes::Card(1001, "a"));
    // One to three bytes are too few for a four-byte tag, so the reader stops in front of them:
    // with two stray bytes Position is the file size less 2. The checksum is taken over them as
    // well, so the header still gives 0.
    for (int i = 0; i < stray; ++i) body.b.push_back(0xAB);
    Table table;
    auto file = File(body);
    SheetReader reader(file);
    ASSERT_EQ(reader.ReadHeader(Table::GetBuildID()), 0);
    Table::Deserialize(table, reader);
    EXPECT_EQ(table.Card.size(), 1u) << stray;
    EXPECT_EQ(reader.Position(), file.size() - stray) << stray;
  }
}

TEST(SheetFormatTest, ValuesPastTheirBoundFail) {
  struct Case {
    const char* name;
    Bytes body;
  };
  // Some sizes stop in the middle of a value. 17 bytes leave 1 for hello, after 8 for the ID and 8
  // for the path's tag and count; 6 bytes hold a four-byte tag and half of an int32. The counts
  // 1000 and -1 fail with the same message, so a negative count is not taken for an empty string.
  const Case cases[] = {
      // The card structure says 17 bytes: the string's count fits, its 5 bytes do not.
      {"string past its structure", Bytes().Struct(Tags::kTableCard, SheetBytes::Card(1, "hello"), 17)},
      {"string past the end of the data",
       Bytes().I32(Tags::kTableCard).I32(100).TagStr(Tags::kCardResPath, "x")},
      {"string count beyond the file",
       Bytes().Struct(Tags::kTableCard, Bytes().I32(Tags::kCardResPath).I32(1000))},
      {"negative string count", Bytes().Struct(Tags::kTableCard, Bytes().I32(Tags::kCardResPath).I32(-1))},
      {"int32 cut by its structure", Bytes().Struct(Tags::kTableCard, SheetBytes::Card(1, ""), 6)},
      {"structure count cut off", Bytes().I32(Tags::kTableCard).Raw({1, 0})},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadError(File(c.body)), "Out of struct bound") << c.name;
}

TEST(SheetFormatTest, UnlistedTagsAreSkippedFourBytesAtATime) {
  Table table;
  // The reader does not look for a value after an unknown tag. It moves on by the tag alone, both
  // between structures and inside the card, where two more follow the path.
  Load(File(Bytes()
                .I32(0x00070009)  // unknown: the next 4 bytes are read as the next tag
                .Struct(Tags::kTableCard, SheetBytes::Card(1001, "a").I32(0x00010005).I32(0x00010006))),
       table);
  EXPECT_EQ(table.Card.at(0), (CardDefine{1001, "a"}));
}

TEST(SheetFormatTest, DuplicateIdsFailTheIndexBuild) {
  const std::pair<const char*, Bytes> cases[] = {
      {"Card", Bytes()
                   .Struct(Tags::kTableCard, SheetBytes::Card(1001, "a"))
                   .Struct(Tags::kTableCard, SheetBytes::Card(1001, "b"))},
      {"Globals", Bytes()
                      .Struct(Tags::kTableGlobals, Bytes().TagStr(Tags::kGlobalsID, "k"))
                      .Struct(Tags::kTableGlobals, Bytes().TagStr(Tags::kGlobalsID, "k"))},
  };
  for (const auto& [table, body] : cases) {
    const std::string error = LoadError(File(body));
    EXPECT_NE(error.find("Duplicate ID in " + std::string(table)), std::string::npos) << error;
  }
}

TEST(SheetFormatTest, IndexesFindEveryIdDenseOrSparseAndRefuseRepeats) {
  const std::vector<int32_t> dense = {5, 3, 4, 7, 6, 1};  // fills most of its range, out of order
  // From INT32_MIN to INT32_MAX there are 2^32 values, more than an int32 can express, so the
  // spread of these IDs cannot be computed in that type.
  const std::vector<int32_t> sparse = {INT32_MIN, -5, 0, 1'000'000, INT32_MAX, 77};
  std::vector<int32_t> many;  // enough to collide in the hashed slots
  // These IDs share their low 16 bits: 3, 65539, 131075 and so on. The largest, 2999 * 65536 + 3 =
  // 196542467, still fits an int32.
  for (int32_t i = 0; i < 3000; ++i) many.push_back(i * 65536 + 3);
  for (const auto& ids : {dense, sparse, many}) {
    Bytes body;
    for (int32_t id : ids) body.Struct(Tags::kTableCard, SheetBytes::Card(id, std::to_string(id)));
    Table table;
    ASSERT_EQ(Load(File(body), table), 0);
    ASSERT_EQ(table.CardIndexSize(), ids.size());
    for (int32_t id : ids) {
      const CardDefine* card = table.GetCardByID(id);
      ASSERT_NE(card, nullptr) << id;
      EXPECT_EQ(card->ResPath, std::to_string(id));
    }
    // Near misses that none of the three lists holds: 2 is a gap in the dense one and 8 lies just
    // past its end, -4 and 1000001 are neighbours of sparse IDs, and 65536 * 5 + 4 is one more
    // than an ID in many.
    for (int32_t missing : {2, 8, -4, 1'000'001, 65536 * 5 + 4})
      EXPECT_EQ(table.GetCardByID(missing), nullptr) << missing;

    // Repeats an ID from the middle, for example 7 in dense, where ids[3] is 7. The body still
    // holds the earlier cards, so it is this last one that makes the load fail.
    body.Struct(Tags::kTableCard, SheetBytes::Card(ids[ids.size() / 2], "again"));
    EXPECT_EQ(LoadError(File(body)), "Duplicate ID in Card: " + std::to_string(ids[ids.size() / 2]));
  }
}

TEST(SheetFormatTest, ClearThenSecondDeserializeRebuildsTheSameTables) {
  const auto file =
      File(Bytes()
               .Struct(Tags::kTableGlobals, Bytes().TagStr(Tags::kGlobalsID, "g").TagI32(1 * 65536 + 1, 5))
               .Struct(Tags::kTableErrorMsg, Bytes().TagI32(Tags::kErrorMsgID, 3))
               .Struct(Tags::kTableCard, SheetBytes::Card(1001, "a"))
               .Struct(Tags::kTableCard, SheetBytes::Card(1002, "b"))
               .Struct(Tags::kTableItem, SheetBytes::Item(1, "r", "n", "d")));
  Table table;
  Load(file, table);
  const Table first = table;
  table.Clear();
  EXPECT_TRUE(table.Card.empty());
  // With the index emptied the lookup falls back to the default; a leftover index entry would give
  // another address.
  EXPECT_EQ(table.GetCardByID(1001, &first.Card[0]), &first.Card[0]);
  Load(file, table);
  EXPECT_EQ(table.Globals, first.Globals);
  EXPECT_EQ(table.ErrorMsg, first.ErrorMsg);
  EXPECT_EQ(table.Card, first.Card);
  EXPECT_EQ(table.Item, first.Item);
  EXPECT_EQ(table.CardIndexSize(), 2u);
  EXPECT_EQ(table.GetCardByID(1002), &table.Card[1]);

  EXPECT_THROW(Load(file, table), SheetException) << "without Clear the first repeated ID fails";
}

TEST(SheetFormatTest, FailedReadIntoAFilledTableLeavesNoStaleIndex) {
  Bytes body;
  for (int32_t id = 1001; id <= 1004; ++id) body.Struct(Tags::kTableCard, SheetBytes::Card(id, "a"));
  Table table;
  Load(File(body), table);
  ASSERT_NE(table.GetCardByID(1001), nullptr);
  // More cards than the list holds room for, then a cut: the list grows (and moves) before the failure.
  Bytes more;
  for (int32_t id = 2001; id <= 2064; ++id) more.Struct(Tags::kTableCard, SheetBytes::Card(id, "b"));
  auto cut = File(more);
  cut.resize(cut.size() - 2);
  EXPECT_THROW(Load(cut, table), SheetException);
  // 1001 came from the good load and 2001 from the broken one. Either may be missing from the
  // index, but an address that is returned has to lie inside the list's present storage.
  for (int32_t id : {1001, 2001}) {
    const CardDefine* found = table.GetCardByID(id);
    const bool inList = found && found >= table.Card.data() && found < table.Card.data() + table.Card.size();
    EXPECT_TRUE(found == nullptr || inList) << id << ": a lookup must not reach a record that has moved";
  }
}

TEST(TableLookupTest, MissLogsOnlyWithoutDefault) {
  Table table;
  std::vector<std::string> lines;
  table.TableLogger.AddOutput([&](Engine::LogLevel level, std::string_view line) {
    EXPECT_EQ(level, Engine::LogLevel::kError);
    lines.emplace_back(line);
  });
  const ItemDefine fallback{7, "", "", ""};
  EXPECT_EQ(table.GetItemByID(999), nullptr);
  EXPECT_EQ(table.GetItemByID(999, &fallback), &fallback);
  EXPECT_EQ(table.GetGlobalsByID("Nope"), nullptr);
  EXPECT_EQ(table.GetErrorMsgByID(-2), nullptr);
  EXPECT_EQ(table.GetCardByID(5), nullptr);
  // Four lines for five lookups: the one given a fallback is silent.
  EXPECT_EQ(lines, (std::vector<std::string>{"GetItemByID failed, ID: 999", "GetGlobalsByID failed, ID: Nope",
                                             "GetErrorMsgByID failed, ID: -2", "GetCardByID failed, ID: 5"}));
  Table silent;
  EXPECT_EQ(silent.GetItemByID(999), nullptr) << "no output attached: nothing to see, nothing breaks";
}

TEST(SheetReaderTest, InvalidUtf8IsReplacedAndNewlinesConvertOnlyWhenAsked) {
  // The literal is split because a hex escape takes in every hex digit that follows it: written
  // together, the b would belong to the escape instead of being a letter after the bad byte.
  const auto data = Bytes()
                        .Str(
                            "a\xff"
                            "b")
                        .Str("x\\ny")
                        .Str("x\\ny")
                        .b;
  SheetReader reader(data);
  EXPECT_EQ(reader.ReadString(),
            "a\xEF\xBF\xBD"
            "b");
  // A backslash and an n, two characters, stay as they are until SetConvertNewlines; the switch is
  // on only for the string read after it.
  EXPECT_EQ(reader.ReadString(), "x\\ny");
  reader.SetConvertNewlines(true);
  EXPECT_EQ(reader.ReadString(), "x\ny");
  EXPECT_EQ(reader.ReadTag(), -1);
}

TEST(SheetReaderTest, CostRecordReadsItsTwoFields) {
  const auto data =
      Bytes().Struct(Tags::kTableGlobals, Bytes().TagI32(Tags::kCostCoin, 5).TagI32(Tags::kCostGem, 9)).b;
  SheetReader reader(data);
  // ReadTag has to come first, as ReadStruct starts at the byte count. The tag is that of Globals,
  // yet the fields are read as a Cost: the handler decides, not the tag.
  ASSERT_EQ(reader.ReadTag(), Tags::kTableGlobals);
  EXPECT_EQ(reader.ReadStruct(Table::_CostDeserializeHandler), (Cost{5, 9}));
}

TEST(SheetReaderTest, Utf8SequencesAtTheirEdges) {
  const std::string bad = "\xEF\xBF\xBD";
  // Each byte that cannot be part of a valid sequence is replaced by its own U+FFFD, so the three
  // bytes of an overlong triple give three marks and a triple cut after two bytes gives two. Valid
  // text around them is kept.
  const std::pair<std::string, std::string> cases[] = {
      {"\xC2\x80", "\xC2\x80"},                        // the smallest pair
      {"\xEF\xBF\xBF", "\xEF\xBF\xBF"},                // the largest triple
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},        // four bytes
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},        // U+10FFFF
      {"abcdefg\xE4\xB8\xAD", "abcdefg\xE4\xB8\xAD"},  // a triple across an 8-byte word
      {"abcdefgh\xFF", "abcdefgh" + bad},              // a bad byte after a whole ASCII word
      {"\xC0\x80", bad + bad},                         // overlong pair
      {"\xE0\x80\x80", bad + bad + bad},               // overlong triple
      {"\xF0\x8F\xBF\xBF", bad + bad + bad + bad},     // overlong quadruple
      {"\xED\xA0\x80", bad + bad + bad},               // a surrogate
      {"\xF4\x90\x80\x80", bad + bad + bad + bad},     // past U+10FFFF
      {"\xF5\x80\x80\x80", bad + bad + bad + bad},     // a lead byte that never starts one
      {"\xE4\xB8", bad + bad},                         // cut at the end of the string
      {"\xE4"
       "a\xB8\xAD",
       bad + "a" + bad + bad},  // cut by an ASCII byte
      {"\x80"
       "出错了",
       bad + "出错了"},  // a stray continuation, then valid text
      // The same inside longer texts, where runs of three-byte sequences are checked a word at a time.
      {"出\xED\xA0\x80了", "出" + bad + bad + bad + "了"},
      {"出\xE0\x80\x80了", "出" + bad + bad + bad + "了"},
      {"出错\xE9\x94x了", "出错" + bad + bad + "x了"},
      {"出错了\xE9", "出错了" + bad},
      {"\xE0\xA0\x80\xED\x9F\xBF了", "\xE0\xA0\x80\xED\x9F\xBF了"},  // the lowest E0 and highest ED triples
      {"送温暖(小)把手里的1张牌", "送温暖(小)把手里的1张牌"},
      {"Assets/GameRes/UI/Items/Item_1\xFF",
       "Assets/GameRes/UI/Items/Item_1" + bad},  // the last, overlapping word
  };
  for (const auto& [raw, expected] : cases) {
    const auto data = Bytes().Str(raw).b;
    SheetReader reader(data);
    // The target starts out longer than many of the results, so characters left from before would
    // show.
    std::string into = "an old, longer value that must go";
    reader.ReadString(into);
    EXPECT_EQ(into, expected) << ::testing::PrintToString(raw);
  }
}

// Builds a body of many cards, spread over several of the stretches the checksum hashes ahead.
Bytes ManyCards(int count) {
  Bytes body;
  for (int32_t id = 1; id <= count; ++id)
    body.Struct(Tags::kTableCard, SheetBytes::Card(id, "Cards/Pet_" + std::to_string(id)));
  return body;
}

TEST(SheetFormatTest, ListsOfTablesThatComeOneAfterAnotherHoldNoMoreRoomThanDoubling) {
  // The first rows of Globals suggest a body full of them; the items that follow prove otherwise.
  Bytes body;
  for (int i = 0; i < 40; ++i)
    body.Struct(Tags::kTableGlobals, Bytes().TagStr(Tags::kGlobalsID, std::to_string(i)));
  for (int32_t id = 1; id <= 400; ++id)
    body.Struct(Tags::kTableItem, SheetBytes::Item(id, "Items/I", "n", "d"));
  Table table;
  ASSERT_EQ(Load(File(body), table), 0);
  ASSERT_EQ(table.Globals.size(), 40u);
  ASSERT_EQ(table.Item.size(), 400u);
  // Growth by doubling stays within this bound: 40 rows may hold room for 96 and 400 items for
  // 816. Room reserved for a whole body of the first table's rows could exceed it.
  EXPECT_LE(table.Globals.capacity(), 2 * table.Globals.size() + 16);
  EXPECT_LE(table.Item.capacity(), 2 * table.Item.size() + 16);
  EXPECT_EQ(table.GetItemByID(400), &table.Item.back());
}

TEST(SheetFormatTest, ChecksumTakenAsTheBodyIsReadGivesTheSameVerdictAndRecords) {
  auto flipped = File(ManyCards(2000));
  flipped[flipped.size() / 2 + 1] ^= 0x01;  // inside the body, past the first stretches
  auto cut = File(ManyCards(600));
  cut.resize(cut.size() - 3);  // the last card fails part-way, before the end of the data
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  // Each file is read twice, once per way, and the outcomes are compared with each other, not with
  // fixed codes. The two cut bodies differ in the header: the first gets a checksum made for the
  // shortened body, so it fails inside a card although its checksum is right.
  const Case cases[] = {
      {"valid, many stretches", File(ManyCards(2000))},
      {"one byte changed mid-body", flipped},
      {"wrong checksum", File(ManyCards(3), With([](auto& h) { h.checksum = std::string(32, 'f'); }))},
      {"empty body", File(Bytes())},
      {"stray bytes after the body", File(Bytes(ManyCards(2)).Raw({1, 2, 3}))},
      {"a body cut inside a card, checksum of the cut body",
       File(Bytes().Raw(std::vector<uint8_t>(cut.begin() + 82, cut.end())))},
      {"a body cut inside a card, checksum of the whole", cut},
      {"wrong magic", File(ManyCards(2), With([](auto& h) { h.magic = "TX"; }))},
      {"wrong build id", File(ManyCards(2), With([](auto& h) { h.buildID = std::string(32, '0'); }))},
  };
  for (const Case& c : cases) {
    Table now, asRead;
    int nowCode = -1;
    std::string nowError, asReadError;
    SheetReader first(c.file);
    try {
      nowCode = first.ReadHeader(Table::GetBuildID());
      Table::Deserialize(now, first);
    } catch (const SheetException& e) {
      nowError = e.what();
    }
    SheetReader second(c.file);
    int headerCode = -1;
    try {
      headerCode = second.ReadHeader(Table::GetBuildID(), SheetReader::Checksum::AsRead);
      Table::Deserialize(asRead, second);
    } catch (const SheetException& e) {
      asReadError = e.what();
    }
    EXPECT_NE(headerCode, 4) << c.name << ": the verdict on the checksum waits for FinishChecksum";
    // FinishChecksum gives the code for the whole header, so wrong magic and a wrong build id
    // appear here as well. It also has to work after Deserialize has thrown part-way, when the
    // rest of the body has not been read.
    EXPECT_EQ(second.FinishChecksum(), nowCode) << c.name;
    EXPECT_EQ(second.FinishChecksum(), nowCode) << c.name << ": asked again";
    EXPECT_EQ(asReadError, nowError) << c.name;
    EXPECT_EQ(asRead.Card, now.Card) << c.name;
    EXPECT_EQ(second.Position(), first.Position()) << c.name;
  }
}

}  // namespace
