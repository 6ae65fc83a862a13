#include "fontlib/formats/kern_feature_block.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "bytes/decimal_text.h"
#include "bytes/reader.h"
#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/layout/layout_data.h"

namespace fontlib {
namespace {

// A lookup's size estimate: a header, a record per new left glyph and one per pair.
constexpr int32_t kLookupStart = 32;
constexpr int32_t kPerLeftGlyph = 6;
constexpr int32_t kPerPair = 4;
constexpr int32_t kLookupLimit = 64000;

bool Named(const GLYPH* g) { return g != nullptr && g->GetName() != nullptr && g->GetName()[0] != 0; }

std::vector<KernPairEntry> CollectPairs(const FONT& font, int32_t expected) {
  std::vector<KernPairEntry> pairs;
  pairs.reserve(static_cast<size_t>(expected));
  for (int32_t i = 0; i < font.GlyphCount(); ++i) {
    const GLYPH* g = font.GetGlyph(i);
    if (!Named(g) || g->firstValues == nullptr) continue;
    for (int32_t j = 0; j < g->firstPairs.count; ++j) {
      int32_t value = g->GetKerningValue(j, 0, nullptr);
      int32_t right = g->firstPairs.data[j];
      if (value == 0 || right < 0 || right >= font.GlyphCount() || !Named(font.GetGlyph(right))) continue;
      pairs.push_back({i, right, value});
    }
  }
  return pairs;
}

// Where the lookup beginning at `first` ends: at the pair that takes its estimate past the
// limit, or at the end.
size_t LookupEnd(const std::vector<KernPairEntry>& pairs, size_t first, std::vector<uint8_t>& seen) {
  std::fill(seen.begin(), seen.end(), 0);
  int32_t estimate = kLookupStart;
  for (size_t k = first; k < pairs.size(); ++k) {
    uint8_t& mark = seen[static_cast<size_t>(pairs[k].left)];
    if (mark == 0) {
      mark = 1;
      estimate += kPerLeftGlyph;
    }
    estimate += kPerPair;
    if (estimate > kLookupLimit) return k;
  }
  return pairs.size();
}

void WriteLookup(const FONT& font, std::string& out, std::span<const KernPairEntry> pairs, int32_t number,
                 bool extension) {
  std::string id = "kern" + std::to_string(number);
  out += "lookup " + id + (extension ? " useExtension {\n" : " {\n");
  for (const KernPairEntry& p : pairs) {
    out += "pos ";
    out += font.GetGlyph(p.left)->GetName();
    out += ' ';
    out += font.GetGlyph(p.right)->GetName();
    out += ' ';
    bytes::AppendDecimal(out, p.value);
    out += ";\n";
  }
  out += "} " + id + ";\n";
}

}  // namespace

bool KernPairOrder(const KernPairEntry& a, const KernPairEntry& b) {
  auto la = static_cast<uint32_t>(a.left), lb = static_cast<uint32_t>(b.left);
  if (la != lb) return la < lb;
  auto ra = static_cast<uint32_t>(a.right), rb = static_cast<uint32_t>(b.right);
  if (ra != rb) return ra < rb;
  return a.value < b.value;
}

void WriteKernFeatureBlock(const FONT& font, std::string& out, int32_t expectedPairs) {
  if (expectedPairs <= 0) return;
  if (out.empty()) out += "languagesystem latn dflt;\n";
  out += "feature kern {\n";
  std::vector<KernPairEntry> pairs = CollectPairs(font, expectedPairs);
  std::stable_sort(pairs.begin(), pairs.end(), [](const KernPairEntry& a, const KernPairEntry& b) {
    int32_t va = std::abs(a.value), vb = std::abs(b.value);
    if (va != vb) return va < vb;
    if (a.right != b.right) return static_cast<uint32_t>(a.right) < static_cast<uint32_t>(b.right);
    return static_cast<uint32_t>(a.left) < static_cast<uint32_t>(b.left);
  });
  std::vector<uint8_t> seen(static_cast<size_t>(font.GlyphCount()), 0);
  // The first lookup takes the smallest values; the rest are ordered as a whole, then cut.
  size_t end = LookupEnd(pairs, 0, seen);
  std::sort(pairs.begin(), pairs.begin() + static_cast<ptrdiff_t>(end), KernPairOrder);
  WriteLookup(font, out, std::span(pairs).first(end), 0, false);
  std::sort(pairs.begin() + static_cast<ptrdiff_t>(end), pairs.end(), KernPairOrder);
  int32_t number = 1;
  for (size_t first = end; first < pairs.size(); first = end, ++number) {
    end = LookupEnd(pairs, first, seen);
    if (end == first) end = first + 1;  // a lone pair always makes progress
    WriteLookup(font, out, std::span(pairs).subspan(first, end - first), number, true);
  }
  out += "} kern;\n";
}

bool HasKernFeature(std::string_view text) {
  layout::OT_DATA data;
  bytes::Reader input(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  data.ParseFeatureText(input, text.size());
  return data.FindFeatureBlock("kern") >= 0;
}

}  // namespace fontlib
