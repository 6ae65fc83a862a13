#include "fontlib/formats/ps_hint_values.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fontlib/glyph/autohint.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"

namespace fontlib {

void UpdateGlyphHintFlags(GLYPH* glyph) {
  glyph->flags &= ~(kGlyphStemConflict | kGlyphHasProgram);
  if (glyph->hints == nullptr) return;
  if (HasConflictingHints(glyph)) {
    glyph->flags |= kGlyphStemConflict;
  } else if (glyph->hints->program.count > 0) {
    glyph->flags |= kGlyphHasProgram;
  }
}

void SortMasterArrays(FONT* font, MasterArray values, int32_t count, int32_t masters) {
  for (int32_t m = 0; m < masters; ++m) {
    int32_t* v = values(font->masters.records[m]);
    std::sort(v, v + count);
  }
}

void FinishStemSnap(FONT* font, int32_t MASTER_INFO::*standard, MasterArray snap, int32_t FONT_INFO::*count,
                    bool haveStandard, bool dropRepeats, ITEMARRAY<TT_STEM>* out, const char* label, int32_t masters) {
  constexpr int32_t kRoom = 12;
  MASTER_INFO* records = font->masters.records;
  int32_t& n = font->info.*count;
  n = std::clamp(n, 0, kRoom);
  auto equalEverywhere = [&](int32_t s, auto value) {
    for (int32_t m = 0; m < masters; ++m) {
      if (snap(records[m])[s] != value(m)) return false;
    }
    return true;
  };
  if (n > 0) {
    SortMasterArrays(font, snap, n, masters);
    if (dropRepeats && n > 1) {
      int32_t kept = 1;
      for (int32_t s = 1; s < n; ++s) {
        if (equalEverywhere(s, [&](int32_t m) { return snap(records[m])[kept - 1]; })) continue;
        for (int32_t m = 0; m < masters; ++m) snap(records[m])[kept] = snap(records[m])[s];
        ++kept;
      }
      n = kept;
    }
    if (haveStandard) {
      for (int32_t s = 0; s < n; ++s) {
        if (!equalEverywhere(s, [&](int32_t m) { return records[m].*standard; })) continue;
        for (int32_t m = 0; m < masters; ++m) std::memmove(snap(records[m]) + s, snap(records[m]) + s + 1, sizeof(int32_t) * static_cast<size_t>(n - s - 1));
        --n;
        break;
      }
      // A full array drops its last value to make room.
      int32_t keep = std::min(n, kRoom - 1);
      for (int32_t m = 0; m < masters; ++m) {
        int32_t* v = snap(records[m]);
        std::memmove(v + 1, v, sizeof(int32_t) * static_cast<size_t>(keep));
        v[0] = records[m].*standard;
      }
      n = keep + 1;
    }
  } else if (haveStandard) {
    for (int32_t m = 0; m < masters; ++m) snap(records[m])[0] = records[m].*standard;
    n = 1;
  }
  for (int32_t s = 0; s < n; ++s) {
    TT_STEM stem;
    stem.Clear();
    int32_t width = snap(records[0])[s];
    stem.Init(static_cast<uint16_t>(std::clamp(width, 0, 0xFFFF)), 1000);
    std::snprintf(stem.name, sizeof stem.name, label, width);
    out->Append(&stem, 1);
  }
}

}  // namespace fontlib
