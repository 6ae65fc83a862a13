// What the Type 1 writer works out for a glyph, remembered by the bytes of its complete input
// (bytes/input_memo.h), across the fonts it writes: the entries of the round in
// progress and of the one before, where a round ends once it has taken a fixed amount of
// bytes, so that the glyphs of several fonts written one after another are met again while
// the memory held stays bounded. Entries are found by their input, never by glyph or font,
// so nothing can go stale. Safe to share between threads.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>

#include "bytes/input_memo.h"

namespace fontlib {

template <class Value>
class T1WriteMemo {
 public:
  // Hands the key's value to `use` and answers true; false when no round holds it.
  template <class Take>
  bool Use(const std::string& key, Take use) {
    const std::lock_guard<std::mutex> hold(lock_);
    const Value* kept = entries_.Find(key);
    if (kept == nullptr) return false;
    use(*kept);
    return true;
  }
  // Remembers the value of `valueBytes` bytes for the key.
  void Put(const std::string& key, Value value, size_t valueBytes) {
    const std::lock_guard<std::mutex> hold(lock_);
    roundBytes_ += key.size() + valueBytes;
    if (roundBytes_ > kRoundBytes) {
      entries_.BeginRound();
      roundBytes_ = 0;
    }
    entries_.Put(key, std::move(value));
  }
  void Forget() {
    const std::lock_guard<std::mutex> hold(lock_);
    entries_.Forget();
    roundBytes_ = 0;
  }

 private:
  static constexpr size_t kRoundBytes = size_t{16} << 20;
  std::mutex lock_;
  RoundMemo<Value> entries_;
  size_t roundBytes_ = 0;
};

}  // namespace fontlib
