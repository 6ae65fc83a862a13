#include "runtime/core/free_handle_numbers.h"

namespace {

constexpr size_t kWordBits = 64;

size_t WordsFor(size_t bits) {
  return (bits + kWordBits - 1) / kWordBits;
}

uint64_t BitOf(size_t index) {
  return uint64_t{1} << (index % kWordBits);
}

}  // namespace

void FreeHandleNumbers::Cover(size_t numbers) {
  const size_t words = WordsFor(numbers);
  if (words <= words_.size()) return;
  summary_.resize(WordsFor(words), 0);
  words_.resize(words, 0);
}

void FreeHandleNumbers::Give(uint32_t number) {
  const size_t word = number / kWordBits, group = word / kWordBits;
  words_[word] |= BitOf(number);
  summary_[group] |= BitOf(word);
  if (group < first_summary_) first_summary_ = group;
  ++count_;
}

uint32_t FreeHandleNumbers::TakeLowest() {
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
