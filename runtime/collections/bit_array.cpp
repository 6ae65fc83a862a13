// Bit functions, BitArray and ZTArray.
#include "runtime/collections/bit_array.h"

#include <algorithm>
#include <cstring>

#include "runtime/collections/collections_context.h"
#include "runtime/collections/sort_engine.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace {

// BitArray: the count follows the class word, the units follow the count.
constexpr int32_t kBitCountOffset = 2;
constexpr int32_t kBitUnitsOffset = 6;

// ZTArray: the tolerance follows the Sortable fields; each element takes three of the
// registry's 8-byte element slots.
constexpr int32_t kToleranceOffset = 14;
constexpr int32_t kZTElementBytes = 24;
constexpr int32_t kSlotsPerElement = 3;

uint8_t FirstMask(int32_t a) { return static_cast<uint8_t>(0xFF >> (a & 7)); }
uint8_t LastMask(int32_t b) { return static_cast<uint8_t>(0xFF << (7 - (b & 7))); }

template <class Apply>
void ForRange(uint8_t* bytes, int32_t a, int32_t b, Apply apply) {
  const int32_t first = a >> 3;
  const int32_t last = b >> 3;
  if (first == last) {
    apply(bytes[first], static_cast<uint8_t>(FirstMask(a) & LastMask(b)));
    return;
  }
  apply(bytes[first], FirstMask(a));
  for (int32_t i = first + 1; i < last; ++i) apply(bytes[i], uint8_t{0xFF});
  apply(bytes[last], LastMask(b));
}

uint8_t* Units(ObjRef bits) { return HandleData(bits) + kBitUnitsOffset; }

// Clamps a range to the array's bits; false when nothing is left.
bool ClampRange(ObjRef bits, int32_t* a, int32_t* b, bool cut_a) {
  const int32_t last = BitArrayCount(bits) - 1;
  if (last < 0) return false;
  *a = std::max(*a, 0);
  if (cut_a) *a = std::min(*a, last);
  *b = std::min(*b, last);
  return *a <= *b;
}

// ---- ZTArray storage

uint8_t* ZTData(ObjRef array) { return ArrayItemPtr(HandleData(array), 0); }

ZTElement LoadZT(const uint8_t* base, int32_t i) {
  ZTElement e;
  std::memcpy(&e, base + int64_t{i} * kZTElementBytes, sizeof e);
  return e;
}

void StoreZT(uint8_t* base, int32_t i, const ZTElement& e) {
  std::memcpy(base + int64_t{i} * kZTElementBytes, &e, sizeof e);
}


int32_t ZTCompareValue(void* context, int32_t i) {
  const ZTElement e = LoadZT(static_cast<uint8_t*>(context), i);
  return Sorting().zt_pivot.value > e.value ? 1 : Sorting().zt_pivot.value < e.value ? -1 : 0;
}

// Frequency descending, then kind ascending, then below descending.
int32_t ZTCompareFrequency(void* context, int32_t i) {
  const ZTElement e = LoadZT(static_cast<uint8_t*>(context), i);
  if (Sorting().zt_pivot.frequency != e.frequency) return Sorting().zt_pivot.frequency < e.frequency ? 1 : -1;
  if (Sorting().zt_pivot.kind != e.kind) return Sorting().zt_pivot.kind > e.kind ? 1 : -1;
  if (Sorting().zt_pivot.below != e.below) return Sorting().zt_pivot.below < e.below ? 1 : -1;
  return 0;
}

void ZTSavePivot(void* context, int32_t i) { Sorting().zt_pivot = LoadZT(static_cast<uint8_t*>(context), i); }

void ZTSwap(void* context, int32_t i, int32_t j) {
  auto* base = static_cast<uint8_t*>(context);
  const ZTElement a = LoadZT(base, i);
  StoreZT(base, i, LoadZT(base, j));
  StoreZT(base, j, a);
}

Fixed Tolerance(ObjRef array) {
  Fixed t;
  std::memcpy(&t, HandleData(array) + kToleranceOffset, 4);
  return t;
}

// ---- methods

intptr_t BitNewMethod(uint32_t, MessageArgs) { return NewBitArray(32); }
intptr_t NewBitArrayMethod(uint32_t, MessageArgs a) { return NewBitArray(a.Int(0)); }
intptr_t GetSetBitCountMethod(uint32_t self, MessageArgs a) {
  auto* n = a.Ptr<int32_t>(0);
  if (a.Bool(1)) {
    *n = BitArrayCount(self);
  } else {
    BitArraySetCount(self, *n);
  }
  return 0;
}
intptr_t ClearBitsMethod(uint32_t self, MessageArgs a) {
  BitArrayClearBits(self, a.Int(0), a.Int(1));
  return 0;
}
intptr_t ClearAllBitsMethod(uint32_t self, MessageArgs) {
  BitArrayClearBits(self, 0, BitArrayCount(self) - 1);
  return 0;
}
intptr_t SetBitsMethod(uint32_t self, MessageArgs a) {
  BitArraySetBits(self, a.Int(0), a.Int(1));
  return 0;
}
intptr_t SetAllBitsMethod(uint32_t self, MessageArgs) {
  BitArraySetBits(self, 0, BitArrayCount(self) - 1);
  return 0;
}
intptr_t TestBitsMethod(uint32_t self, MessageArgs a) {
  return BitArrayTestBits(self, a.Int(0), a.Int(1)) ? 1 : 0;
}
intptr_t TestAllBitsMethod(uint32_t self, MessageArgs) {
  return BitArrayTestBits(self, 0, BitArrayCount(self) - 1) ? 1 : 0;
}

intptr_t ZTSortMethod(uint32_t self, MessageArgs a) {
  ZTSort(self, static_cast<int16_t>(a.Int(0)));
  return 0;
}
intptr_t ZTAddMethod(uint32_t self, MessageArgs a) {
  ZTAdd(self, a.Int(0), a.Int(1));
  return 0;
}
intptr_t GetFrequencyMethod(uint32_t self, MessageArgs a) {
  ZTGetFrequency(self, a.Int(0));
  return 0;
}

}  // namespace

bool BitTest(const uint8_t* bytes, int32_t n) { return (bytes[n >> 3] & (0x80 >> (n & 7))) != 0; }
void BitSet(uint8_t* bytes, int32_t n) { bytes[n >> 3] |= static_cast<uint8_t>(0x80 >> (n & 7)); }
void BitClear(uint8_t* bytes, int32_t n) {
  bytes[n >> 3] &= static_cast<uint8_t>(~(0x80 >> (n & 7)));
}
void BitFlip(uint8_t* bytes, int32_t n) { bytes[n >> 3] ^= static_cast<uint8_t>(0x80 >> (n & 7)); }

bool BitTestRange(const uint8_t* bytes, int32_t a, int32_t b) {
  bool any = false;
  ForRange(const_cast<uint8_t*>(bytes), a, b,
           [&](uint8_t& byte, uint8_t mask) { any = any || (byte & mask) != 0; });
  return any;
}
void BitSetRange(uint8_t* bytes, int32_t a, int32_t b) {
  ForRange(bytes, a, b, [](uint8_t& byte, uint8_t mask) { byte |= mask; });
}
void BitClearRange(uint8_t* bytes, int32_t a, int32_t b) {
  ForRange(bytes, a, b, [](uint8_t& byte, uint8_t mask) { byte &= static_cast<uint8_t>(~mask); });
}
void BitFlipRange(uint8_t* bytes, int32_t a, int32_t b) {
  ForRange(bytes, a, b, [](uint8_t& byte, uint8_t mask) { byte ^= mask; });
}

ObjRef NewBitArray(int32_t n) {
  const ObjRef bits = Instantiate(kClassBitArray, 0);
  WithCleanupOnFailure([&] { BitArraySetCount(bits, n); }, [&] { SendFree(bits); });
  return bits;
}

int32_t BitArrayCount(ObjRef bits) {
  int32_t n;
  std::memcpy(&n, HandleData(bits) + kBitCountOffset, 4);
  return n;
}

void BitArraySetCount(ObjRef bits, int32_t n) {
  n = std::clamp(n, 0, kMaxBitCount);
  const int32_t old_bytes = HandleSize(bits) - kBitUnitsOffset;
  const int32_t bytes = (n + 31) / 32 * 4;
  SetHandleSize(bits, kBitUnitsOffset + bytes);
  if (bytes > old_bytes) {
    std::memset(Units(bits) + std::max(old_bytes, 0), 0, size_t(bytes - std::max(old_bytes, 0)));
  }
  // New units are clear; bits beyond the count inside the last kept unit keep their values
  // (no operation looks past the count, and growing again shows them as they were).
  std::memcpy(HandleData(bits) + kBitCountOffset, &n, 4);
}

void BitArraySetBits(ObjRef bits, int32_t a, int32_t b) {
  if (!ClampRange(bits, &a, &b, true)) return;
  if (a == b) {
    BitSet(Units(bits), a);
  } else {
    BitSetRange(Units(bits), a, b);
  }
}

void BitArrayClearBits(ObjRef bits, int32_t a, int32_t b) {
  if (!ClampRange(bits, &a, &b, false)) return;
  if (a == b) {
    BitClear(Units(bits), a);
  } else {
    BitClearRange(Units(bits), a, b);
  }
}

bool BitArrayTestBits(ObjRef bits, int32_t a, int32_t b) {
  if (!ClampRange(bits, &a, &b, false)) return false;
  return a == b ? BitTest(Units(bits), a) : BitTestRange(Units(bits), a, b);
}

const uint8_t* BitArrayBytes(ObjRef bits) { return Units(bits); }

ObjRef NewZTArray() { return Instantiate(kClassZTArray, 0); }

int32_t ZTCount(ObjRef array) { return ArrayGetCount(array); }

ZTElement ZTElementAt(ObjRef array, int32_t index) { return LoadZT(ZTData(array), index); }

void ZTAdd(ObjRef array, Fixed value, int32_t kind) {
  const int32_t n = ArrayGetCount(array);
  SetElementCountZeroed(array, (n + 1) * kSlotsPerElement);
  StoreZT(ZTData(array), n, {value, value, value, 0, 0, kind});
  ArraySetCount(array, n + 1);
  const int32_t capacity = n + 1;
  std::memcpy(HandleData(array) + 4, &capacity, 4);
}

void ZTSort(ObjRef array, int16_t mode) {
  SortSetRoutines(mode == 1 ? ZTCompareFrequency : ZTCompareValue, ZTSavePivot, ZTSwap);
  SortQuick(ZTData(array), 0, ArrayGetCount(array) - 1);
}

void ZTGetFrequency(ObjRef array, Fixed tolerance) {
  std::memcpy(HandleData(array) + kToleranceOffset, &tolerance, 4);
  uint8_t* base = ZTData(array);
  const int32_t n = ArrayGetCount(array);
  int32_t start = 0;
  for (int32_t i = 0; i < n; ++i) {
    ZTElement e = LoadZT(base, i);
    e.low = e.high = e.value;
    e.frequency = e.below = 0;
    const int64_t lo = int64_t{e.value} - tolerance;
    const int64_t hi = int64_t{e.value} + tolerance;
    int32_t j = start;
    while (j < n && LoadZT(base, j).value < lo) start = ++j;
    while (j < n && LoadZT(base, j).value <= hi && LoadZT(base, j).kind != 0) ++j;
    if (j < n && LoadZT(base, j).value <= hi) {
      e.low = LoadZT(base, j).value;
      for (; j < n && LoadZT(base, j).value <= hi; ++j) {
        const ZTElement s = LoadZT(base, j);
        if (s.kind != 0) continue;
        ++e.frequency;
        if (s.value <= e.value) ++e.below;
        e.high = s.value;
      }
    }
    StoreZT(base, i, e);
  }
}

Fixed ZTArrayChooseValue(ObjRef array, Fixed base, Fixed limit, Fixed* change, Fixed reduction) {
  const int64_t least = int64_t{limit} - FixedMultiply(limit, reduction);
  const int64_t t = Tolerance(array);
  int64_t result = base;
  bool accepted = false;
  for (int32_t i = 0; i < ArrayGetCount(array) && !accepted; ++i) {
    const ZTElement e = ZTElementAt(array, i);
    const int64_t middle = (int64_t{e.low} + e.high + 1) / 2;
    const int64_t candidates[3] = {middle, e.kind == 0 ? e.value : e.low + t,
                                   e.kind == 0 ? e.low + t : e.value};
    for (int k = 0; k < 3; ++k) {
      int64_t sum = candidates[k] + base;
      if (sum <= 0) continue;
      if (sum < least) {
        if (k < 2) continue;
        sum = least;
      }
      result = sum;
      accepted = true;
      break;
    }
  }
  if (result < 0) result = 0;
  const auto value = static_cast<Fixed>(std::min<int64_t>(result, INT32_MAX));
  if (change != nullptr) *change = value - base;
  return value;
}

void InstallBitArrayMethods() {
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kClassBitArray, kMsgNew, BitNewMethod},
      {kClassBitArray, kMsgNewBitArray, NewBitArrayMethod},
      {kClassBitArray, kMsgGetSetBitCount, GetSetBitCountMethod},
      {kClassBitArray, kMsgClearBits, ClearBitsMethod},
      {kClassBitArray, kMsgClearAllBits, ClearAllBitsMethod},
      {kClassBitArray, kMsgSetBits, SetBitsMethod},
      {kClassBitArray, kMsgSetAllBits, SetAllBitsMethod},
      {kClassBitArray, kMsgTestBits, TestBitsMethod},
      {kClassBitArray, kMsgTestAllBits, TestAllBitsMethod},
      {kClassZTArray, kMsgSort, ZTSortMethod},
      {kClassZTArray, kMsgZTAdd, ZTAddMethod},
      {kClassZTArray, kMsgGetFrequency, GetFrequencyMethod},
  };
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
}
