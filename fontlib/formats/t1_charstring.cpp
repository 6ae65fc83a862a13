#include "fontlib/formats/t1_charstring.h"

#include <algorithm>

namespace fontlib {

void CHARSTRING_STACK::Reset(int32_t masterCount) {
  count = 0;
  blendCount = 0;
  error = 0;
  masters = static_cast<uint16_t>(std::clamp(masterCount, 1, kT1MaxMasters));
}

void CHARSTRING_STACK::Push(int32_t v) {
  if (count >= kT1StackSize) {
    if (error == 0) error = kT1StackOverflow;
    return;
  }
  values[count++] = v;
}

int32_t CHARSTRING_STACK::Pop() {
  if (count == 0) {
    if (error == 0) error = kT1StackUnderflow;
    return 0;
  }
  --count;
  // A blend entry at the popped position no longer describes the stack.
  while (blendCount > 0 && blendPositions[blendCount - 1] >= static_cast<int32_t>(count)) --blendCount;
  return values[count];
}

bool CHARSTRING_STACK::CheckDepth(uint32_t n) {
  if (count >= n) return true;
  if (error == 0) error = kT1StackUnderflow;
  return false;
}

int32_t CHARSTRING_STACK::ArgAt(uint32_t i) const { return i < count ? values[count - 1 - i] : 0; }

void CHARSTRING_STACK::Drop(uint32_t n) {
  if (!CheckDepth(n)) return;
  count -= n;
}

int32_t CHARSTRING_STACK::MasterArg(int32_t m, uint32_t i) const {
  if (i >= count) return 0;
  int32_t position = static_cast<int32_t>(count - 1 - i);
  if (m > 0 && m < kT1MaxMasters) {
    for (uint32_t b = 0; b < blendCount; ++b) {
      if (blendPositions[b] == position) return blendValues[m][b];
    }
  }
  return values[position];
}

void CHARSTRING_STACK::DropBlended(uint32_t n) {
  if (!CheckDepth(n)) return;
  count -= n;
  uint32_t kept = 0;
  for (uint32_t b = 0; b < blendCount; ++b) {
    if (blendPositions[b] >= static_cast<int32_t>(count)) continue;
    blendPositions[kept] = blendPositions[b];
    for (int32_t m = 0; m < kT1MaxMasters; ++m) blendValues[m][kept] = blendValues[m][b];
    ++kept;
  }
  blendCount = kept;
}

void CHARSTRING_STACK::Blend(int32_t k) {
  int32_t n = Pop();
  if (error != 0) return;
  if (k <= 0 || n != k * masters) {
    if (error == 0) error = kT1BlendCount;
    return;
  }
  if (!CheckDepth(static_cast<uint32_t>(n))) return;
  // Operands: k master-0 values, then for each of them the differences of masters 1..M-1.
  int32_t deltas[kT1MaxMasters][kT1StackSize] = {};
  for (int32_t j = k - 1; j >= 0; --j) {
    for (int32_t m = masters - 1; m >= 1; --m) deltas[m][j] = Pop();
  }
  if (error != 0) return;
  uint32_t base = count - static_cast<uint32_t>(k);
  for (int32_t j = 0; j < k; ++j) {
    if (blendCount >= kT1StackSize) {  // more blended values than the table holds
      if (error == 0) error = kT1StackOverflow;
      return;
    }
    int32_t position = static_cast<int32_t>(base) + j;
    uint32_t b = blendCount++;
    blendPositions[b] = position;
    for (int32_t m = 0; m < kT1MaxMasters; ++m) {
      blendValues[m][b] = m < masters ? static_cast<int32_t>(static_cast<int64_t>(values[position]) + deltas[m][j]) : 0;
    }
  }
}

namespace {

// Where the glyph's record is, or would go, among the records in glyph order.
template <typename Records>
auto RecordAt(Records& seacs, int32_t glyph) {
  return std::lower_bound(seacs.begin(), seacs.end(), glyph,
                          [](const auto& held, int32_t g) { return held.first < g; });
}

}  // namespace

void SEAC_TABLE::Reserve(int32_t glyphs) {
  if (glyphs > 0) bearings_.reserve(static_cast<size_t>(glyphs) * kT1MaxMasters);
}

int16_t SEAC_TABLE::SideBearing(int32_t glyph, int32_t m) const {
  const size_t at = static_cast<size_t>(glyph) * kT1MaxMasters + static_cast<size_t>(m);
  return glyph >= 0 && m >= 0 && m < kT1MaxMasters && at < bearings_.size() ? bearings_[at] : int16_t{0};
}

void SEAC_TABLE::SetSideBearing(int32_t glyph, int32_t m, int16_t value) {
  if (glyph < 0 || m < 0 || m >= kT1MaxMasters) return;
  const size_t at = static_cast<size_t>(glyph) * kT1MaxMasters + static_cast<size_t>(m);
  if (at >= bearings_.size()) bearings_.resize((static_cast<size_t>(glyph) + 1) * kT1MaxMasters);
  bearings_[at] = value;
}

SEAC_RECORD* SEAC_TABLE::Seac(int32_t glyph) {
  auto at = RecordAt(seacs_, glyph);
  if (at == seacs_.end() || at->first != glyph) at = seacs_.insert(at, {glyph, SEAC_RECORD{}});
  return &at->second;
}

void SEAC_TABLE::Drop(int32_t glyph) {
  const auto at = RecordAt(seacs_, glyph);
  if (at != seacs_.end() && at->first == glyph) seacs_.erase(at);
}

}  // namespace fontlib
