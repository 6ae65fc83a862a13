// The handle numbers given back and not yet taken again, handed out lowest first.
//
// A font of many glyphs makes and frees hundreds of thousands of objects. Handed out newest
// first, the numbers freed by closing one font would come back to the next in the reverse of
// the order they were freed in, and each round of opening and closing would shuffle them
// further: the records of one glyph's objects would lie far apart in the table, and every
// walk over a font's characters would wait for memory at each object. Handed out lowest
// first, the numbers an open takes stay as close together as the free ones allow, whatever
// order they came back in.
//
// A bit per number says it is free, and a bit per 64 numbers says some number among them
// is: the lowest free number is found in a few word reads. Room for the bits is made as the
// table grows (Cover), so that giving a number back never allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class FreeHandleNumbers {
 public:
  // Makes room for numbers below `numbers`; throws std::bad_alloc when memory runs out.
  void Cover(size_t numbers) {
    if (WordsFor(numbers) > words_.size()) Grow(numbers);
  }
  // Records `number` (covered, and not free already) as free.
  void Give(uint32_t number) {
    const size_t word = number / kWordBits, group = word / kWordBits;
    words_[word] |= BitOf(number);
    summary_[group] |= BitOf(word);
    if (group < first_summary_) first_summary_ = group;
    ++count_;
  }
  // The lowest free number, no longer free; 0 when none is.
  uint32_t TakeLowest() {
    if (count_ == 0) return 0;
    while (summary_[first_summary_] == 0) ++first_summary_;
    const size_t group = first_summary_;
    const size_t word = group * kWordBits + static_cast<size_t>(__builtin_ctzll(summary_[group]));
    const size_t number = word * kWordBits + static_cast<size_t>(__builtin_ctzll(words_[word]));
    words_[word] &= ~BitOf(number);
    if (words_[word] == 0) summary_[group] &= ~BitOf(word);
    --count_;
    return static_cast<uint32_t>(number);
  }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

 private:
  static constexpr size_t kWordBits = 64;
  static size_t WordsFor(size_t bits) { return (bits + kWordBits - 1) / kWordBits; }
  static uint64_t BitOf(size_t index) { return uint64_t{1} << (index % kWordBits); }
  void Grow(size_t numbers);

  std::vector<uint64_t> words_;    // bit n % 64 of word n / 64: number n is free
  std::vector<uint64_t> summary_;  // bit w % 64 of word w / 64: word w has a free number
  size_t count_ = 0;
  size_t first_summary_ = 0;  // no summary word before this one has a bit set
};
