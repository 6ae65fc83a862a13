#include "fontlib/layout/layout_kerning.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/glyph/pair_index.h"
#include "fontlib/layout/apple_kerning.h"
#include "fontlib/layout/layout_data.h"
#include "fontlib/outline/byte_buffer.h"

namespace fontlib::layout {

namespace {

int32_t RoundHalfDown(double x) { return static_cast<int32_t>(std::ceil(x - 0.5)); }

double Scale(const FONT* font, const OT_DATA* data) {
  const double own = font->info.unitsPerEm;
  const double source = data->sourceUnitsPerEm != 0 ? data->sourceUnitsPerEm : own;
  return source != 0 ? own / source : 1.0;
}

// The pair subtables of the feature's pair-adjustment lookups, in the feature's order.
template <typename F>
void ForEachPairSubtable(const OT_DATA* data, const OT_FEATURE* feature, F&& f) {
  for (int32_t l : feature->lookups) {
    const OT_LOOKUP* lookup = data->LookupAt(l);
    if (lookup == nullptr || lookup->table != kTableGpos || lookup->lookupType != 2) continue;
    for (const auto& s : lookup->subtables) {
      if (auto* pair = dynamic_cast<const OT_LSP_PAIR*>(s.get())) f(*pair);
    }
  }
}

// Every pair of those subtables in order: glyphPair(first, second, value1, value2) for the
// pairs of one glyph on either side, classPair(record) for the others.
template <typename G, typename C>
void ForEachPair(const OT_DATA* data, const OT_FEATURE* feature, G&& glyphPair, C&& classPair) {
  ForEachPairSubtable(data, feature,
                      [&](const OT_LSP_PAIR& pair) { pair.ForEachPair(glyphPair, classPair); });
}

// One pair list of the glyphs (the first, or the second for vertical kerning), reached
// through an index that lives for one run of imports.
struct PairLists {
  PAIR_INDEX index;
  explicit PairLists(bool vertical) : index(vertical ? 1 : 0) {}
  void Set(GLYPH* g, int32_t partner, int32_t value, int32_t master) {
    PAIR_REQUEST request;
    request.partner = partner;
    request.value = value;
    request.master = master;
    index.Set(g, request);
  }
  int32_t Find(GLYPH* g, int32_t partner) { return index.Find(g, partner); }
  int32_t Value(const GLYPH* g, int32_t pair) const {
    return index.List() == 1 ? g->GetPairValue2(pair, 0, nullptr) : g->GetKerningValue(pair, 0, nullptr);
  }
  void Remove(GLYPH* g, int32_t partner) { index.Remove(g, partner); }
};

// Returns 1 when the feature's pair lookups hold glyph pairs alone, 0 when they hold class
// pairs too, -1 when there was no feature to run.
int FromFeature(int32_t f, FONT* font, OT_DATA* data, const AATKerningReader* reader,
                const std::vector<int32_t>* values, PairLists& lists) {
  const bool vertical = lists.index.List() == 1;
  const OT_FEATURE* feature = data != nullptr && font != nullptr ? data->FeatureAt(f) : nullptr;
  if (feature == nullptr) return -1;
  const double s = Scale(font, data);
  auto valueOf = [&](const OT_VALUE& value1, const OT_VALUE& value2) {
    const int32_t sum =
        vertical ? value1.values[OT_VALUE::YAdvance] + value2.values[OT_VALUE::YPlacement]
                 : value1.values[OT_VALUE::XAdvance] + value2.values[OT_VALUE::XPlacement];
    // Unscaled, a whole number rounds to itself.
    return s == 1.0 ? sum : RoundHalfDown(s * sum);
  };
  // A pair whose values come from the Apple kerning reader: per master from the tuple list,
  // else tuple 0 into master 0.
  auto setFromReader = [&](GLYPH* g, uint16_t first, uint16_t second) {
    if (values != nullptr) {
      const int32_t masters = font->design != nullptr ? font->design->Masters() : 1;
      for (int32_t m = 0; m < masters && m < static_cast<int32_t>(values->size()); ++m) {
        lists.Set(g, second, RoundHalfDown(s * reader->GetKerning(first, second, (*values)[static_cast<size_t>(m)])), m);
      }
    } else {
      lists.Set(g, second, RoundHalfDown(s * reader->GetKerning(first, second, 0)), 0);
    }
  };
  if (vertical) reader = nullptr;

  bool classPairs = false;
  auto noteClassPair = [&](const OT_PAIRRECORD&) { classPairs = true; };
  if (reader != nullptr) {
    ForEachPair(
        data, feature,
        [&](uint16_t first, uint16_t second, const OT_VALUE&, const OT_VALUE&) {
          if (GLYPH* g = font->GetGlyph(first)) setFromReader(g, first, second);
        },
        noteClassPair);
  } else {
    // Glyph pairs come sorted by first glyph, then partner: each run of one glyph with rising
    // partners is set in one step. The pairs of a glyph are set in the order of the records,
    // and each glyph's list is its own, so the lists are those the records set one by one.
    GLYPH* runGlyph = nullptr;
    std::vector<int32_t> partners, values;
    auto flush = [&] {
      if (runGlyph != nullptr && !partners.empty()) lists.index.SetAscending(runGlyph, partners, values);
      partners.clear();
      values.clear();
    };
    // The glyph of the last first glyph id met: records of one first glyph come together.
    int32_t lastFirst = -1;
    GLYPH* lastGlyph = nullptr;
    ForEachPair(
        data, feature,
        [&](uint16_t first, uint16_t second, const OT_VALUE& value1, const OT_VALUE& value2) {
          if (first != lastFirst) {
            lastFirst = first;
            lastGlyph = font->GetGlyph(first);
          }
          GLYPH* g = lastGlyph;
          if (g == nullptr) return;
          const int32_t v = valueOf(value1, value2);
          if (v == 0) return;
          if (g != runGlyph || (!partners.empty() && second <= partners.back())) {
            flush();
            runGlyph = g;
          }
          partners.push_back(second);
          values.push_back(v);
        },
        noteClassPair);
    flush();
  }
  // The class pairs come after every glyph pair, when there are any.
  if (!classPairs) return 1;

  ForEachPairSubtable(data, feature, [&](const OT_LSP_PAIR& pair) {
    for (const OT_PAIRRECORD& r : pair.records) {
      if (r.IsGlyphPair()) continue;
      GLYPH* key = font->GetGlyph(r.first.At(0).glyphId);
      const int32_t v = valueOf(r.value1, r.value2);
      if (key == nullptr || (v == 0 && reader == nullptr)) continue;
      for (const OT_GLYPHREF& member : r.first.glyphs) {
        GLYPH* g = font->GetGlyph(member.glyphId);
        if (g == nullptr) continue;
        if (r.first.classIndex < 0) {
          const int32_t partners = r.second.classIndex >= 0 ? 1 : r.second.Count();
          for (int32_t k = 0; k < partners; ++k) lists.Set(g, r.second.At(k).glyphId, v, 0);
        } else {
          // Pairs that repeat the class value are kept once, between the classes' key glyphs.
          for (const OT_GLYPHREF& partner : r.second.glyphs) {
            int32_t pair = lists.Find(g, partner.glyphId);
            if (pair >= 0 && lists.Value(g, pair) == v) lists.Remove(g, partner.glyphId);
          }
        }
      }
      if (reader != nullptr) {
        setFromReader(key, r.first.At(0).glyphId, r.second.At(0).glyphId);
      } else {
        lists.Set(key, r.second.At(0).glyphId, v, 0);
      }
    }
  });
  return 0;
}

// The last feature run on one pair list. Running a feature right after another over the
// same lookups changes nothing when those hold glyph pairs alone and the Apple kerning reader
// is not used: each pair is set to the last non-zero value its records give and missing ones
// are added at the end, so the second run finds every pair and writes the same values. Fonts
// list one "kern" feature per script and language, mostly over the same lookups.
struct LastRun {
  const OT_FEATURE* feature = nullptr;
  int glyphPairsOnly = -1;  // unknown until first asked

  bool Repeats(const OT_DATA* data, const OT_FEATURE* next, bool fromReader) {
    if (fromReader || feature == nullptr || next->lookups != feature->lookups) return false;
    if (glyphPairsOnly < 0) {
      glyphPairsOnly = 1;
      ForEachPair(
          data, next, [](uint16_t, uint16_t, const OT_VALUE&, const OT_VALUE&) {},
          [&](const OT_PAIRRECORD&) { glyphPairsOnly = 0; });
    }
    return glyphPairsOnly == 1;
  }
  // scanned: what running the feature found (FromFeature's result), -1 when it did not run.
  void Ran(const OT_FEATURE* next, int scanned) {
    if (feature == nullptr || next->lookups != feature->lookups) glyphPairsOnly = -1;
    feature = next;
    if (scanned >= 0) glyphPairsOnly = scanned;
  }
};

}  // namespace

void KernPairsFromFeature(int32_t feature, FONT* font, OT_DATA* data, const AATKerningReader* reader,
                          const std::vector<int32_t>* values) {
  PairLists lists(false);
  FromFeature(feature, font, data, reader, values, lists);
}

void VerticalKernPairsFromFeature(int32_t feature, FONT* font, OT_DATA* data) {
  PairLists lists(true);
  FromFeature(feature, font, data, nullptr, nullptr, lists);
}

int32_t KernPairsFromFeatures(FONT* font, OT_DATA* data, const AATKerningReader* reader,
                              const std::vector<int32_t>* values) {
  if (data == nullptr) return 0;
  // Only these runs change the glyphs' pair lists while they live.
  PairLists horizontal(false), vertical(true);
  LastRun lastHorizontal, lastVertical;
  for (size_t f = 0; f < data->features.size(); ++f) {
    const OT_FEATURE* feature = data->features[f].get();
    if (feature == nullptr) continue;
    const auto index = static_cast<int32_t>(f);
    if (TagEquals(feature->tag, "kern")) {
      int scanned = -1;
      if (!lastHorizontal.Repeats(data, feature, reader != nullptr)) {
        scanned = FromFeature(index, font, data, reader, values, horizontal);
      }
      lastHorizontal.Ran(feature, scanned);
    }
    if (TagEquals(feature->tag, "vkrn")) {
      int scanned = -1;
      if (!lastVertical.Repeats(data, feature, false)) {
        scanned = FromFeature(index, font, data, nullptr, nullptr, vertical);
      }
      lastVertical.Ran(feature, scanned);
    }
  }
  return static_cast<int32_t>(data->features.size());
}

int32_t ExportKernClasses(FONT* font, OT_DATA* data, bool keep) {
  const int32_t f = data->FindFeature("kern");
  if (f < 0) return f;
  std::vector<uint8_t> left(data->classTable.size()), right(data->classTable.size());
  const auto entries = static_cast<int32_t>(data->classTable.size());
  // Glyph pairs belong to no class: the records alone are looked at.
  ForEachPairSubtable(data, data->FeatureAt(f), [&](const OT_LSP_PAIR& pair) {
    for (const OT_PAIRRECORD& r : pair.records) {
      if (int32_t c = r.first.classIndex; c >= 0 && c < entries) {
        const bool spaceException =
            std::strcmp(data->classTable[static_cast<size_t>(c)].name, "_space") == 0 &&
            r.second.Count() <= 3 && r.first.Count() > 100;
        left[static_cast<size_t>(c)] = spaceException ? 0 : 1;
      }
      if (int32_t d = r.second.classIndex; d >= 0 && d < entries) right[static_cast<size_t>(d)] = 1;
    }
  });
  auto written = [&](size_t i) { return (left[i] || right[i]) && data->classTable[i].useCount > 0; };
  int32_t count = 0;
  for (size_t i = 0; i < data->classTable.size(); ++i) count += written(i) ? 1 : 0;
  ByteBuffer blob;
  blob.Allocate(2048);
  blob.SetGrowing(true);
  blob.PutNumber(count);
  for (size_t i = 0; i < data->classTable.size(); ++i) {
    if (!written(i)) continue;
    blob.PutString(data->classTable[i].name);
    blob.PutNumber((left[i] ? 1024 : 0) | (right[i] ? 2048 : 0));
    blob.PutNumber(0);
  }
  if (keep && font != nullptr) {
    std::free(font->kerningClassBlob);
    font->kerningClassBlobSize = blob.GetSize();
    font->kerningClassBlob = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(blob.GetSize()) + 1));
    if (font->kerningClassBlob == nullptr) {
      font->kerningClassBlobSize = 0;
    } else if (blob.GetSize() > 0) {
      std::memcpy(font->kerningClassBlob, blob.Start(), static_cast<size_t>(blob.GetSize()));
    }
  }
  blob.Free();
  return count;
}

std::vector<uint8_t> BuildGDEF(uint32_t* size, const FONT* font, uint16_t flags) {
  if (size != nullptr) *size = 0;
  if ((flags & 0x0005) == 0 || font == nullptr) return {};
  struct Run {
    uint16_t first, last, glyphClass;
  };
  std::vector<Run> runs;
  std::vector<std::pair<uint16_t, const GLYPH_LAYOUT*>> caretGlyphs;
  uint32_t carets = 0;
  const int32_t count = std::min(font->GlyphCount(), 0x10000);
  for (int32_t g = 0; g < count; ++g) {
    const GLYPH* glyph = font->GetGlyph(g);
    const GLYPH_LAYOUT* layout = glyph != nullptr ? glyph->layout : nullptr;
    const uint16_t c = glyph != nullptr ? static_cast<uint16_t>(glyph->glyphClass) : 0;
    if (c != 0) {
      if (!runs.empty() && runs.back().last + 1 == g && runs.back().glyphClass == c) {
        runs.back().last = static_cast<uint16_t>(g);
      } else {
        runs.push_back({static_cast<uint16_t>(g), static_cast<uint16_t>(g), c});
      }
    }
    if (layout != nullptr && layout->carets.count > 0) {
      caretGlyphs.emplace_back(static_cast<uint16_t>(g), layout);
      carets += static_cast<uint32_t>(layout->carets.count);
    }
  }
  const bool classes = (flags & 0x0001) != 0, caretList = (flags & 0x0004) != 0;
  uint32_t parts = (classes ? 4 + 6 * static_cast<uint32_t>(runs.size()) : 0) +
                   (caretList ? 8 + 6 * static_cast<uint32_t>(caretGlyphs.size()) + 6 * carets : 0);
  if (size != nullptr) *size = parts;
  if (parts == 0 || (runs.empty() && caretGlyphs.empty()) || 10 + parts > 0xFFFF) return {};
  std::vector<uint8_t> table(10 + parts, 0);
  auto put16 = [&](size_t at, uint32_t v) {
    table[at] = static_cast<uint8_t>(v >> 8);
    table[at + 1] = static_cast<uint8_t>(v);
  };
  put16(0, 1);  // version 0x00010000
  size_t at = 10;
  if (classes && !runs.empty()) {
    put16(4, 10);
    put16(at, 2);
    put16(at + 2, static_cast<uint32_t>(runs.size()));
    at += 4;
    for (const Run& r : runs) {
      put16(at, r.first);
      put16(at + 2, r.last);
      put16(at + 4, r.glyphClass);
      at += 6;
    }
  }
  if (caretList && !caretGlyphs.empty()) {
    const size_t list = at;
    const auto n = static_cast<uint32_t>(caretGlyphs.size());
    put16(8, static_cast<uint32_t>(list));
    put16(list, 2 * (2 + n));
    put16(list + 2, n);
    const size_t coverage = list + 4 + 2 * n;
    put16(coverage, 1);
    put16(coverage + 2, n);
    size_t glyphAt = coverage + 4 + 2 * n;
    for (uint32_t i = 0; i < n; ++i) {
      const auto& [g, layout] = caretGlyphs[i];
      put16(coverage + 4 + 2 * i, g);
      put16(list + 4 + 2 * i, static_cast<uint32_t>(glyphAt - list));
      const auto k = static_cast<uint32_t>(layout->carets.count);
      put16(glyphAt, k);
      for (uint32_t j = 0; j < k; ++j) {
        put16(glyphAt + 2 + 2 * j, 2 * (k + 1 + 2 * j));
        put16(glyphAt + 2 * (k + 1 + 2 * j), 1);
        put16(glyphAt + 2 * (k + 1 + 2 * j) + 2, static_cast<uint16_t>(layout->carets.data[j].value));
      }
      glyphAt += 2 + 6 * k;
    }
  }
  if (size != nullptr) *size = static_cast<uint32_t>(table.size());
  return table;
}

int32_t OT_DATA::KernNameFromFont(const FONT* font, char* out, int32_t length, const char* vendor, bool force) {
  if (out == nullptr || length <= 0) return 0;
  out[0] = 0;
  if (font == nullptr) return 0;
  return font->BuildUniqueID(out, length, vendor, force ? 1 : 0) + 1;
}

}  // namespace fontlib::layout
