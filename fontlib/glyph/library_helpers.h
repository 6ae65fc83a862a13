// Small shared helpers of the font library: owned strings (every name and text of the
// glyph and font records is a heap copy without trailing control characters, null when
// empty), comparisons, interval overlap and sort comparators.
#pragma once

#include <cstdint>

namespace fontlib {

// A new heap copy of text without its trailing characters below 32; null for a null text
// or when nothing is left. Free it with FreeAndNull.
char* DupTrimmedString(const char* text);
// Replaces the string in the slot by a trimmed copy of text (null for null or empty text);
// returns the slot's new value.
char* SetString(char** slot, const char* text);
void FreeAndNull(char** slot);
// Frees a malloc'd block of any kind and clears the pointer.
void FreeBlock(uint8_t** slot);
// A malloc'd copy of n bytes, null for n <= 0 or a null source.
uint8_t* DupBlock(const uint8_t* source, int32_t n);

int BuffersEqual(const void* a, const void* b, int32_t lengthA, int32_t lengthB);
int StringsEqual(const char* a, const char* b);
// strict: both non-null and equal without ASCII case. Not strict: also 1 when either is
// null or empty.
int NamesEqualNoCase(const char* a, const char* b, int strict);
// Whether the closed intervals [a1, a2] and [b1, b2] (either order) meet.
int RangesOverlap(int32_t a1, int32_t a2, int32_t b1, int32_t b2);
uint32_t UIntMin(uint32_t a, uint32_t b);
uint32_t UIntMax(uint32_t a, uint32_t b);

// Whether order[0..n) holds every value of 0..n-1 exactly once (null: no).
bool IsPermutation(const int32_t* order, int32_t n);

// qsort comparators: 32-bit integers ascending; records led by a 32-bit key (-1, 0, 1).
int CompareInt32(const void* a, const void* b);
int CompareByKey32(const void* a, const void* b);

}  // namespace fontlib
