// The generator's 'kern' table: the font's kerning (class kerning expanded when the font has
// kerning classes) as pair lists in the written glyph order, sorted and cut into subtables
// of at most 10,920 pairs.
#include <algorithm>
#include <cstring>

#include "fontlib/font/code_pages.h"
#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_options.h"
#include "truetype/kern_table.h"
#include "truetype/tt_writer_work.h"

namespace truetype {

namespace {

struct FontPair {
  int32_t left, right, value;
};

}  // namespace

int32_t TTF_WRITER::BuildKernTable(fontlib::FONT* font, TTF* ttf) {
  if (font == nullptr || ttf == nullptr || !font->HasKerning()) return 0;
  std::vector<FontPair> pairs;
  const uint32_t kerningFlags = options_.codePageFlags;
  const bool classKerning = font->classes.count > 0 && font->kerningClassBlob != nullptr &&
                            font->CountKerningPairs(0) > 0 && (kerningFlags & 1);
  if (classKerning) {
    // The 8-bit character set the pairs are restricted to.
    int32_t codes[256];
    const int32_t* table = nullptr;
    if (kerningFlags & 2) {
      if (font->encoding != nullptr && font->type == 3 &&
          ((kerningFlags & 8) || ((kerningFlags & 4) && options_.macEncoding == 1))) {
        for (int32_t c = 0; c < 256; ++c) codes[c] = font->CodeOfSlot(c);
        table = codes;
      } else {
        const fontlib::LIBRARY_OPTIONS* library = fontlib::LibraryOptions();
        const fontlib::CODEPAGE_MAP* page = nullptr;
        if (!(kerningFlags & 12) && library != nullptr) {
          const int32_t index = fontlib::FindEncoding(library->codePageName, 0);
          if (index >= 0) page = fontlib::GetEncodingEntry(index, 0);
        }
        if (page != nullptr) {
          std::memcpy(codes, page->unicode, sizeof codes);
          table = codes;
        } else if (codeMap_ != nullptr) {
          std::memcpy(codes, codeMap_, sizeof codes);
          table = codes;
        }
      }
    }
    fontlib::ITEMARRAY<fontlib::CLASS_PAIR> expanded;
    font->ProcessGlyphList(&expanded, kerningFlags, options_.option50, table, table != nullptr ? 256 : 0, nullptr, 0);
    for (int32_t k = 0; k < expanded.count; ++k)
      pairs.push_back({expanded.data[k].left, expanded.data[k].right, expanded.data[k].values[0]});
  } else {
    for (int32_t g = 0; g < font->GlyphCount(); ++g) {
      const fontlib::GLYPH* glyph = font->GetGlyph(g);
      if (glyph == nullptr) continue;
      for (int32_t k = 0; k < glyph->firstPairs.count; ++k) {
        const int32_t v = glyph->GetKerningValue(k, 0, nullptr);
        if (RoundNearest(v * scale_) != 0) pairs.push_back({g, glyph->firstPairs.data[k], v});
      }
    }
  }
  auto written = [&](int32_t g) {
    if (inverseOrder_.empty()) return g >= 0 && g < 0x10000 ? g : -1;
    return g >= 0 && g < static_cast<int32_t>(inverseOrder_.size()) ? inverseOrder_[g] : -1;
  };
  std::vector<KernPair> out;
  for (const FontPair& p : pairs) {
    const int32_t l = written(p.left), r = written(p.right);
    const int32_t value = RoundNearest(p.value * scale_);
    if (l < 0 || r < 0 || value == 0) continue;
    out.push_back({static_cast<uint16_t>(l), static_cast<uint16_t>(r),
                   static_cast<int16_t>(std::clamp(value, -32768, 32767))});
  }
  // Sorted by the written indexes; of repeated pairs the last one stays.
  std::stable_sort(out.begin(), out.end(), [](const KernPair& a, const KernPair& b) {
    return a.left != b.left ? a.left < b.left : a.right < b.right;
  });
  std::vector<KernPair> unique;
  for (const KernPair& p : out) {
    if (!unique.empty() && unique.back().left == p.left && unique.back().right == p.right) {
      unique.back() = p;
    } else {
      unique.push_back(p);
    }
  }
  if (unique.empty()) return 0;
  auto* kern = CastTo<kernTABLE>(ttf->GetTableObject(kIdKern));
  if (kern == nullptr) {
    ttf->RemoveTable(kIdKern);
    kern = new (std::nothrow) kernTABLE(ttf);
    if (kern == nullptr) return 0;
    kern->Reset();
    ttf->SetTable(kIdKern, kern);
  }
  for (size_t first = 0; first < unique.size(); first += kMaxKernPairsPerSubtable) {
    const size_t last = std::min(unique.size(), first + kMaxKernPairsPerSubtable);
    TTkernSubtable* sub = kern->AddSubtable(0, 0, 0x0001, TTkernSubtable::kWindowsHeader);
    if (sub == nullptr) break;
    sub->pairs.assign(unique.begin() + static_cast<ptrdiff_t>(first), unique.begin() + static_cast<ptrdiff_t>(last));
  }
  return 1;
}

}  // namespace truetype
