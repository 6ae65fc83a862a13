// Results remembered by the bytes of their complete input, for the round of work in progress
// and the one before it: a round (a strike update, a generation) that meets an input the last
// one met takes its result instead of working it out again. Entries are found by the input's
// bytes, never by object, so nothing can go stale; a round drops the entries the round before
// it did not use.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

// The bytes of a key: numbers as 32-bit words, lists led by their length so that no two inputs
// give the same bytes, lists of records without padding as their bytes. Written into a string
// the caller keeps, so that its room grows to the largest key once.
class MemoKeyWriter {
 public:
  explicit MemoKeyWriter(std::string& bytes) : bytes_(bytes) { bytes_.clear(); }

  // The values' words are appended at once: a key is built of many short runs.
  template <class... Values>
  void Add(Values... values) {
    const int32_t words[] = {static_cast<int32_t>(values)...};
    bytes_.append(reinterpret_cast<const char*>(words), sizeof words);
  }
  template <class T>
  void AddItems(const T* items, int64_t count) {
    static_assert(std::has_unique_object_representations_v<T>,
                  "a record with padding would give its garbage");
    Add(count);
    if (items != nullptr && count > 0)
      bytes_.append(reinterpret_cast<const char*>(items), static_cast<size_t>(count) * sizeof(T));
  }
  template <class T>
  void AddItems(const std::vector<T>& list) {
    AddItems(list.data(), static_cast<int64_t>(list.size()));
  }

 private:
  std::string& bytes_;
};

// The entries of the current round and of the one before, by key: one table, each entry
// stamped with the last round that met it, so that a look-up works the key's hash out once.
template <class Value>
class RoundMemo {
 public:
  // Starts a round: the entries the last round used are kept for this one, the rest dropped.
  void BeginRound() {
    ++round_;
    std::erase_if(entries_, [this](const auto& entry) { return entry.second.round + 1 < round_; });
  }
  void Forget() { entries_.clear(); }
  // The key's entry in this round, brought over from the last round; null when neither has it.
  Value* Find(const std::string& key) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) return nullptr;
    found->second.round = round_;
    return &found->second.value;
  }
  // The key's entry, made empty when no round has it.
  Value& Entry(const std::string& key) {
    if (Value* found = Find(key)) return *found;
    return entries_.emplace(key, Stamped{Value{}, round_}).first->second.value;
  }
  // Remembers a value for the key in this round (a key it holds keeps its value; one only the
  // last round met takes the new value).
  void Put(const std::string& key, Value value) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) {
      entries_.emplace(key, Stamped{std::move(value), round_});
    } else if (found->second.round != round_) {
      found->second = Stamped{std::move(value), round_};
    }
  }

 private:
  struct Stamped {
    Value value;
    uint64_t round = 0;
  };
  std::unordered_map<std::string, Stamped> entries_;
  uint64_t round_ = 0;
};
