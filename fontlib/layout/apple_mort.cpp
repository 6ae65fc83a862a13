#include "fontlib/layout/apple_mort.h"

#include <algorithm>

#include "bytes/sfnt_checksum.h"
#include "bytes/writer.h"
#include "fontlib/layout/layout_data.h"

namespace fontlib::layout {

namespace {

struct Substitution {
  uint16_t glyph;
  uint16_t substitute;
};

struct FeatureEntry {
  uint16_t type;
  uint16_t setting;
  uint32_t enableFlags;
  uint32_t disableFlags;
};

// The chain's one subtable answers to flag bit 1: vertical substitution (type 4) sets it with
// its "on" setting and clears it with "off"; the chain ends with the all-typographic-features
// entry, which changes no flag.
constexpr FeatureEntry kFeatures[] = {
    {4, 0, 0x00000001, 0xFFFFFFFF},
    {4, 1, 0x00000000, 0xFFFFFFFE},
    {0, 1, 0x00000000, 0x00000000},
};
constexpr uint32_t kDefaultFlags = 0x00000001;
constexpr uint32_t kSubFeatureFlags = 0x00000001;
constexpr uint16_t kVerticalNoncontextual = 0x8004;  // vertical text only, type 4
constexpr uint16_t kSingleTableFormat = 6;
constexpr uint16_t kUnitSize = 4;  // glyph, substitute
constexpr uint16_t kEnd = 0xFFFF;

constexpr size_t kTableHeader = 8, kChainHeader = 12, kFeatureSize = 12, kSubtableHeader = 8, kLookupHeader = 12;

// The (glyph, substitute) pairs of the feature's single substitutions, lookup by lookup and
// subtable by subtable, sorted by glyph for the lookup's binary search; a glyph met again keeps
// the substitute it was met with first. Unresolved glyph references are left out.
std::vector<Substitution> SingleSubstitutions(const OT_DATA& layout, const OT_FEATURE& feature) {
  std::vector<Substitution> pairs;
  for (int32_t index : feature.lookups) {
    const OT_LOOKUP* lookup = layout.LookupAt(index);
    if (lookup == nullptr) continue;
    for (const auto& subtable : lookup->subtables) {
      const auto* single = dynamic_cast<const OT_LSS_SINGLE*>(subtable.get());
      if (single == nullptr) continue;
      const int32_t n = std::min(single->coverage.Count(), single->substitutes.Count());
      for (int32_t i = 0; i < n; ++i) {
        const uint16_t glyph = single->coverage.At(i).glyphId, substitute = single->substitutes.At(i).glyphId;
        if (glyph != kEnd && substitute != kEnd) pairs.push_back({glyph, substitute});
      }
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const Substitution& a, const Substitution& b) { return a.glyph < b.glyph; });
  pairs.erase(std::unique(pairs.begin(), pairs.end(),
                          [](const Substitution& a, const Substitution& b) { return a.glyph == b.glyph; }),
              pairs.end());
  return pairs;
}

}  // namespace

std::vector<uint8_t> ConvertAATMort(const OT_DATA* layout) {
  if (layout == nullptr) return {};
  const OT_FEATURE* feature = layout->FeatureAt(layout->FindFeature("MORT"));
  if (feature == nullptr) return {};
  const std::vector<Substitution> pairs = SingleSubstitutions(*layout, *feature);
  if (pairs.empty()) return {};

  const size_t subtableLength = kSubtableHeader + kLookupHeader + kUnitSize * (pairs.size() + 1);
  const size_t chainLength = kChainHeader + kFeatureSize * std::size(kFeatures) + subtableLength;
  bytes::Writer w;
  w.U32(0x00010000);  // version 1.0
  w.U32(1);           // chains
  w.U32(kDefaultFlags);
  w.U32(chainLength);
  w.U16(std::size(kFeatures));
  w.U16(1);  // subtables
  for (const FeatureEntry& f : kFeatures) {
    w.U16(f.type);
    w.U16(f.setting);
    w.U32(f.enableFlags);
    w.U32(f.disableFlags);
  }
  w.U16(subtableLength);
  w.U16(kVerticalNoncontextual);
  w.U32(kSubFeatureFlags);
  const bytes::SearchFields search = bytes::ComputeSearchFields(static_cast<uint32_t>(pairs.size()), kUnitSize);
  w.U16(kSingleTableFormat);
  w.U16(kUnitSize);
  w.U16(pairs.size());  // the closing entry is not searched
  w.U16(search.searchRange);
  w.U16(search.entrySelector);
  w.U16(search.rangeShift);
  for (const Substitution& p : pairs) {
    w.U16(p.glyph);
    w.U16(p.substitute);
  }
  w.U16(kEnd);
  w.U16(kEnd);
  if (!w.ok() || w.size() != kTableHeader + chainLength) return {};
  return w.Take();
}

}  // namespace fontlib::layout
