// The font's operations on its TrueType information block: named zones from the master
// blue values, the autohinter's zones, and dropping TrueType data after an em change.
#include <cstdio>

#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"

namespace fontlib {

namespace {

// top - bottom as a zone keeps it (16 bits), without overflowing for values read from files.
int32_t ZoneWidth(int32_t bottom, int32_t top) {
  return static_cast<int32_t>(static_cast<uint32_t>(top) - static_cast<uint32_t>(bottom));
}

TT_ZONE MakeZone(int32_t position, int32_t width, const char* format, int32_t number) {
  TT_ZONE zone;
  zone.Clear();
  zone.position = static_cast<int16_t>(position);
  zone.width = static_cast<int16_t>(width);
  std::snprintf(zone.name, sizeof zone.name, format, number);
  return zone;
}

int32_t Pairs(int32_t count, int32_t size) {
  int32_t n = count < 0 ? 0 : (count > size ? size : count);
  return n / 2;
}

}  // namespace

void FONT::BuildAlignmentZones() {
  ttInfo.topZones.Clear();
  ttInfo.bottomZones.Clear();
  const MASTER_INFO& r = masters.records[0];
  for (int32_t i = 0; i < Pairs(info.blueValuesCount, 14); ++i) {
    int32_t bottom = r.blueValues[2 * i], top = r.blueValues[2 * i + 1];
    int32_t width = ZoneWidth(bottom, top);
    if (i == 0) {
      TT_ZONE zone = MakeZone(top, width, "b: %d", 0);
      ttInfo.bottomZones.Append(&zone, 1);
    } else {
      TT_ZONE zone = MakeZone(bottom, width, "t: %d", ttInfo.topZones.count);
      ttInfo.topZones.Append(&zone, 1);
    }
  }
  for (int32_t i = 0; i < Pairs(info.otherBluesCount, 10); ++i) {
    int32_t bottom = r.otherBlues[2 * i], top = r.otherBlues[2 * i + 1];
    TT_ZONE zone = MakeZone(top, ZoneWidth(bottom, top), "b: %d", ttInfo.bottomZones.count);
    ttInfo.bottomZones.Append(&zone, 1);
  }
}

int32_t FONT::GetAutohintZones(int32_t* pairs, int32_t room, int32_t master) const {
  if (master < 0 || master > 15) master = 0;
  const MASTER_INFO& r = masters.records[master];
  int32_t n = 0;
  auto add = [&](int32_t position, int32_t width) {
    if (n >= room) return;  // never past the caller's room
    pairs[2 * n] = position;
    pairs[2 * n + 1] = width;
    ++n;
  };
  for (int32_t i = 0; i < Pairs(info.blueValuesCount, 14); ++i) {
    int32_t bottom = r.blueValues[2 * i], top = r.blueValues[2 * i + 1];
    if (i == 0) {
      add(bottom, top - bottom);
    } else {
      add(top, bottom - top);
    }
  }
  for (int32_t i = 0; i < Pairs(info.otherBluesCount, 10); ++i) {
    add(r.otherBlues[2 * i], r.otherBlues[2 * i + 1] - r.otherBlues[2 * i]);
  }
  return n;
}

void FONT::ResetTrueTypeData() {
  ttInfo.ChangeUnitsPerEm(info.unitsPerEm);
  for (int32_t i = 0; i < glyphs->count; ++i) {
    GLYPH* glyph = glyphs->data[i];
    if (glyph == nullptr || !glyph->HasParts(kPartTrueTypeGlyph)) continue;
    glyph->ClearTrueTypeGlyph();
    glyph->SetModified(1);
  }
  SetModified(1);
}

int FONT::HasTrueTypeHints(const int32_t* glyphList) const {
  if (!ttInfo.prep.empty() || !ttInfo.fpgm.empty() || !ttInfo.cvt.empty()) return 1;
  auto hinted = [this](int32_t index) {
    const GLYPH* g = GetGlyph(index);
    return g != nullptr && g->HasParts(kPartTrueTypeInstructions);
  };
  if (glyphList == nullptr) {
    for (int32_t i = 0; i < glyphs->count; ++i) {
      if (hinted(i)) return 1;
    }
    return 0;
  }
  for (int32_t k = 1; k <= glyphList[0]; ++k) {
    if (hinted(glyphList[k])) return 1;
  }
  return 0;
}

}  // namespace fontlib
