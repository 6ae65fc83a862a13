// Kerning over all the glyphs of a font, for either pair list: counts, tests, clearing,
// removal of small values and the cut to the strongest pairs.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/font/pair_values.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/glyph.h"

namespace fontlib {

namespace {

const ITEMARRAY<int32_t>& Partners(const GLYPH* g, int list) { return list == 0 ? g->firstPairs : g->secondPairs; }

bool HasValues(const GLYPH* g, int list) { return (list == 0 ? g->firstValues : g->secondValues) != nullptr; }

void RemoveEmpty(GLYPH* g, int list) {
  if (list == 0) {
    g->RemoveEmptyPairs();
  } else {
    g->RemoveEmptyPairs2();
  }
}

}  // namespace

int32_t FONT::CountPairs(int list, int32_t master) const {
  int32_t n = 0;
  for (int32_t i = 0; i < glyphs->count; ++i) {
    const GLYPH* g = glyphs->data[i];
    if (g == nullptr || !HasValues(g, list) || master < 0 || master >= g->masters) continue;
    for (int32_t p = 0; p < Partners(g, list).count; ++p) {
      const int16_t* v = PairValues(g, list, p);
      if (v != nullptr && v[master] != 0) ++n;
    }
  }
  return n;
}

int FONT::AnyKerning(int list) const {
  for (int32_t i = 0; i < glyphs->count; ++i) {
    const GLYPH* g = glyphs->data[i];
    if (g == nullptr) continue;
    for (int32_t p = 0; p < Partners(g, list).count; ++p) {
      const int16_t* v = PairValues(g, list, p);
      for (int32_t m = 0; v != nullptr && m < g->masters; ++m) {
        if (v[m] != 0) return 1;
      }
    }
  }
  return 0;
}

int32_t FONT::CountPartner(int list, int32_t partner) const {
  int32_t n = 0;
  for (int32_t i = 0; i < glyphs->count; ++i) {
    const GLYPH* g = glyphs->data[i];
    if (g == nullptr) continue;
    const ITEMARRAY<int32_t>& partners = Partners(g, list);
    n += static_cast<int32_t>(std::count(partners.data, partners.data + partners.count, partner));
  }
  return n;
}

int32_t FONT::FindPairsWithPartner(int32_t partner, ITEMARRAY<int32_t>* found, ITEMARRAY<int16_t>* values) const {
  if (values == nullptr || found == nullptr) return 0;
  found->Clear();
  values->Clear();
  for (int32_t i = 0; i < glyphs->count; ++i) {
    const GLYPH* g = glyphs->data[i];
    if (g == nullptr) continue;
    int32_t p = g->FindKerningPair(partner);
    const int16_t* v = PairValues(g, 0, p);
    if (p < 0 || v == nullptr) continue;
    found->Append(&i, 1);
    // Entries of the values list hold one value per master of the list's entry size.
    std::vector<int16_t> entry(static_cast<size_t>(std::max<int32_t>(values->itemsPerEntry, 1)), 0);
    for (int32_t m = 0; m < g->masters && m < static_cast<int32_t>(entry.size()); ++m) entry[static_cast<size_t>(m)] = v[m];
    values->Append(entry.data(), 1);
  }
  return found->count;
}

int32_t FONT::ClearPairs(int list) {
  for (int32_t i = 0; i < glyphs->count; ++i) {
    GLYPH* g = glyphs->data[i];
    if (g == nullptr) continue;
    if (list == 0) {
      g->ClearFirstPairs();
    } else {
      g->ClearSecondPairs();
    }
    g->SetModified(1);
  }
  return glyphs->count;
}

int32_t FONT::ClearMasterPairs(int list, int32_t master) {
  for (int32_t i = 0; i < glyphs->count; ++i) {
    GLYPH* g = glyphs->data[i];
    if (g == nullptr || Partners(g, list).count == 0) continue;
    if (list == 0) {
      g->ClearMasterValues(master);
    } else {
      g->ClearMasterValues2(master);
    }
  }
  return glyphs->count;
}

int32_t FONT::RemoveSmallPairs(int list, int32_t threshold, int32_t master) {
  int32_t first = master < 0 ? 0 : master;
  int32_t last = master < 0 ? design->Masters() - 1 : master;
  for (int32_t i = 0; i < glyphs->count; ++i) {
    GLYPH* g = glyphs->data[i];
    if (g == nullptr || !HasValues(g, list)) continue;
    for (int32_t p = 0; p < Partners(g, list).count; ++p) {
      int16_t* v = PairValues(g, list, p);
      for (int32_t m = first; v != nullptr && m <= last && m < g->masters; ++m) {
        if (std::abs(static_cast<int32_t>(v[m])) < threshold && v[m] != 0) {
          v[m] = 0;
          g->SetModified(1);
        }
      }
    }
  }
  for (int32_t i = 0; i < glyphs->count; ++i) {
    if (glyphs->data[i] != nullptr) RemoveEmpty(glyphs->data[i], list);
  }
  SetModified(1);
  return glyphs->count;
}

void FONT::KeepStrongestPairs(int list, int32_t limit, int32_t master) {
  // Fewer pairs listed than the limit means fewer counted: the values need not be read.
  int64_t listedPairs = 0;
  for (int32_t i = 0; i < glyphs->count; ++i) {
    if (const GLYPH* g = glyphs->data[i]) listedPairs += std::max(Partners(g, list).count, 0);
  }
  if (listedPairs < limit || CountPairs(list, master) < limit) return;
  struct Listed {
    int32_t value;
    int32_t glyph;
    int32_t pair;
  };
  std::vector<Listed> listed;
  for (int32_t i = 0; i < glyphs->count; ++i) {
    GLYPH* g = glyphs->data[i];
    if (g == nullptr || !HasValues(g, list) || master < 0 || master >= g->masters) continue;
    for (int32_t p = 0; p < Partners(g, list).count; ++p) {
      const int16_t* v = PairValues(g, list, p);
      if (v != nullptr && v[master] != 0) listed.push_back({v[master], i, p});
    }
  }
  if (static_cast<int32_t>(listed.size()) > limit) {
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Listed& a, const Listed& b) { return std::abs(a.value) > std::abs(b.value); });
    for (size_t k = static_cast<size_t>(std::max(limit, 0)); k < listed.size(); ++k) listed[k].value = 0;
    for (const Listed& e : listed) {
      GLYPH* g = glyphs->data[e.glyph];
      PairValues(g, list, e.pair)[master] = static_cast<int16_t>(e.value);
      g->SetModified(1);
    }
  }
  for (int32_t i = 0; i < glyphs->count; ++i) {
    if (glyphs->data[i] != nullptr) RemoveEmpty(glyphs->data[i], list);
  }
  SetModified(1);
}

}  // namespace fontlib
