// What a Type 1 import adds after the dictionary walk: master names, the values every FONT
// carries (TrueType block, style flags, year, sorted zones, standard stems), components for
// seac glyphs, and the horizontal scale of a non-square font matrix.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/formats/ps_hint_values.h"
#include "fontlib/formats/t1_import.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"

namespace fontlib::Type1Reader {

namespace {

int32_t GlyphNamed(const FONT* font, const char* name) {
  if (name == nullptr) return -1;
  for (int32_t i = 0; i < font->glyphs->count; ++i) {
    const GLYPH* g = font->glyphs->data[i];
    if (g != nullptr && g->GetName() != nullptr && std::strcmp(g->GetName(), name) == 0) return i;
  }
  return -1;
}

}  // namespace

void NameMasters(FONT* font, int32_t masters) {
  MM_DESIGN* design = font->design;
  if (masters > 1) {
    for (int32_t m = 0; m < design->Masters(); ++m) {
      design->masters[m].ordinal = m + 1;
      design->MMInstanceName(m);
    }
  } else {
    std::snprintf(design->masters[0].name, sizeof design->masters[0].name, "Untitled");
  }
}

void FinishFont(FONT* font, const T1_IMPORT& state) {
  FONT_INFO& info = font->info;
  const int32_t masters = font->design->Masters();
  // The embedding value read from the font outlives the reset of the TrueType block.
  int32_t fsType = font->ttInfo.fsType;
  font->ttInfo.Reset(info.unitsPerEm);  // also dates the font now (counted from 1904)
  font->ttInfo.fsType = fsType;
  info.UpdateStyleFlags();
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  info.year = static_cast<uint16_t>(utc.tm_year + 1900);
  const int32_t blueCounts[] = {info.blueValuesCount, info.otherBluesCount, info.familyBluesCount, info.familyOtherBluesCount};
  int32_t* (*blues[])(MASTER_INFO&) = {
      [](MASTER_INFO& r) { return r.blueValues; }, [](MASTER_INFO& r) { return r.otherBlues; },
      [](MASTER_INFO& r) { return r.familyBlues; }, [](MASTER_INFO& r) { return r.familyOtherBlues; }};
  const int32_t blueRooms[] = {14, 10, 14, 10};
  for (int k = 0; k < 4; ++k) SortMasterArrays(font, blues[k], std::clamp(blueCounts[k], 0, blueRooms[k]), masters);
  FinishStemSnap(font, &MASTER_INFO::stdHW, [](MASTER_INFO& r) { return r.stemSnapH; }, &FONT_INFO::stemSnapHCount,
                 state.haveStdHW, false, &font->ttInfo.hStems, "Y: %d", masters);
  FinishStemSnap(font, &MASTER_INFO::stdVW, [](MASTER_INFO& r) { return r.stemSnapV; }, &FONT_INFO::stemSnapVCount,
                 state.haveStdVW, false, &font->ttInfo.vStems, "X: %d", masters);
  font->storedWeights.masters = info.weights.masters;
}

void MakeSeacComponents(FONT* font, const T1_PARSER& parser) {
  ENCODING standard;
  LoadEncodingByNumber(LibraryEncodingFiles(), &standard, 2, 1);
  const int32_t count = font->glyphs->count;
  auto resolve = [&](uint16_t code) -> int32_t {
    if (parser.paraTypeSeac) return code < count ? code : -1;
    return code < 256 ? GlyphNamed(font, standard.NameAt(code)) : -1;
  };
  const SEAC_TABLE& seacs = parser.seacs;
  for (const auto& [i, seac] : seacs.Records()) {
    if (i >= count) break;
    GLYPH* glyph = font->glyphs->data[i];
    if (glyph == nullptr) continue;
    int32_t base = resolve(seac.bchar);
    int32_t accent = resolve(seac.achar);
    if (base < 0 || accent < 0) continue;
    if (glyph->components == nullptr) glyph->components = new GlyphComponents();
    COMPONENT baseComponent, accentComponent;
    baseComponent.Init();
    accentComponent.Init();
    baseComponent.glyph = base;
    accentComponent.glyph = accent;
    for (int32_t m = 0; m < glyph->masters && m < kT1MaxMasters; ++m) {
      const int32_t sbx = seacs.SideBearing(i, m);
      if (!parser.paraTypeSeac) {
        accentComponent.offsets[m] = SHORTPOINT(seac.adx[m] + sbx - seac.asb[m], seac.ady[m]);
        continue;
      }
      int32_t baseSbx = seacs.SideBearing(base, m);
      int32_t accentSbx = seacs.SideBearing(accent, m);
      int32_t shift = sbx - baseSbx - (seac.adx[m] < 0 ? seac.adx[m] : 0);
      if (shift != 0) baseComponent.offsets[m] = SHORTPOINT(shift, 0);
      accentComponent.offsets[m] = SHORTPOINT(shift + seac.adx[m] + baseSbx - accentSbx, seac.ady[m]);
    }
    glyph->components->Append(&baseComponent, 1);
    glyph->components->Append(&accentComponent, 1);
  }
}

void ScaleGlyphs(FONT* font, double scale) {
  if (scale == 1.0 || !std::isfinite(scale)) return;
  for (int32_t i = 0; i < font->glyphs->count; ++i) {
    GLYPH* glyph = font->glyphs->data[i];
    if (glyph == nullptr) continue;
    for (int32_t m = 0; m < glyph->masters; ++m) {
      if (glyph->nodeCount > 0) glyph->ScalePoints(m, scale, 1.0, 0, glyph->nodeCount - 1);
      glyph->advances[m].x = static_cast<int16_t>(std::clamp(RoundToInt(glyph->advances[m].x * scale), -32768, 32767));
    }
  }
}

}  // namespace fontlib::Type1Reader
