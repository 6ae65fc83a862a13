// The generator's character maps: a Macintosh 8-bit map, a Windows map, its copy for the
// Unicode platform and a full-Unicode map for characters above U+FFFF, with the fixed entries
// of the special glyphs; or the whole cmap from the font's own subtable descriptions.
#include <algorithm>

#include "fontlib/font/code_pages.h"
#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "truetype/cmap_table.h"
#include "truetype/tt_writer_work.h"

namespace truetype {

namespace {

constexpr uint16_t kUseFontCmapRecords = 0x4;  // FONT::state

struct CodeGlyph {
  uint32_t code, glyph;
};

// Runs of consecutive codes on consecutive glyphs become one group each.
std::vector<CmapGroup> GroupPairs(std::vector<CodeGlyph> pairs) {
  std::stable_sort(pairs.begin(), pairs.end(), [](const CodeGlyph& a, const CodeGlyph& b) { return a.code < b.code; });
  std::vector<CmapGroup> groups;
  for (size_t k = 0; k < pairs.size(); ++k) {
    if (!groups.empty() && k > 0 && pairs[k].code <= pairs[k - 1].code + 1 && pairs[k].glyph == pairs[k - 1].glyph + 1) {
      groups.back().endCharCode = pairs[k].code;
    } else {
      groups.push_back({pairs[k].code, pairs[k].code, pairs[k].glyph});
    }
  }
  return groups;
}

}  // namespace

void TTF_WRITER::FillCharacterMaps(Work& w) {
  fontlib::FONT& font = *w.font;
  if ((font.state & kUseFontCmapRecords) && font.ttInfo.cmapRecords.count > 0) {
    BuildCmapTable(&font, w.ttf.get());
    return;
  }
  auto* cmap = CastTo<cmapTABLE>(w.ttf->GetTableObject(kIdCmap));
  if (cmap == nullptr) return;
  const uint16_t E = w.symbol && !w.spacer ? 0 : 1;
  TTcmapSubtable* M = cmap->FindSubtable(1, 0);
  if (M == nullptr && !(flags_ & kTTWPrivateUseFill)) M = cmap->GetOrAddSubtable(1, 0, 6);
  auto mac = [&](int32_t c, uint16_t g) {
    if (M != nullptr) M->GetGlyphSlot(static_cast<uint32_t>(c)) = g;
  };
  TTcmapSubtable* W = cmap->FindSubtable(3, E);
  const bool built = W == nullptr;
  std::vector<uint16_t> scratch;
  if (built) {
    W = cmap->GetOrAddSubtable(3, E, 4);
    if (W == nullptr) return;
    w.windowsMapBuilt = true;
    auto win = [&](int32_t u) -> uint16_t& { return W->GetGlyphSlot(static_cast<uint32_t>(u)); };
    if (w.spacer) {
      for (int32_t i = 1; i < glyphCount_; ++i) {
        if (i + 62 <= 0xFFFF) win(i + 62) = static_cast<uint16_t>(i);
      }
    } else if (w.unicodeOrder) {
      for (int32_t i = w.firstReal; i < glyphCount_; ++i) {
        const fontlib::GLYPH* g = font.GetGlyph(glyphOrder_[i]);
        if (g == nullptr) continue;
        for (uint32_t u : UnicodesOf(*g)) {
          if (u < 0xFFFF) win(static_cast<int32_t>(u)) = static_cast<uint16_t>(i);
        }
      }
      if (flags_ & kTTWPrivateUseFill) {
        for (int32_t k = 0; k < kPrivateUseCount; ++k) win(kPrivateUseFirst + k) = static_cast<uint16_t>(w.privateUse[k]);
      }
      if (w.codeMapOverride != nullptr) {
        uint16_t byCode[256];
        for (int32_t c = 0; c < 256; ++c) {
          const uint32_t u = w.codeMapOverride[c];
          byCode[c] = u == 0xFFFF || u == 0xFFFFFFFFu || u > 0xFFFF ? 0 : W->GetGlyphSlot(u);
        }
        for (int32_t c = 0; c < 256; ++c) {
          const int32_t u = w.windowsCodeMap != nullptr ? w.windowsCodeMap[c] : -1;
          if (u < 0 || u >= 0xFFFF) continue;
          win(u) = byCode[c];
          mac(c, byCode[c]);
        }
      } else {
        for (int32_t u = 0; u < 0x10000; ++u) {
          const int16_t c = w.unicodeToCode[static_cast<size_t>(u)];
          if (c >= 0) mac(c, W->GetGlyphSlot(static_cast<uint32_t>(u)));
        }
      }
    } else if (font.encoding != nullptr) {
      for (int32_t c = 0; c <= font.lastCode; ++c) {
        const int32_t fg = font.GlyphAtSlot(c);
        if (fg < w.firstReal || fg >= static_cast<int32_t>(inverseOrder_.size()) || inverseOrder_[fg] < 0) continue;
        const uint16_t g = static_cast<uint16_t>(inverseOrder_[fg]);
        int32_t u = -1;
        if (w.symbol) {
          u = 0xF000 + c;
        } else if (c < 256 && w.windowsCodeMap != nullptr) {
          u = w.windowsCodeMap[c];
        }
        if (c == 0xB7) win(0x2219) = g;
        if (u >= 0 && u < 0xFFFF) win(u) = g;
        if (c < 256) mac(c, g);
      }
    } else {
      for (int32_t k = 0; k < std::min(glyphCount_, 0xFFE0); ++k) {
        win(0x20 + k) = static_cast<uint16_t>(k);
        if (k < 256) mac(k, static_cast<uint16_t>(k));
      }
    }
    win(0xFFFF) = 0;
  }
  const int32_t P = w.symbol ? 0xF000 : 0;
  const int32_t special = w.firstReal;
  if (special >= 1) mac(1, 0), mac(2, 0), mac(127, 0);
  if (special >= 2) {
    mac(0, 1), mac(8, 1), mac(29, 1);
    W->GetGlyphSlot(0) = 1;
  }
  if (special >= 3) {
    mac(9, 2), mac(13, 2);
    W->GetGlyphSlot(13) = 2;
  }
  if (special >= 4) {
    mac(32, 3), mac(202, 3);
    W->GetGlyphSlot(static_cast<uint32_t>(P + 32)) = 3;
  }
  // Characters above U+FFFF: a full-Unicode map that repeats the BMP ones.
  std::vector<CodeGlyph> pairs;
  for (uint32_t u = 0; u < 0x10000 && W->GetFormat() != 12; ++u) {
    const uint32_t g = W->Lookup(u);
    if (g != 0) pairs.push_back({u, g});
  }
  bool supplementary = false;
  for (int32_t i = 0; i < glyphCount_; ++i) {
    const fontlib::GLYPH* g = font.GetGlyph(glyphOrder_[i]);
    if (g == nullptr) continue;
    for (uint32_t u : UnicodesOf(*g)) {
      if (u > 0xFFFF && u <= 0x10FFFF) pairs.push_back({u, static_cast<uint32_t>(i)}), supplementary = true;
    }
  }
  if (supplementary) {
    if (TTcmapSubtable* full = cmap->GetOrAddSubtable(3, 10, 12)) full->groups = GroupPairs(std::move(pairs));
  }
  if (!(flags_ & kTTWPrivateUseFill) && !w.symbol && built) {
    if (TTcmapSubtable* unicode = cmap->GetOrAddSubtable(0, 3, 4)) unicode->map = W->map;
  }
}

int32_t TTF_WRITER::BuildCmapTable(fontlib::FONT* font, TTF* ttf) {
  if (font == nullptr || ttf == nullptr) return 0;
  ttf->RemoveTable(kIdCmap);
  auto* cmap = new (std::nothrow) cmapTABLE(ttf);
  if (cmap == nullptr) return 0;
  cmap->Reset();
  ttf->SetTable(kIdCmap, cmap);
  const int32_t fontGlyphs = font->GlyphCount();
  auto newIndex = [&](int32_t g) {
    return g >= 0 && g < static_cast<int32_t>(inverseOrder_.size()) ? inverseOrder_[g] : (inverseOrder_.empty() ? g : -1);
  };
  std::vector<uint16_t> byUnicode(0x10000, 0);
  std::vector<CodeGlyph> all;
  for (int32_t g = 0; g < fontGlyphs; ++g) {
    const fontlib::GLYPH* glyph = font->GetGlyph(g);
    const int32_t v = newIndex(g);
    if (glyph == nullptr || v < 0) continue;
    for (uint32_t u : UnicodesOf(*glyph)) {
      if (u < 0xFFFF) byUnicode[u] = static_cast<uint16_t>(v);
      if (u <= 0x10FFFF) all.push_back({u, static_cast<uint32_t>(v)});
    }
  }
  int32_t result = 1;
  const bool symbol = font->info.windowsCharSet == 2;
  for (int32_t k = 0; k < font->ttInfo.cmapRecords.count; ++k) {
    const fontlib::CMAP_RECORD* d = font->ttInfo.cmapRecords.data[k];
    if (d == nullptr) continue;
    TTcmapSubtable* sub = cmap->GetOrAddSubtable(d->platformID, d->encodingID, d->format);
    if (sub == nullptr) continue;
    if (d->platformID == 1) sub->language = d->languageID;
    const uint32_t n = sub->GetMapSize();
    if (d->source == 1) {
      int32_t page = fontlib::FindEncoding(d->text, 0);
      if (page < 0) page = fontlib::GetCurrentEncoding();
      auto fill = [&](const fontlib::CODEPAGE_MAP* map, uint32_t base) {
        if (map == nullptr) return;
        for (uint32_t b = 0; b < 256; ++b) {
          const uint32_t code = base + b;
          if (code >= n) break;
          const int32_t u = map->unicode[b];
          if (u < 0 || u == 0xFFFF) continue;
          uint16_t g = 0;
          if (u > 0xFFFF) {
            const int32_t found = newIndex(font->FindGlyphByUnicode(u));
            g = found > 0 ? static_cast<uint16_t>(found) : 0;
          } else {
            g = byUnicode[static_cast<size_t>(u)];
          }
          sub->GetGlyphSlot(code) = g;
        }
      };
      fill(fontlib::GetEncodingEntry(page, 0), 0);
      if (fontlib::CODEPAGE* cp = fontlib::GetEncoding(page)) {
        for (int32_t m = 0; m < cp->leadMaps.count; ++m) {
          const fontlib::CODEPAGE_MAP* lead = cp->leadMaps.data[m];
          if (lead != nullptr) fill(lead, static_cast<uint32_t>(lead->id) * 256);
        }
      }
    } else if (d->source == 2) {
      if (font->encoding == nullptr) continue;
      for (int32_t c = 0; c <= font->lastCode; ++c) {
        const int32_t v = newIndex(font->GlyphAtSlot(c));
        if (v < 0) continue;
        const uint32_t code = symbol ? static_cast<uint32_t>(c) + 0xF000 : static_cast<uint32_t>(c);
        if (code != 0xFFFF && code < n) sub->GetGlyphSlot(code) = static_cast<uint16_t>(v);
      }
    } else if (sub->GetFormat() == 12) {
      sub->groups = GroupPairs(all);
    } else {
      for (uint32_t u = 0; u < std::min<uint32_t>(0x10000, n); ++u) sub->GetGlyphSlot(u) = byUnicode[u];
    }
  }
  return result;
}

}  // namespace truetype
