// Changes to a font's set of glyphs as a whole: importing another font's glyphs, deleting
// by index range or by code, and scaling the font to new units per em. Pair lists,
// components, the glyph marks and the code map follow every renumbering.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/outline/numeric.h"

namespace fontlib {

namespace {

constexpr uint16_t kNoGlyph = 0xFFFF;
constexpr uint16_t kImportedLabel = 80;
constexpr uint16_t kMetLabel = 170;

int32_t ScaledValue(int32_t v, double f) { return RoundToInt(v * f); }

void ScaleValues(int32_t* values, int32_t count, double f) {
  for (int32_t i = 0; i < count; ++i) values[i] = ScaledValue(values[i], f);
}

// Scales every master of the glyph about the origin; options are the transform's part bits.
void ScaleEveryMaster(GLYPH* glyph, double f, uint32_t options) {
  if (glyph == nullptr) return;
  const double factors[2] = {f, f};
  for (int32_t m = 0; m < glyph->masters; ++m) glyph->ScaleMaster(m, factors, SHORTPOINT(0, 0), options);
}

}  // namespace

void FONT::EraseGlyphs(int32_t a, int32_t b) {
  a = std::max(a, 0);
  b = std::min(b, glyphs->count - 1);
  if (a > b) return;
  int32_t n = glyphs->count;
  DropGlyphMarkRange(a, b);
  std::vector<int32_t> map(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) map[static_cast<size_t>(i)] = i < a ? i : (i <= b ? -1 : i - (b - a + 1));
  const GLYPH_LIST list{glyphs->data, n};
  for (int32_t i = 0; i < n; ++i) {
    if ((i < a || i > b) && glyphs->data[i] != nullptr) glyphs->data[i]->RemoveGlyphRange(a, b, &list, 2);
  }
  for (int32_t i = a; i <= b; ++i) {
    NotifyGlyphRemoved(i);
    delete glyphs->data[i];
    glyphs->data[i] = nullptr;
  }
  glyphs->Remove(a, b - a + 1, true);
  DropNameIndex();
  SetModified(1);
}

void FONT::DeleteGlyphRange(int32_t a, int32_t b) {
  a = std::max(a, 0);
  b = std::min(b, glyphs->count - 1);
  if (a > b) return;
  EraseGlyphs(a, b);
  if (!codeMapValid) return;
  if (type == kCodeMapGlyphOrder) {
    ResetCodeMapToGlyphOrder();
    return;
  }
  for (int32_t g = b; g >= a; --g) GlyphRemovedFromCodeMap(g);
}

int FONT::RemoveEmptySlots() {
  int removed = 0;
  for (int32_t g = glyphs->count - 1; g >= 0; --g) {
    if (glyphs->data[g] != nullptr) continue;
    DeleteGlyphRange(g, g);
    removed = 1;
  }
  return removed;
}

void FONT::FollowRenumbering(const int32_t* map, int32_t count) {
  auto follow = [&](int32_t g) { return g >= 0 && g < count ? map[g] : g; };
  const GLYPH_LIST list{glyphs->data, glyphs->count};
  for (int32_t i = 0; i < glyphs->count; ++i) {
    if (glyphs->data[i] != nullptr) glyphs->data[i]->RemapGlyphs(map, count, &list, 2);
  }
  RemapGlyphMarks(map, count);
  if (!codeMapValid) return;
  if (type == kCodeMapGlyphOrder) return;  // rebuilt by the caller once the list is compact
  int32_t kept = slotCount;
  for (int32_t s = 0; s <= lastSlot && s < slots->count; ++s) {
    int32_t v = slots->data[s];
    bool gone = false;
    if (type == kCodeMapEncoding) {
      if (v != kNoGlyph && v >= 0) {
        v = follow(v);
        if (v < 0) v = kNoGlyph, gone = true;
      }
    } else if (IsGlyphReference(v)) {
      int32_t to = follow(v + 0x10000);
      gone = to < 0;
      v = gone ? kNoGlyph : GlyphReference(to);
    }
    if (s < slotCount) {
      slots->data[s] = v;
    } else if (!gone) {
      slots->data[kept++] = v;
    }
  }
  lastSlot = kept - 1;
  if (unicodeMap != nullptr) {
    for (int32_t v = 0; v <= 0xFFFF; ++v) {
      if (unicodeMap[v] == kNoGlyph) continue;
      int32_t to = follow(unicodeMap[v]);
      unicodeMap[v] = to < 0 ? kNoGlyph : static_cast<uint16_t>(to);
    }
  }
  int32_t keptHigh = 0;
  for (int32_t i = 0; i < highUnicodes.count; ++i) {
    HIGH_UNICODE h = highUnicodes.data[i];
    h.glyph = follow(h.glyph);
    if (h.glyph >= 0) highUnicodes.data[keptHigh++] = h;
  }
  highUnicodes.count = keptHigh;
}

void FONT::DeleteGlyphsAtCodes(int32_t a, int32_t b, const std::vector<bool>& selection) {
  SetModified(1);
  DropNameIndex();
  int32_t n = glyphs->count;
  std::vector<int32_t> uses(static_cast<size_t>(n), 0);
  for (int32_t g = 0; g < n; ++g) {
    const GLYPH* glyph = glyphs->data[g];
    if (glyph == nullptr) continue;
    uses[static_cast<size_t>(g)] = IsUnicodeKeyed() ? std::max<int32_t>(1, glyph->GetUnicodeCount()) : 1;
  }
  BeginRenumbering();
  int32_t last = std::min<int32_t>(b, static_cast<int32_t>(selection.size()) - 1);
  for (int32_t c = std::max(a, 0); c <= last; ++c) {
    if (!selection[static_cast<size_t>(c)]) continue;
    int32_t g = GlyphAtSlot(c);
    if (g < 0 || g >= n || glyphs->data[g] == nullptr || uses[static_cast<size_t>(g)] == 0) continue;
    if (IsUnicodeKeyed() && uses[static_cast<size_t>(g)] > 1) {
      GLYPH* glyph = glyphs->data[g];
      int32_t at = glyph->FindUnicode(static_cast<uint32_t>(slots->data[c]));
      uint32_t value = glyph->GetUnicode(at >= 0 ? at : 0);
      glyph->RemoveUnicode(at >= 0 ? at : 0);
      SetUnicodeMapEntry(static_cast<int32_t>(value), -1);
      if (c < slotCount) slots->data[c] = kNoGlyph;
    }
    --uses[static_cast<size_t>(g)];
  }
  std::vector<int32_t> table(static_cast<size_t>(n), -1);
  int32_t next = 0;
  for (int32_t g = 0; g < n; ++g) {
    if (glyphs->data[g] != nullptr && uses[static_cast<size_t>(g)] > 0) table[static_cast<size_t>(g)] = next++;
  }
  FollowRenumbering(table.data(), n);
  int32_t kept = 0;
  for (int32_t g = 0; g < n; ++g) {
    if (table[static_cast<size_t>(g)] >= 0) {
      glyphs->data[kept++] = glyphs->data[g];
    } else {
      delete glyphs->data[g];
    }
  }
  glyphs->count = kept;
  if (codeMapValid && type == kCodeMapGlyphOrder) ResetCodeMapToGlyphOrder();
  NotifyRenumbered(table.data());
  for (int32_t g = 0; g < n; ++g) {
    if (table[static_cast<size_t>(g)] != g) NotifyGlyphMoved(g, table[static_cast<size_t>(g)]);
  }
  EndRenumbering();
}

void FONT::ScaleToUnitsPerEm(int32_t unitsPerEm, uint16_t options) {
  if (unitsPerEm <= 0 || info.unitsPerEm == 0) return;
  double f = static_cast<double>(unitsPerEm) / info.unitsPerEm;
  for (int32_t g = 0; g < glyphs->count; ++g) ScaleEveryMaster(glyphs->data[g], f, options);
  info.underlinePosition = static_cast<int16_t>(LowShort(ScaledValue(info.underlinePosition, f)));
  info.underlineThickness = static_cast<int16_t>(LowShort(ScaledValue(info.underlineThickness, f)));
  auto counted = [](int32_t count, int32_t room) { return std::clamp(count, 0, room); };
  for (MASTER_INFO& r : masters.records) {
    ScaleValues(r.blueValues, counted(info.blueValuesCount, 14), f);
    ScaleValues(r.otherBlues, counted(info.otherBluesCount, 10), f);
    ScaleValues(r.familyBlues, counted(info.familyBluesCount, 14), f);
    ScaleValues(r.familyOtherBlues, counted(info.familyOtherBluesCount, 10), f);
    ScaleValues(r.stemSnapH, counted(info.stemSnapHCount, 12), f);
    ScaleValues(r.stemSnapV, counted(info.stemSnapVCount, 12), f);
    r.ascender = ScaledValue(r.ascender, f);
    r.descender = ScaledValue(r.descender, f);
    r.capHeight = ScaledValue(r.capHeight, f);
    r.xHeight = ScaledValue(r.xHeight, f);
  }
  for (ITEMARRAY<TT_STEM>* stems : {&ttInfo.hStems, &ttInfo.vStems}) {
    for (int32_t i = 0; i < stems->count; ++i) {
      stems->data[i].width = static_cast<uint16_t>(ScaledValue(stems->data[i].width, f));
    }
  }
  for (ITEMARRAY<TT_ZONE>* zones : {&ttInfo.topZones, &ttInfo.bottomZones}) {
    for (int32_t i = 0; i < zones->count; ++i) {
      zones->data[i].position = static_cast<int16_t>(LowShort(ScaledValue(zones->data[i].position, f)));
      zones->data[i].width = static_cast<int16_t>(LowShort(ScaledValue(zones->data[i].width, f)));
    }
  }
  info.unitsPerEm = static_cast<uint16_t>(unitsPerEm);
  SetModified(1);
}

void FONT::ImportGlyphs(FONT* source, uint32_t options) {
  if (source == nullptr || source == this) return;
  bool match = !(options & 0x01);
  if (options & 0x02) {
    for (int32_t g = 0; g < glyphs->count; ++g) {
      if (glyphs->data[g] != nullptr) glyphs->data[g]->label = 0;
    }
  }
  // Unicode value -> glyph of this font, before anything arrives.
  std::map<uint32_t, int32_t> owners;
  if (match) {
    for (int32_t g = 0; g < glyphs->count; ++g) {
      const GLYPH* glyph = glyphs->data[g];
      if (glyph == nullptr) continue;
      for (int32_t k = 0; k < glyph->GetUnicodeCount(); ++k) owners.emplace(glyph->GetUnicode(k), g);
    }
  }
  int32_t sourceCount = source->GlyphCount();
  std::vector<int32_t> whereTo(static_cast<size_t>(sourceCount), -1);
  std::vector<int32_t> arrived;
  for (int32_t s = 0; s < sourceCount; ++s) {
    const GLYPH* original = source->GetGlyph(s);
    if (original == nullptr) continue;
    auto* copy = new GLYPH(original->masters);
    copy->Assign(original);
    if (options & 0x02) copy->label = kImportedLabel;
    int32_t target = -1;
    if (match) {
      int32_t same = -1;
      if (copy->GetName() != nullptr && FindGlyph(copy->GetName(), &same, 0)) {
        if (options & 0x04) {
          delete copy;
          continue;
        }
        if (options & 0x02) glyphs->data[same]->label = kMetLabel;
        std::string unique;
        if (options & 0x08) {
          MakeUniqueGlyphName(copy->GetName(), &unique);
          copy->SetName(unique.c_str(), 1);
        } else if (options & 0x10) {
          MakeUniqueGlyphName(copy->GetName(), &unique);
          glyphs->data[same]->SetName(unique.c_str(), 1);
        }
        DropNameIndex();
        if (options & 0x20) target = same;
      }
      if (target < 0) {
        for (int32_t k = copy->GetUnicodeCount() - 1; k >= 0; --k) {
          auto it = owners.find(copy->GetUnicode(k));
          if (it == owners.end()) continue;
          if (options & 0x08) {
            copy->RemoveUnicode(k);
          } else if (options & 0x10) {
            GLYPH* owner = glyphs->data[it->second];
            int32_t at = owner != nullptr ? owner->FindUnicode(it->first) : -1;
            if (at >= 0) owner->RemoveUnicode(at);
          }
        }
      }
    }
    if (target >= 0) {
      uint16_t label = copy->label;
      glyphs->data[target]->Assign(copy);
      glyphs->data[target]->label = label;
      delete copy;
    } else {
      target = glyphs->count;
      glyphs->Append(&copy, 1);
    }
    whereTo[static_cast<size_t>(s)] = target;
    arrived.push_back(target);
  }
  const GLYPH_LIST sourceList{source->glyphs->data, sourceCount};
  double ratio = source->info.unitsPerEm != 0 ? static_cast<double>(info.unitsPerEm) / source->info.unitsPerEm : 1.0;
  for (int32_t g : arrived) {
    GLYPH* glyph = glyphs->data[g];
    glyph->ClearTrueTypeGlyph();
    glyph->keyedClasses.Clear();
    bool missingPart = false;
    if (glyph->components != nullptr) {
      for (int32_t i = 0; i < glyph->components->count; ++i) {
        int32_t c = glyph->components->data[i].glyph;
        missingPart |= c < 0 || c >= sourceCount || whereTo[static_cast<size_t>(c)] < 0;
      }
    }
    if (missingPart) glyph->DecomposeComponents(&sourceList, 1);
    glyph->RemapGlyphs(whereTo.data(), sourceCount, nullptr, 0);
    if (source->info.unitsPerEm != info.unitsPerEm) {
      glyph->ClearTrueTypeData();
      ScaleEveryMaster(glyph, ratio, 95);
    }
  }
  DropNameIndex();
  SetModified(1);
}

}  // namespace fontlib
