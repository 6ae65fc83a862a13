// Preparation of a font before it is written: a clean PostScript name, the glyphs every
// format expects (".notdef", and in TrueType order a null glyph, a carriage return and the
// space at positions 1 to 3) and the font-wide measuring passes over every master.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/autohint.h"
#include "fontlib/glyph/generation_options.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/outline/numeric.h"

namespace fontlib {

namespace {

constexpr size_t kLongestPostScriptName = 4095;
constexpr uint16_t kSymbolFontCharSet = 2;
constexpr uint32_t kNoNotdef = 0x80;
constexpr uint32_t kTrueTypeOrder = 0x40;
constexpr uint32_t kMakeSpace = 0x08;
constexpr uint32_t kZones = 0x01;
constexpr uint32_t kVerticalMetrics = 0x02;
constexpr uint32_t kAutohint = 0x04;
constexpr uint32_t kWidths = 0x10;
constexpr uint32_t kBoxes = 0x20;
constexpr int32_t kMostAutohintZonePairs = 12;
constexpr uint32_t kAnyHints = 0x306;

bool IsEmptyGlyph(const GLYPH* g) {
  return g->nodeCount == 0 && (g->components == nullptr || g->components->count == 0);
}

int32_t FindAny(FONT* font, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    int32_t index = -1;
    if (font->FindGlyph(n, &index, 0)) return index;
  }
  return -1;
}

}  // namespace

void FONT::AutohintGlyphs(int32_t m, ProgressCallback progress, int32_t progressBase, int32_t progressStep,
                          const std::vector<bool>* counterclockwise) {
  const LIBRARY_OPTIONS* library = LibraryOptions();
  if (generationOptions == nullptr && library == nullptr) return;
  AUTOHINT_PARAMS params = generationOptions != nullptr ? generationOptions->AutohintParams() : library->AutohintParams();
  int32_t pairs[2 * kMostAutohintZonePairs];
  int32_t zoneCount = GetAutohintZones(pairs, kMostAutohintZonePairs, m);
  std::vector<HINT_ZONE> zones;
  for (int32_t z = 0; z < zoneCount; ++z) {
    zones.push_back({static_cast<int16_t>(pairs[2 * z]), static_cast<int16_t>(pairs[2 * z + 1])});
  }
  for (int32_t g = 0; g < glyphs->count; ++g) {
    if (progress != nullptr && g % std::max(1, progressStep) == 0) progress(1, progressBase + g);
    GLYPH* glyph = glyphs->data[g];
    if (glyph == nullptr) continue;
    if (glyph->nodeCount == 0) {
      if (glyph->hints != nullptr) SetModified(1);
      delete glyph->hints;
      glyph->hints = nullptr;
      continue;
    }
    // The hinter walks the nodes in order; a node asked for by number makes the index then.
    const bool unhinted = !glyph->HasParts(kAnyHints);
    if (unhinted) {
      const bool known = counterclockwise != nullptr && static_cast<size_t>(g) < counterclockwise->size() &&
                         (*counterclockwise)[static_cast<size_t>(g)];
      AutohintGlyph(glyph, m, zones.data(), static_cast<int32_t>(zones.size()), info.unitsPerEm, params, 0, known);
      SetModified(1);
    }
    // The autohinter sets the flags of a glyph it hints; they are not worked out again.
    if (!unhinted || glyph->nodeCount > kMostAutohintNodes) glyph->UpdateHintFlags();
    glyph->DropIndex();
  }
}

int32_t FONT::AddBlankGlyph(const char* name) {
  std::vector<int16_t> widths(16, static_cast<int16_t>(info.unitsPerEm >> 1));
  return AddEmptyGlyph(name, widths.data());
}

void FONT::AddSpecialGlyphs(uint32_t options, ProgressCallback progress, std::vector<BOX>* firstMasterBoxes) {
  options &= 0xFF;
  std::string cleaned;
  for (const char* p = info.fontName != nullptr ? info.fontName : ""; *p != 0 && cleaned.size() < kLongestPostScriptName; ++p) {
    if (static_cast<signed char>(*p) > 32) cleaned.push_back(*p);
  }
  if (info.fontName == nullptr || cleaned != info.fontName) SetModified(1);
  std::free(info.fontName);
  info.fontName = strdup(cleaned.c_str());
  bool symbol = info.windowsCharSet == kSymbolFontCharSet;
  int32_t masterCount = design->Masters();
  std::vector<int16_t> reference(16, static_cast<int16_t>(info.unitsPerEm / 2));
  const GLYPH* widthGlyph = FindGlyphByNameOrUnicode("space", symbol ? 0xF020 : 0x20);
  if (widthGlyph == nullptr) widthGlyph = FindGlyphByNameOrUnicode("nbspace", symbol ? 0xF0A0 : 0xA0);
  if (widthGlyph != nullptr) {
    for (int32_t m = 0; m < masterCount; ++m) reference[static_cast<size_t>(m)] = widthGlyph->advances[m < widthGlyph->masters ? m : 0].x;
  }
  if (!(options & kNoNotdef)) {
    int32_t notdef = FindAny(this, {".notdef"});
    if (notdef < 0) notdef = AddEmptyGlyph(".notdef", reference.data());
    if (notdef != 0) SwapGlyphs(notdef, 0);
  }
  auto findSpace = [&] {
    int32_t s = FindAny(this, {"space", "uni0020", "nbspace", "u0020"});
    if (s < 0) s = FindGlyphByUnicode(0x20);
    if (s < 0) s = FindGlyphByUnicode(0xF020);
    return s;
  };
  int32_t space = findSpace();
  if (options & kTrueTypeOrder) {
    const GLYPH* second = GetGlyph(1);
    bool secondServes = second != nullptr && IsEmptyGlyph(second) && second->advances[0].x == 0;
    if (!secondServes) {
      int32_t null = FindAny(this, {".null", "NULL", "NUL"});
      if (null < 0) {
        std::vector<int16_t> zero(16, 0);
        null = AddEmptyGlyph("NULL", zero.data());
      }
      if (null != 1 && glyphs->count > 1) {
        SwapGlyphs(null, 1);
        if (space == 1) space = null;
      }
    }
    const GLYPH* third = GetGlyph(2);
    bool thirdServes = false;
    if (third != nullptr) {
      const char* n = third->GetName() != nullptr ? third->GetName() : "";
      for (const char* accepted : {"CR", "cr", "carriagereturn", "nonmarkingreturn", ".002"}) thirdServes |= std::strcmp(n, accepted) == 0;
      if (!thirdServes && space != 2 && IsEmptyGlyph(third)) {
        thirdServes = true;
        for (int32_t m = 0; m < masterCount; ++m) thirdServes &= third->advances[m < third->masters ? m : 0].x == reference[static_cast<size_t>(m)];
      }
    }
    if (!thirdServes) {
      int32_t cr = FindAny(this, {"nonmarkingreturn", "CR", "cr", "carriagereturn"});
      if (cr < 0) cr = AddEmptyGlyph("CR", reference.data());
      if (cr != 2 && glyphs->count > 2) {
        SwapGlyphs(cr, 2);
        if (space == 2) space = cr;
      }
    }
  }
  if ((options & kMakeSpace) && space < 0) {
    space = AddBlankGlyph("space");
    GLYPH* g = GetGlyph(space);
    g->ClearUnicodes();
    g->AddUnicode(symbol ? 0xF020 : 0x20);
  }
  if ((options & kTrueTypeOrder) && space >= 0 && space != 3 && glyphs->count > 3) SwapGlyphs(space, 3);
  if (options & kZones) MeasureAlignmentZones();
  if (progress != nullptr) {
    POINT range(0, glyphs->count);
    progress(2, reinterpret_cast<intptr_t>(&range));
    for (int32_t g = 0; g < glyphs->count; g += 10) {
      if (glyphs->data[g] != nullptr && glyphs->data[g]->hints != nullptr && progress(1, g) != 0) break;
    }
  }
  for (int32_t m = 0; m < masterCount; ++m) {
    if (options & kVerticalMetrics) MeasureVerticalMetrics(m, 15);
    if (options & kAutohint) AutohintGlyphs(m, nullptr, 0, 1);
    if (options & kWidths) ComputeAverageWidth(m);
    if (options & kBoxes) ComputeFontBBox(m, 1, 1, m == 0 ? firstMasterBoxes : nullptr);
  }
}

void FONT::ComputeFontBBox(int32_t master, int verticalExtent, int perMille, std::vector<BOX>* glyphBoxes) {
  int32_t first = master < 0 ? 0 : master;
  int32_t last = master < 0 ? design->Masters() - 1 : master;
  if (first < 0 || last > 15) return;
  double factor = perMille && info.unitsPerEm != 0 ? 1000.0 / info.unitsPerEm : 1.0;
  for (int32_t m = first; m <= last; ++m) masters.records[m].fontBBox.SetEmpty();
  const GLYPH_LIST list{glyphs->data, glyphs->count};
  if (glyphBoxes != nullptr) glyphBoxes->assign(static_cast<size_t>(glyphs->count), BOX());
  for (int32_t g = 0; g < glyphs->count; ++g) {
    const GLYPH* glyph = glyphs->data[g];
    if (glyph == nullptr) continue;
    for (int32_t m = first; m <= last; ++m) {
      BOX box;
      glyph->GetBounds(m, &box, &list, 0.0, 0);
      if (glyphBoxes != nullptr && m == first) (*glyphBoxes)[static_cast<size_t>(g)] = box;
      if (box.IsEmpty()) continue;
      BOX& font = masters.records[m].fontBBox;
      font.Extend(SHORTPOINT(RoundToInt(box.min.x * factor), RoundToInt(box.min.y * factor)));
      font.Extend(SHORTPOINT(RoundToInt(box.max.x * factor), RoundToInt(box.max.y * factor)));
    }
  }
  if (!verticalExtent) return;
  const LIBRARY_OPTIONS* library = LibraryOptions();
  int32_t useExtents = generationOptions != nullptr && (state & 0x02) ? generationOptions->useTrueTypeExtents
                                                                      : (library != nullptr ? library->useTrueTypeExtents : 0);
  if (useExtents == 0 || ttInfo.winAscent == 0 || ttInfo.unitsPerEm == 0) return;
  for (int32_t m = first; m <= last; ++m) {
    BOX& font = masters.records[m].fontBBox;
    font.max.y = static_cast<int16_t>(LowShort(RoundToInt(ttInfo.winAscent * 1000.0 / ttInfo.unitsPerEm)));
    font.min.y = static_cast<int16_t>(-LowShort(RoundToInt(ttInfo.winDescent * 1000.0 / ttInfo.unitsPerEm)));
  }
}

}  // namespace fontlib
