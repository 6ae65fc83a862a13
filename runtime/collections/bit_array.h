// Bit functions over byte arrays (bit n is 0x80 >> (n % 8) of byte n / 8), the resizable
// bit set `BitArray`, and `ZTArray`, which finds clusters of 16.16 samples lying within a
// tolerance of each other and picks a value from them, the most populated first.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

bool BitTest(const uint8_t* bytes, int32_t n);
void BitSet(uint8_t* bytes, int32_t n);
void BitClear(uint8_t* bytes, int32_t n);
void BitFlip(uint8_t* bytes, int32_t n);
// Inclusive ranges, a <= b.
bool BitTestRange(const uint8_t* bytes, int32_t a, int32_t b);
void BitSetRange(uint8_t* bytes, int32_t a, int32_t b);
void BitClearRange(uint8_t* bytes, int32_t a, int32_t b);
void BitFlipRange(uint8_t* bytes, int32_t a, int32_t b);

// BitArray: class word, bit count (i32), then (count + 31) / 32 units of 32 bits. At most
// kMaxBitCount bits.
inline constexpr int32_t kMaxBitCount = 0x1FFFC;
ObjRef NewBitArray(int32_t n);
int32_t BitArrayCount(ObjRef bits);
void BitArraySetCount(ObjRef bits, int32_t n);
void BitArraySetBits(ObjRef bits, int32_t a, int32_t b);
void BitArrayClearBits(ObjRef bits, int32_t a, int32_t b);
bool BitArrayTestBits(ObjRef bits, int32_t a, int32_t b);
const uint8_t* BitArrayBytes(ObjRef bits);

// ZTArray elements: value, low, high, frequency, below, kind (kind 0: a sample).
struct ZTElement {
  Fixed value;
  Fixed low;
  Fixed high;
  int32_t frequency;
  int32_t below;
  int32_t kind;
};
ObjRef NewZTArray();
void ZTAdd(ObjRef array, Fixed value, int32_t kind);
void ZTSort(ObjRef array, int16_t mode);
void ZTGetFrequency(ObjRef array, Fixed tolerance);
ZTElement ZTElementAt(ObjRef array, int32_t index);
int32_t ZTCount(ObjRef array);
Fixed ZTArrayChooseValue(ObjRef array, Fixed base, Fixed limit, Fixed* change, Fixed reduction);

void InstallBitArrayMethods();
