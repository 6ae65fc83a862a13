// The TrueType reader's embedded bitmaps: the depth-1 strikes of 'EBLC'/'EBDT' (or 'bloc'/
// 'bdat') become bitmap entries of the glyphs, either by glyph index while a font is read or,
// for a font that exists, by character code through the file's character map.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/formats/tt_reader.h"
#include "fontlib/glyph/glyph.h"
#include "truetype/bitmap_strikes.h"
#include "truetype/cmap_table.h"
#include "truetype/sfnt_file.h"
#include "truetype/ttf_file.h"

namespace fontlib {

namespace {

constexpr uint32_t kSymbolBase = 0xF000;
constexpr uint32_t kNoCode = 0xFFFF;

std::span<const uint8_t> TableData(const truetype::TTF_TABLE* table) {
  const uint8_t* data = nullptr;
  const uint32_t length = table != nullptr ? table->GetData(&data) : 0;
  return data != nullptr ? std::span<const uint8_t>(data, length) : std::span<const uint8_t>();
}

// The glyph's bitmap for one strike: the image bottom row first, its lower-left corner from
// the origin, the advance in pixels.
void AppendBitmap(GLYPH* glyph, int32_t strikes, uint8_t ppem, const truetype::SbitGlyph& source) {
  if (glyph->strikes.count == 0) glyph->strikes.Reserve(strikes);
  BITMAP_STRIKE bitmap;
  bitmap.Init();
  bitmap.size = ppem;
  bitmap.offset = SHORTPOINT(static_cast<int16_t>(source.bearingX), static_cast<int16_t>(source.bearingY - source.height));
  bitmap.advance = SHORTPOINT(static_cast<int16_t>(source.advance), 0);
  auto image = std::make_unique<IMAGE>();
  image->Allocate(source.width, source.height);
  std::memset(image->data, 0, static_cast<size_t>(image->size));
  const size_t row = static_cast<size_t>(std::min(source.rowBytes, image->rowBytes));
  for (int32_t k = 0; k < source.height; ++k) {
    std::memcpy(image->data + static_cast<size_t>(source.height - 1 - k) * static_cast<size_t>(image->rowBytes),
                source.rows.data() + static_cast<size_t>(k) * static_cast<size_t>(source.rowBytes), row);
  }
  bitmap.image = image.release();
  glyph->strikes.Append(&bitmap, 1);
}

}  // namespace

void TrueTypeReader::ReadBitmaps(FONT* font) {
  const std::vector<truetype::SbitStrike> strikes = truetype::ReadBitmapStrikes(TableData(model_->GetEBLC()), TableData(model_->GetEBDT()));
  for (const truetype::SbitStrike& strike : strikes) {
    if (strike.bitDepth != 1) continue;
    for (const truetype::SbitGlyph& g : strike.glyphs) {
      GLYPH* glyph = font->GetGlyph(g.glyph);
      if (glyph != nullptr) AppendBitmap(glyph, static_cast<int32_t>(strikes.size()), strike.ppem, g);
    }
  }
}

int32_t TrueTypeReader::ImportBitmapsByCode(FONT* font, bool replace) {
  stream_ = std::make_unique<truetype::TTF_FILE_RAM>(file_.data(), static_cast<int32_t>(std::min<size_t>(file_.size(), INT32_MAX)));
  model_ = std::make_unique<truetype::TTF>();
  model_->SetBaseOffset(start_);
  model_->ReadBitmapTables(stream_.get());
  const auto* cmap = dynamic_cast<const truetype::cmapTABLE*>(model_->GetCmap());
  if (model_->GetEBDT() == nullptr || cmap == nullptr) return 0;
  bool symbol = false;
  const truetype::TTcmapSubtable* chosen = cmap->FindSubtable(3, 1);
  if (chosen == nullptr && (chosen = cmap->FindSubtable(3, 0)) != nullptr) symbol = true;
  for (auto [platform, encoding] : {std::pair<uint16_t, uint16_t>{0, 0}, {0, 1}, {1, 0}}) {
    if (chosen == nullptr) chosen = cmap->FindSubtable(platform, encoding);
  }
  for (uint16_t e = 0; chosen == nullptr && e <= 32; ++e) chosen = cmap->FindSubtable(1, e);
  if (chosen == nullptr) return 0;

  // The file's glyphs by code; the font's glyphs by Unicode value (below 0x10000 in a table,
  // above it in a side list).
  const uint32_t fileGlyphs = static_cast<uint32_t>(model_->GetGlyphCount());
  std::vector<uint32_t> codeOfGlyph(fileGlyphs, kNoCode);
  for (uint32_t c = 0; c < chosen->map.size() && c <= 0xFFFF; ++c) {
    const uint32_t g = chosen->map[c];
    if (g > 0 && g < fileGlyphs) codeOfGlyph[g] = symbol && c > kSymbolBase ? c - kSymbolBase : c;
  }
  std::vector<int32_t> glyphOfValue(0x10000, -1);
  std::map<uint32_t, int32_t> glyphOfHighValue;
  const bool symbolFont = font->encodingKind == 2;
  for (int32_t i = 0; i < font->glyphs->count; ++i) {
    const GLYPH* glyph = font->glyphs->data[i];
    for (int32_t k = 0; glyph != nullptr && k < glyph->GetUnicodeCount(); ++k) {
      uint32_t u = glyph->GetUnicode(k);
      if (symbolFont && u >= kSymbolBase) u -= kSymbolBase;
      if (u > 0xFFFF) {
        glyphOfHighValue[u] = i;
      } else {
        glyphOfValue[u] = i;
      }
    }
  }
  const std::vector<truetype::SbitStrike> strikes = truetype::ReadBitmapStrikes(TableData(model_->GetEBLC()), TableData(model_->GetEBDT()));
  // Replacing empties a glyph's list once, before its first new bitmap: every strike the
  // file has for it is kept.
  std::vector<bool> emptied(static_cast<size_t>(font->glyphs->count), false);
  for (const truetype::SbitStrike& strike : strikes) {
    if (strike.bitDepth != 1) continue;
    for (const truetype::SbitGlyph& g : strike.glyphs) {
      if (g.glyph == 0 || g.glyph >= fileGlyphs || codeOfGlyph[g.glyph] == kNoCode) continue;
      const uint32_t code = codeOfGlyph[g.glyph];
      int32_t target = -1;
      if (code > 0xFFFF) {
        auto found = glyphOfHighValue.find(code);
        if (found != glyphOfHighValue.end()) target = found->second;
      } else {
        target = glyphOfValue[code];
      }
      GLYPH* glyph = font->GetGlyph(target);
      if (glyph == nullptr) continue;
      if (replace && !emptied[static_cast<size_t>(target)]) {
        glyph->FreeStrikes();
        emptied[static_cast<size_t>(target)] = true;
      }
      AppendBitmap(glyph, static_cast<int32_t>(strikes.size()), strike.ppem, g);
    }
  }
  return 1;
}

}  // namespace fontlib
