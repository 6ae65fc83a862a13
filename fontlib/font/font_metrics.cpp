#include "fontlib/font/font_metrics.h"

#include <algorithm>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/generation_options.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/glyph/view_context.h"
#include "fontlib/outline/numeric.h"

namespace fontlib {

namespace {

constexpr int32_t kEncodingCodes = 256;
constexpr int32_t kDefaultEncodingNumber = 1;
// With a glyph list, entry p (after the first) is named from the standard encoding at p + 63.
constexpr int32_t kListNameCodeBase = 63;

int32_t Scaled(double v, double r) { return RoundToInt(v * r); }

void ScaleAll(int32_t* values, int32_t count, int32_t room, double r) {
  for (int32_t i = 0; i < std::clamp(count, 0, room); ++i) values[i] = Scaled(values[i], r);
}

SHORTPOINT ScaledPoint(const SHORTPOINT& p, double r) {
  return SHORTPOINT(LowShort(Scaled(p.x, r)), LowShort(Scaled(p.y, r)));
}

// The blend of n per-master values with the x weights; masters beyond n count as absent.
int16_t BlendValues(const MM_WEIGHTS& w, const int16_t* values, int32_t n) {
  double sum = 0.0;
  for (int32_t m = 0; m < std::min({w.masters, n, 16}); ++m) sum += values[m] * w.x[m];
  return LowShort(RoundToInt(sum));
}

// The factor from `units` per em to the record's.
double ToRecordUnits(int32_t units) { return units > 0 ? static_cast<double>(FONTMETRICS::kUnitsPerEm) / units : 1.0; }

void ScaleMasterRecord(MASTER_INFO* m, const FONT_INFO& counts, double r) {
  ScaleAll(m->blueValues, counts.blueValuesCount, 14, r);
  ScaleAll(m->otherBlues, counts.otherBluesCount, 10, r);
  ScaleAll(m->familyBlues, counts.familyBluesCount, 14, r);
  ScaleAll(m->familyOtherBlues, counts.familyOtherBluesCount, 10, r);
  ScaleAll(m->stemSnapH, counts.stemSnapHCount, 12, r);
  ScaleAll(m->stemSnapV, counts.stemSnapVCount, 12, r);
  for (int32_t* v : {&m->stdHW, &m->stdVW, &m->avgWidth, &m->maxWidth, &m->blueShift, &m->blueFuzz, &m->ascender,
                     &m->descender, &m->xHeight, &m->capHeight}) {
    *v = Scaled(*v, r);
  }
  m->blueScale *= r;
}

}  // namespace

CHARMETRICS::CHARMETRICS() = default;

void CHARMETRICS::Clear() {
  FreeAndNull(&name);
  pairs.Clear();
  box.SetEmpty();
  width = 0;
}

void CHARMETRICS::SetName(const char* text) { SetString(&name, text); }

int32_t CHARMETRICS::FindPair(int32_t partner) const {
  for (int32_t i = 0; i < pairs.count; ++i) {
    if (pairs.data[i].x == partner) return i;
  }
  return -1;
}

int32_t CHARMETRICS::GetPairValue(int32_t partner) const {
  int32_t at = FindPair(partner);
  return at >= 0 ? pairs.data[at].y : 0;
}

void CHARMETRICS::SetPairValue(int32_t partner, int32_t value) {
  int32_t at = FindPair(partner);
  if (at >= 0) {
    if (value == 0) {
      pairs.Remove(at, 1, false);
    } else {
      pairs.data[at].y = value;
    }
  } else if (value != 0) {
    POINT pair(partner, value);
    pairs.Append(&pair, 1);
  }
}

FONTMETRICS::FONTMETRICS() {
  master.Zero();
  LoadEncodingByNumber(LibraryEncodingFiles(), &encoding, kDefaultEncodingNumber, 1);
  encodingSize = encoding.Count();
}

FONTMETRICS::FONTMETRICS(FONT* font, const MM_WEIGHTS* weights, int suffixes) {
  master.Zero();
  LoadEncodingByNumber(LibraryEncodingFiles(), &encoding, kDefaultEncodingNumber, 1);
  FillFromFont(font, weights, suffixes, nullptr);
}

FONTMETRICS::FONTMETRICS(FONT* font, const MM_WEIGHTS* weights, const int32_t* glyphList) {
  master.Zero();
  FillFromFont(font, weights, 0, glyphList);
}

FONTMETRICS::~FONTMETRICS() {
  ClearGlyphs();
  FreeAndNull(&defaultGlyphName);
}

void FONTMETRICS::ClearGlyphs() {
  for (int32_t i = 0; i < glyphs.count; ++i) delete glyphs.data[i];
  glyphs.Clear();
}

void FONTMETRICS::FillFromFont(FONT* font, const MM_WEIGHTS* weights, int suffixes, const int32_t* glyphList) {
  if (font == nullptr) return;
  const double r = ToRecordUnits(font->info.unitsPerEm);
  const double t = ToRecordUnits(font->ttInfo.unitsPerEm);
  const MM_WEIGHTS w = weights != nullptr ? *weights : font->info.weights;

  if (glyphList != nullptr) {
    LoadEncodingByNumber(LibraryEncodingFiles(), &encoding, kStandardEncodingNumber, 1);
  } else if (font->type == kCodeMapEncoding) {
    if (font->encoding != nullptr) encoding.Assign(font->encoding);
    encodingKind = font->encodingKind;
  } else {
    encoding.Reset();
    for (int32_t code = 0; code < kEncodingCodes; ++code) {
      const GLYPH* glyph = font->GetGlyph(font->GlyphForCode(code));
      if (glyph != nullptr) encoding.SetName(code, glyph->GetName());
    }
    encodingKind = 0;
  }

  info.Assign(font->info);
  // Every value below is in thousandths of the em, whatever the font's units.
  info.unitsPerEm = kUnitsPerEm;
  font->ComputeAverageWidth(-1);
  SetString(&defaultGlyphName, font->defaultGlyphName);
  font->masters.Blend(&master, w);
  ScaleMasterRecord(&master, info, r);
  internalLeading = RoundToInt(font->ttInfo.typoLineGap * t);

  if (suffixes) {
    char name[256];
    font->design->InstanceFontName(name, sizeof name, font->info.fontName, w, "_");
    for (char** field : {&info.fontName, &info.msMenuName, &info.appleName}) SetString(field, name);
    font->design->InstanceFontName(name, sizeof name, font->info.fullName, w, " ");
    SetString(&info.fullName, name);
  }
  char word[64];
  font->InstanceWeightWord(word, sizeof word, &w);
  SetString(&info.weightWord, word);
  master.fontBBox.SetEmpty();

  ClearGlyphs();
  const int32_t fontGlyphs = font->GlyphCount();
  const int32_t count = glyphList != nullptr ? std::max(glyphList[0], 0) : fontGlyphs;
  const GLYPH_LIST list{font->glyphs->data, fontGlyphs};
  // The record position of every font glyph, for the kerning partners.
  std::vector<int32_t> positions(static_cast<size_t>(fontGlyphs), -1);
  for (int32_t k = 0; k < count; ++k) {
    const int32_t g = glyphList != nullptr ? glyphList[k + 1] : k;
    GLYPH notdef(1);
    const GLYPH* glyph = &notdef;
    if (glyphList != nullptr && k == 0) {
      notdef.advances[0].x = LowShort(RoundToInt(font->info.unitsPerEm / 2.0));
    } else {
      glyph = font->GetGlyph(g);
    }
    if (glyph == nullptr) continue;
    auto* metrics = new CHARMETRICS();
    if (glyphList == nullptr) {
      metrics->SetName(glyph->GetName());
    } else {
      metrics->SetName(k == 0 ? ".notdef" : encoding.NameAt(k + kListNameCodeBase));
    }
    metrics->width = Scaled(w.BlendShortPoint(glyph->advances, glyph->masters).x, r);
    BOX box(0, 0, 0, 0);
    if (glyph->nodeCount > 0 || glyph->HasParts(kPartComponents)) {
      VIEW_CONTEXT view;
      view.master = -1;
      view.weights = &w;
      BOX measured = glyph->MeasureVisibleMasters(view, &list, 0.0, 0);
      if (!measured.IsEmpty()) box = measured;  // components of nothing measure as a point
    }
    metrics->box.min = ScaledPoint(box.min, r);
    metrics->box.max = ScaledPoint(box.max, r);
    if (glyph != &notdef && g >= 0 && g < fontGlyphs) positions[static_cast<size_t>(g)] = glyphs.count;
    glyphs.Append(&metrics, 1);
    master.fontBBox.Union(metrics->box);
  }

  const LIBRARY_OPTIONS* library = LibraryOptions();
  const int32_t useExtents = font->generationOptions != nullptr ? font->generationOptions->useTrueTypeExtents
                                                                 : (library != nullptr ? library->useTrueTypeExtents : 0);
  if (useExtents && font->ttInfo.winAscent != 0) {
    master.fontBBox.max.y = LowShort(RoundToInt(font->ttInfo.winAscent * t));
    master.fontBBox.min.y = LowShort(-RoundToInt(font->ttInfo.winDescent * t));
  }

  if (glyphList != nullptr) return;
  for (int32_t g = 0; g < fontGlyphs; ++g) {
    const GLYPH* glyph = font->GetGlyph(g);
    const int32_t at = positions[static_cast<size_t>(g)];
    if (glyph == nullptr || at < 0 || glyph->firstValues == nullptr) continue;
    for (int32_t p = 0; p < glyph->firstPairs.count && p < glyph->firstValues->count; ++p) {
      const int32_t partner = glyph->firstPairs.data[p];
      if (partner < 0 || partner >= fontGlyphs || positions[static_cast<size_t>(partner)] < 0) continue;
      const int16_t value = BlendValues(w, glyph->firstValues->At(p), glyph->firstValues->itemsPerEntry);
      POINT pair(positions[static_cast<size_t>(partner)], LowShort(Scaled(value, r)));
      glyphs.data[at]->pairs.Append(&pair, 1);
    }
  }
}

}  // namespace fontlib
