#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace sheet {

// The index of one table by ID: an open-addressed array of positions in the table's list, built in
// one allocation, so a load of many rows does not cost a node per row. Each slot keeps part of its
// key's hash beside the position, so a probe touches the record only when those agree. Integer IDs
// that fill most of their range (items numbered from 1, cards in their kind ranges) index straight by
// ID - lowest, which needs no hashing and writes the array in order.
template <typename Key, typename Record>
class RecordIndex {
 public:
  using LookupKey = std::conditional_t<std::is_same_v<Key, std::string>, std::string_view, Key>;

  // Indexes every record of list by its ID. Gives the first record whose ID is already there (the
  // index then holds the records before it), or null when every ID is new.
  const Record* Build(const std::vector<Record>& list) {
    Clear();
    if (list.empty()) return nullptr;
    _records = list.data();
    if constexpr (std::is_integral_v<Key>) {
      if (const Record* repeated = nullptr; BuildDirect(list, repeated)) return repeated;
    }
    // At most two thirds full, so probes stay short.
    _slots.assign(std::bit_ceil(list.size() + list.size() / 2 + 1), Slot{});
    for (size_t i = 0; i < list.size(); ++i)
      if (!Insert(static_cast<uint32_t>(i))) return &list[i];
    return nullptr;
  }

  const Record* Find(LookupKey id) const {
    if constexpr (std::is_integral_v<Key>) {
      if (!_direct.empty()) {
        const int64_t at = static_cast<int64_t>(id) - _directLowest;
        if (at < 0 || at >= static_cast<int64_t>(_direct.size()) || !_direct[at]) return nullptr;
        return &_records[_direct[at] - 1];
      }
    }
    if (_slots.empty()) return nullptr;
    const uint64_t hash = Hash(id);
    for (size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      const Slot& slot = _slots[i];
      if (!slot.position) return nullptr;
      const Record& record = _records[slot.position - 1];
      if (slot.check == Check(hash) && LookupKey(record.ID) == id) return &record;
    }
  }

  size_t Size() const { return _size; }
  void Clear() {
    _slots.clear();
    _direct.clear();
    _size = 0;
  }

 private:
  struct Slot {
    uint32_t position = 0;  // the record's place in the list + 1; 0 for an empty slot
    uint32_t check = 0;     // the hash's high half (its low bits choose the slot)
  };

  static uint64_t Hash(LookupKey id) {
    if constexpr (std::is_same_v<LookupKey, std::string_view>) {
      return std::hash<std::string_view>{}(id);
    } else {
      // The finaliser of MurmurHash3: neighbouring IDs land far apart.
      uint64_t h = static_cast<uint64_t>(static_cast<uint32_t>(id));
      h ^= h >> 33;
      h *= 0xff51afd7ed558ccdull;
      h ^= h >> 33;
      h *= 0xc4ceb9fe1a85ec53ull;
      return h ^ (h >> 33);
    }
  }
  static uint32_t Check(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }
  size_t Mask() const { return _slots.size() - 1; }

  bool Insert(uint32_t position) {
    const LookupKey id(_records[position].ID);
    const uint64_t hash = Hash(id);
    for (size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      Slot& slot = _slots[i];
      if (!slot.position) {
        slot = Slot{position + 1, Check(hash)};
        ++_size;
        return true;
      }
      if (slot.check == Check(hash) && LookupKey(_records[slot.position - 1].ID) == id) return false;
    }
  }

  // Indexes straight by ID when the IDs fill at least half their range: true when it did (repeated
  // then names the first repeated ID's record, or stays null).
  bool BuildDirect(const std::vector<Record>& list, const Record*& repeated) {
    int64_t lowest = list.front().ID, highest = lowest;
    for (const Record& record : list) {
      lowest = std::min<int64_t>(lowest, record.ID);
      highest = std::max<int64_t>(highest, record.ID);
    }
    if (highest - lowest >= 2 * static_cast<int64_t>(list.size()) + 16) return false;
    _direct.assign(static_cast<size_t>(highest - lowest + 1), 0);
    _directLowest = lowest;
    for (size_t i = 0; i < list.size(); ++i) {
      uint32_t& slot = _direct[static_cast<size_t>(list[i].ID - lowest)];
      if (slot) {
        repeated = &list[i];
        return true;
      }
      slot = static_cast<uint32_t>(i + 1);
      ++_size;
    }
    return true;
  }

  std::vector<Slot> _slots;       // empty, or a power of two in size
  std::vector<uint32_t> _direct;  // when indexed straight: position + 1 by ID - _directLowest, 0 for none
  int64_t _directLowest = 0;
  const Record* _records = nullptr;  // the list's records, as they were when the index was built
  size_t _size = 0;
};

}  // namespace sheet
