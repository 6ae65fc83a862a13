// Alignment zones (BlueValues, OtherBlues) and vertical metrics of a font's masters, from
// the boxes of Latin, Greek and Cyrillic reference letters. A zone pass works on a table of
// values per master: a flat pass collects the flat letters' height, an overshoot pass the
// round letters' height when it lies within 30 % above the flat one.
#include <algorithm>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/glyph.h"

namespace fontlib {

namespace {

struct ReferenceGlyph {
  int group;
  const char* name;
  int32_t value;
};

constexpr ReferenceGlyph kZoneGlyphs[] = {
#define ZONE_GLYPH(group, name, value) {group, name, value},
#include "fontlib/font/zone_reference_glyphs.def"
#undef ZONE_GLYPH
};

constexpr ReferenceGlyph kMetricsGlyphs[] = {
#define METRICS_GLYPH(bit, name) {bit, name, -1},
#include "fontlib/font/vertical_metrics_glyphs.def"
#undef METRICS_GLYPH
};

enum Group { kRoundCapitalBottoms, kFlatLower, kRoundLower, kFlatCapitals, kRoundCapitals, kFlatDescenders, kRoundDescenders };

constexpr int32_t kValues = 20;
constexpr double kLargestOvershoot = 0.3;

// Bottom or top of every present reference glyph of a group, per master.
struct Extent {
  std::vector<BOX> boxes;  // one per master
};

class ZoneTable {
 public:
  ZoneTable(FONT* font) : font_(font), masters_(font->design->Masters()), v_(static_cast<size_t>(masters_)) {
    for (auto& row : v_) row.assign(kValues, 0);
  }

  // The extents of the present glyphs of a group.
  std::vector<Extent> Group(int group) {
    std::vector<Extent> out;
    for (const ReferenceGlyph& r : kZoneGlyphs) {
      if (r.group != group) continue;
      const GLYPH* g = font_->FindGlyphByNameOrUnicode(r.name, r.value);
      if (g == nullptr || !g->HasParts(kPartDrawable)) continue;
      Extent e;
      for (int32_t m = 0; m < masters_; ++m) {
        BOX box;
        const GLYPH_LIST list{font_->glyphs->data, font_->GlyphCount()};
        g->GetBounds(m, &box, &list, 0.0, 0);
        e.boxes.push_back(box);
      }
      out.push_back(e);
    }
    return out;
  }

  int32_t& At(int32_t m, int32_t i) { return v_[static_cast<size_t>(m)][static_cast<size_t>(i)]; }

  bool FlatPass(int group) {
    bool found = false;
    for (const Extent& e : Group(group)) {
      for (int32_t m = 0; m < masters_; ++m) {
        At(m, n) = std::max<int32_t>(At(m, n), e.boxes[static_cast<size_t>(m)].max.y);
        found |= At(m, n) > 0;
      }
    }
    return found;
  }

  void OvershootPass(int group) {
    std::vector<Extent> present = Group(group);
    if (present.empty() || n + 1 >= kValues) return;
    ++n;
    for (const Extent& e : present) {
      for (int32_t m = 0; m < masters_; ++m) {
        int32_t p = At(m, n - 1);
        int32_t t = e.boxes[static_cast<size_t>(m)].max.y;
        bool tooHigh = p == 0 ? t > 0 : static_cast<double>(t - p) / p > kLargestOvershoot;
        At(m, n) = t < p || tooHigh ? p : std::max(At(m, n), t);
      }
    }
    ++n;
  }

  FONT* font_;
  int32_t masters_;
  std::vector<std::vector<int32_t>> v_;
  int32_t n = 0;
};

}  // namespace

GLYPH* FONT::FindGlyphByNameOrUnicode(const char* name, int32_t value) {
  int32_t index = -1;
  if (FindGlyph(name, &index, 0)) return GetGlyph(index);
  return value >= 0 ? GetGlyph(FindGlyphByUnicode(value)) : nullptr;
}

void FONT::MeasureAlignmentZones() {
  if (info.blueValuesCount > 0) return;
  ZoneTable t(this);
  int32_t masterCount = t.masters_;
  int32_t lowest = -(static_cast<int32_t>(info.unitsPerEm) * 30) / 1000;
  for (const Extent& e : t.Group(kRoundCapitalBottoms)) {
    for (int32_t m = 0; m < masterCount; ++m) {
      int32_t bottom = e.boxes[static_cast<size_t>(m)].min.y;
      if (bottom >= lowest) t.At(m, 0) = std::min(t.At(m, 0), bottom);
    }
  }
  t.n = 2;
  if (t.FlatPass(kFlatLower)) t.OvershootPass(kRoundLower);
  if (t.FlatPass(kFlatCapitals)) t.OvershootPass(kRoundCapitals);
  for (int32_t m = 0; m < masterCount; ++m) std::sort(t.v_[static_cast<size_t>(m)].begin(), t.v_[static_cast<size_t>(m)].begin() + t.n);
  // Pairs that touch in any master merge.
  std::vector<int32_t> retained = {0};
  for (int32_t i = 1; i < t.n / 2; ++i) {
    int32_t last = retained.back();
    bool touches = false;
    for (int32_t m = 0; m < masterCount; ++m) touches |= t.At(m, 2 * i) == t.At(m, 2 * last + 1);
    if (touches) {
      for (int32_t m = 0; m < masterCount; ++m) t.At(m, 2 * last + 1) = t.At(m, 2 * i + 1);
    } else {
      for (int32_t m = 0; m < masterCount; ++m) {
        t.At(m, 2 * static_cast<int32_t>(retained.size())) = t.At(m, 2 * i);
        t.At(m, 2 * static_cast<int32_t>(retained.size()) + 1) = t.At(m, 2 * i + 1);
      }
      retained.push_back(static_cast<int32_t>(retained.size()));
    }
  }
  int32_t n = 2 * static_cast<int32_t>(retained.size());
  for (int32_t m = 0; m < masterCount; ++m) {
    for (int32_t i = 0; i < n && i < 14; ++i) masters.records[m].blueValues[i] = t.At(m, i);
  }
  info.blueValuesCount = std::min(n, 14);
  if (info.otherBluesCount > 0) return;
  ZoneTable d(this);
  bool found = false;
  for (const Extent& e : d.Group(kFlatDescenders)) {
    for (int32_t m = 0; m < masterCount; ++m) {
      d.At(m, 0) = std::min<int32_t>(d.At(m, 0), e.boxes[static_cast<size_t>(m)].min.y);
      found |= d.At(m, 0) < 0;
    }
  }
  if (found) {
    for (const Extent& e : d.Group(kRoundDescenders)) {
      for (int32_t m = 0; m < masterCount; ++m) {
        int32_t p = d.At(m, 0);
        int32_t b = e.boxes[static_cast<size_t>(m)].min.y;
        bool tooDeep = p == 0 ? b != 0 : static_cast<double>(b - p) / p > kLargestOvershoot;
        d.At(m, 1) = b > p || tooDeep ? p : std::min(d.At(m, 1), b);
      }
    }
    for (int32_t m = 0; m < masterCount; ++m) {
      int32_t a = d.At(m, 0), b = d.At(m, 1);
      masters.records[m].otherBlues[0] = std::min(a, b);
      masters.records[m].otherBlues[1] = std::max(a, b);
    }
    info.otherBluesCount = 2;
  }
  SetModified(1);
}

void FONT::MeasureVerticalMetrics(int32_t master, uint16_t options) {
  MASTER_INFO* record = GetMasterRecord(master);
  if (record == nullptr) return;
  struct Field {
    uint16_t bit;
    int32_t MASTER_INFO::*member;
    bool lowest;
  } const fields[] = {{1, &MASTER_INFO::ascender, false},
                      {2, &MASTER_INFO::descender, true},
                      {4, &MASTER_INFO::xHeight, false},
                      {8, &MASTER_INFO::capHeight, false}};
  for (const Field& f : fields) {
    if (!(options & f.bit)) continue;
    int32_t extreme = 0;
    for (const ReferenceGlyph& r : kMetricsGlyphs) {
      if (r.group != f.bit) continue;
      const GLYPH* g = FindGlyphNamed(r.name);
      if (g == nullptr || !g->HasParts(kPartDrawable)) continue;
      BOX box;
      const GLYPH_LIST list{glyphs->data, glyphs->count};
      g->GetBounds(master, &box, &list, 0.0, 0);
      if (box.IsEmpty()) continue;
      extreme = f.lowest ? std::min<int32_t>(extreme, box.min.y) : std::max<int32_t>(extreme, box.max.y);
    }
    if (f.lowest ? extreme < 0 : extreme > 0) {
      record->*f.member = extreme;
      SetModified(1);
    }
  }
}

}  // namespace fontlib
