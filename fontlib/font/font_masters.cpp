// The font's operations on its master records: ranges, master order, hint values shared
// between fonts, the average and largest advance, the monospace test and width fitting.
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_helpers.h"

namespace fontlib {

namespace {

struct AvgWeight {
  const char* name;
  int32_t weight;
};

constexpr AvgWeight kAvgWeights[] = {
#define AVG_WEIGHT(name, weight) {name, weight},
#include "fontlib/font/avg_width_weights.def"
#undef AVG_WEIGHT
};
constexpr int kAvgWeightCount = static_cast<int>(std::size(kAvgWeights));

// The entries by a name's first byte: the first entry whose name starts with it, and from each
// entry the next one starting alike (kAvgWeightCount for none). Most glyph names start as a
// single entry does or as none does, and meet one name comparison at the most.
struct AvgWeightChains {
  std::array<uint8_t, 256> first{};
  std::array<uint8_t, kAvgWeightCount> next{};
};
constexpr AvgWeightChains kAvgWeightChains = [] {
  AvgWeightChains c;
  c.first.fill(static_cast<uint8_t>(kAvgWeightCount));
  for (int k = kAvgWeightCount - 1; k >= 0; --k) {
    uint8_t& head = c.first[static_cast<unsigned char>(kAvgWeights[k].name[0])];
    c.next[static_cast<size_t>(k)] = head;
    head = static_cast<uint8_t>(k);
  }
  return c;
}();

int32_t AvgWeightOf(const char* name) {
  if (name == nullptr) return 0;
  for (int k = kAvgWeightChains.first[static_cast<unsigned char>(name[0])]; k < kAvgWeightCount;
       k = kAvgWeightChains.next[static_cast<size_t>(k)]) {
    if (std::strcmp(kAvgWeights[k].name, name) == 0) return kAvgWeights[k].weight;
  }
  return 0;
}

// The four hint arrays shared between single-master fonts, with their counts.
struct HintArray {
  int32_t FONT_INFO::*count;
  int32_t* (*values)(MASTER_INFO&);
};

const HintArray kHintArrays[] = {
    {&FONT_INFO::stemSnapHCount, [](MASTER_INFO& r) { return r.stemSnapH; }},
    {&FONT_INFO::stemSnapVCount, [](MASTER_INFO& r) { return r.stemSnapV; }},
    {&FONT_INFO::blueValuesCount, [](MASTER_INFO& r) { return r.blueValues; }},
    {&FONT_INFO::otherBluesCount, [](MASTER_INFO& r) { return r.otherBlues; }},
};
const int32_t kHintArraySizes[] = {12, 12, 14, 10};

int32_t Bounded(int32_t n, int32_t size) { return n < 0 ? 0 : (n > size ? size : n); }

}  // namespace

void FONT::MasterRange(int32_t m, int32_t* first, int32_t* last) const {
  if (m == -1) {
    *first = 0;
    *last = design->Masters() - 1;
  } else {
    *first = *last = m;
  }
}

void FONT::ReorderMasters(const int32_t* order) {
  if (!IsPermutation(order, design->Masters())) return;
  for (int32_t i = 0; i < glyphs->count; ++i) {
    if (glyphs->data[i] != nullptr) glyphs->data[i]->ReorderMasters(order);
  }
  MASTER_SET before = masters;
  for (int32_t i = 0; i < design->Masters(); ++i) masters.records[i] = before.records[order[i]];
  SetModified(1);
}

void FONT::CopyMissingHintValues(const FONT* other) {
  if (other == nullptr || design->masterCount != 1 || other->design->masterCount != 1) return;
  for (size_t k = 0; k < 4; ++k) {
    const HintArray& a = kHintArrays[k];
    if (info.*a.count != 0) continue;
    int32_t n = Bounded(other->info.*a.count, kHintArraySizes[k]);
    info.*a.count = n;
    int32_t* from = a.values(const_cast<MASTER_INFO&>(other->masters.records[0]));
    std::memcpy(a.values(masters.records[0]), from, sizeof(int32_t) * static_cast<size_t>(n));
  }
}

int FONT::HasMatchingHintValues(const FONT* other) const {
  if (other == nullptr || design->masterCount != 1 || other->design->masterCount != 1) return 0;
  if (info.unitsPerEm != other->info.unitsPerEm) return 0;
  for (size_t k = 0; k < 4; ++k) {
    const HintArray& a = kHintArrays[k];
    int32_t n = info.*a.count;
    if (n == 0) continue;
    if (other->info.*a.count != n) return 0;
    n = Bounded(n, kHintArraySizes[k]);
    const int32_t* mine = a.values(const_cast<MASTER_INFO&>(masters.records[0]));
    const int32_t* theirs = a.values(const_cast<MASTER_INFO&>(other->masters.records[0]));
    if (std::memcmp(mine, theirs, sizeof(int32_t) * static_cast<size_t>(n)) != 0) return 0;
  }
  return 1;
}

void FONT::ComputeAverageWidth(int32_t m) {
  int32_t first = 0, last = 0;
  MasterRange(m, &first, &last);
  if (first < 0 || last > 15 || last < first) return;
  if (glyphs->count == 0) {
    for (int32_t i = first; i <= last; ++i) masters.records[i].avgWidth = 0;
    return;
  }
  std::vector<int64_t> plain(16, 0), weighted(16, 0);
  int64_t weightTotal = 0, glyphCount = 0;
  for (int32_t g = 0; g < glyphs->count; ++g) {
    const GLYPH* glyph = glyphs->data[g];
    if (glyph == nullptr) continue;
    int32_t weight = AvgWeightOf(glyph->GetName());
    weightTotal += weight;
    ++glyphCount;
    for (int32_t i = first; i <= last; ++i) {
      int32_t w = glyph->advances[i < glyph->masters ? i : 0].x;
      MASTER_INFO& r = masters.records[i];
      if (w > r.maxWidth) r.maxWidth = w;
      plain[static_cast<size_t>(i)] += w;
      weighted[static_cast<size_t>(i)] += static_cast<int64_t>(w) * weight;
    }
  }
  for (int32_t i = first; i <= last; ++i) {
    int64_t average = weightTotal == 1000 ? weighted[static_cast<size_t>(i)] / 1000
                                          : (glyphCount > 0 ? plain[static_cast<size_t>(i)] / glyphCount : 0);
    masters.records[i].avgWidth = static_cast<int32_t>(average);
  }
}

int FONT::IsMonospaced() const {
  int32_t reference = 0;
  for (int32_t g = 0; g < glyphs->count; ++g) {
    const GLYPH* glyph = glyphs->data[g];
    if (glyph == nullptr) continue;
    int32_t w = glyph->advances[0].x;
    if (reference == 0) {
      reference = w;
    } else if (w != reference) {
      return 0;
    }
  }
  return 1;
}

void FONT::FitWidthAxis(MM_WEIGHTS* weights, const GLYPH* glyph, const int32_t* targetWidth) const {
  if (glyph == nullptr || weights == nullptr || glyph->masters < design->Masters()) return;
  int32_t w = design->FindAxis("width");
  if (w < 0) return;
  MM_COORDS c;
  design->InstanceCoordinates(*weights, &c);
  int32_t points = design->mapCounts[w];
  if (points < 1) return;
  if (points > kMaxDesignMapPoints) points = kMaxDesignMapPoints;
  MM_WEIGHTS narrow, wide;
  c.values[w] = design->designMaps[w][0].design;
  design->WeightsFromCoordinates(c, &narrow);
  c.values[w] = design->designMaps[w][points - 1].design;
  design->WeightsFromCoordinates(c, &wide);
  constexpr int32_t kStride = sizeof(SHORTPOINT);
  int32_t a = narrow.BlendShortX(&glyph->advances[0].x, kStride);
  int32_t b = wide.BlendShortX(&glyph->advances[0].x, kStride);
  double t = 0.0;
  if (a != b && targetWidth != nullptr) t = (*targetWidth - a) / static_cast<double>(b - a);
  t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  c.values[w] = design->NormalizedToDesign(w, t);
  design->WeightsFromCoordinates(c, weights);
}

}  // namespace fontlib
