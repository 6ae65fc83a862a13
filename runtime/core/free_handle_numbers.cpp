/*
 * Grows both bit levels, `words_` last because Cover tests its size.
 */
#include "runtime/core/free_handle_numbers.h"

void FreeHandleNumbers::Grow(size_t numbers) {
  const size_t words = WordsFor(numbers);
  summary_.resize(WordsFor(words), 0);
  words_.resize(words, 0);
}
