#include "truetype/tt_writer_bitmaps.h"

#include <algorithm>
#include <map>

#include "bytes/tag.h"
#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "truetype/bitmap_tables.h"
#include "truetype/registries.h"
#include "truetype/tt_writer_work.h"

namespace truetype {
namespace {

int32_t TableIdOf(const char* tag) {
  for (int32_t r = 0; r < kTableIdCount; ++r) {
    if (GetTableIdEntry(r)->tag == bytes::Tag(tag)) return r;
  }
  return -1;
}

int8_t ClampToByte(int32_t v) { return int8_t(std::clamp(v, -128, 127)); }

}  // namespace

std::vector<SbitStrike> StrikesOfGlyphs(const fontlib::FONT& font, const std::vector<int32_t>& order) {
  std::map<int16_t, SbitStrike> by_size;
  std::map<int16_t, std::pair<int32_t, int32_t>> extents;  // highest top, lowest bottom
  for (size_t i = 0; i < order.size(); ++i) {
    const fontlib::GLYPH* g = font.GetGlyph(order[i]);
    for (int32_t k = 0; g != nullptr && k < g->strikes.count; ++k) {
      const fontlib::GLYPH_BITMAP& b = g->strikes.data[k];
      if (b.size <= 0 || b.size > 255) continue;
      SbitStrike& strike = by_size[b.size];
      strike.ppem = uint8_t(b.size);
      strike.bitDepth = 1;
      SbitGlyph out;
      out.glyph = uint16_t(i);
      out.advance = b.advance.x;
      out.bearingX = b.offset.x;
      const fontlib::IMAGE* image = b.image;
      if (image != nullptr && !image->IsEmpty()) {
        out.width = image->width;
        out.height = image->height;
        out.bearingY = b.offset.y + image->height;
        out.rowBytes = (image->width + 7) / 8;
        out.rows.assign(size_t(out.rowBytes) * size_t(out.height), 0);
        // The library's images keep their bottom row first and 1 for ink.
        for (int32_t r = 0; r < out.height; ++r) {
          const uint8_t* row = image->data + size_t(out.height - 1 - r) * size_t(image->rowBytes);
          std::copy(row, row + out.rowBytes, out.rows.begin() + ptrdiff_t(r) * out.rowBytes);
        }
        auto [it, fresh] = extents.try_emplace(b.size, out.bearingY, b.offset.y);
        if (!fresh) it->second = {std::max(it->second.first, out.bearingY), std::min(it->second.second, int32_t(b.offset.y))};
      }
      strike.glyphs.push_back(std::move(out));
    }
  }
  std::vector<SbitStrike> strikes;
  for (auto& [size, strike] : by_size) {
    const auto found = extents.find(size);
    if (found != extents.end()) {
      strike.ascender = ClampToByte(found->second.first);
      strike.descender = ClampToByte(found->second.second);
    }
    strikes.push_back(std::move(strike));
  }
  return strikes;
}

bool AddEmbeddedBitmapTables(TTF& ttf, const fontlib::FONT& font, const std::vector<int32_t>& order, std::string* reason) {
  EmbeddedBitmapTables tables;
  if (!BuildEmbeddedBitmapTables(StrikesOfGlyphs(font, order), uint32_t(order.size()), &tables, reason)) return false;
  if (tables.ebdt.empty()) return true;
  if (AddRawTable(ttf, "EBDT", tables.ebdt, TableIdOf("EBDT")) == nullptr ||
      AddRawTable(ttf, "EBLC", tables.eblc, TableIdOf("EBLC")) == nullptr) {
    return *reason = "no memory for the tables", false;
  }
  return true;
}

}  // namespace truetype
