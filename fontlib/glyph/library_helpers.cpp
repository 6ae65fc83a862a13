/*
 * Copies, frees and compares heap strings and byte blocks, and adds small integer tests and sort
 * comparators. DupTrimmedString makes the string copies and SetString builds on it, so a slot ends
 * up holding either null or a non-empty string. The copies come from malloc and are released with
 * free, so memory from new must not be put in a slot.
 */
#include "fontlib/glyph/library_helpers.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace fontlib {

char* DupTrimmedString(const char* text) {
  if (text == nullptr) return nullptr;
  // Only the end is trimmed: "Ab\r\n" becomes "Ab". The unsigned comparison keeps bytes of 128 and
  // above, which a signed char would count as below 32.
  size_t n = std::strlen(text);
  while (n > 0 && static_cast<unsigned char>(text[n - 1]) < 32) --n;
  if (n == 0) return nullptr;
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, n);
  copy[n] = 0;
  return copy;
}

char* SetString(char** slot, const char* text) {
  char* copy = DupTrimmedString(text);  // before freeing: text may be the old string
  FreeAndNull(slot);
  *slot = copy;
  return *slot;
}

void FreeAndNull(char** slot) {
  if (*slot != nullptr) std::free(*slot);
  *slot = nullptr;
}

void FreeBlock(uint8_t** slot) {
  std::free(*slot);
  *slot = nullptr;
}

uint8_t* DupBlock(const uint8_t* source, int32_t n) {
  if (source == nullptr || n <= 0) return nullptr;
  auto* copy = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n)));
  if (copy != nullptr) std::memcpy(copy, source, static_cast<size_t>(n));
  return copy;
}

int BuffersEqual(const void* a, const void* b, int32_t lengthA, int32_t lengthB) {
  // Lengths come first, so two null buffers of different stated lengths are unequal.
  if (lengthA != lengthB) return 0;
  if (a == nullptr && b == nullptr) return 1;
  if (a == nullptr || b == nullptr) return 0;
  return lengthA <= 0 || std::memcmp(a, b, static_cast<size_t>(lengthA)) == 0;
}

int StringsEqual(const char* a, const char* b) {
  if (a == nullptr && b == nullptr) return 1;
  if (a == nullptr || b == nullptr) return 0;
  return std::strcmp(a, b) == 0;
}

namespace {
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
}  // namespace

int NamesEqualNoCase(const char* a, const char* b, int strict) {
  if (!strict && (a == nullptr || b == nullptr || *a == 0 || *b == 0)) return 1;
  if (a == nullptr || b == nullptr) return 0;
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (AsciiLower(*a) != AsciiLower(*b)) return 0;
  }
  // The loop stops where the shorter name ends, so both must have ended here: "Ab" against "abc"
  // compares 0 with 'c' and gives 0.
  return *a == *b;
}

int RangesOverlap(int32_t a1, int32_t a2, int32_t b1, int32_t b2) {
  // Each interval is put in order first; then (10, 2) and (10, 20) meet in the single value 10.
  int32_t aLow = a1 < a2 ? a1 : a2, aHigh = a1 < a2 ? a2 : a1;
  int32_t bLow = b1 < b2 ? b1 : b2, bHigh = b1 < b2 ? b2 : b1;
  return aLow <= bHigh && bLow <= aHigh;
}

uint32_t UIntMin(uint32_t a, uint32_t b) { return a < b ? a : b; }
uint32_t UIntMax(uint32_t a, uint32_t b) { return a < b ? b : a; }

bool IsPermutation(const int32_t* order, int32_t n) {
  if (order == nullptr || n < 0) return false;
  std::vector<bool> seen(static_cast<size_t>(n), false);
  for (int32_t i = 0; i < n; ++i) {
    int32_t v = order[i];
    // n values in range without a repeat must cover 0..n-1, so no second pass is needed: {0, 2, 2}
    // fails at its third entry.
    if (v < 0 || v >= n || seen[static_cast<size_t>(v)]) return false;
    seen[static_cast<size_t>(v)] = true;
  }
  return true;
}

int CompareInt32(const void* a, const void* b) {
  int32_t x, y;
  std::memcpy(&x, a, 4);
  std::memcpy(&y, b, 4);
  return x < y ? -1 : (x > y ? 1 : 0);  // the sign of the difference, without overflow
}

// Only the first four bytes are read, so the key must lead the record; qsort leaves the order of
// records with equal keys unspecified.
int CompareByKey32(const void* a, const void* b) { return CompareInt32(a, b); }

}  // namespace fontlib
