#include "fontlib/formats/otf_reader.h"

#include <algorithm>

#include "bytes/tag.h"
#include "fontlib/font/font.h"
#include "fontlib/formats/tt_reader.h"
#include "fontlib/glyph/glyph.h"

namespace fontlib {

namespace {

constexpr uint32_t kVheaLongMetricsOffset = 34;
// Of the import flags, the TrueType pass beside CFF outlines takes only the raw-table ones.
constexpr uint32_t kCffTrueTypePassFlags = kTTKeepTables | kTTKeepLayoutTables;

bool AnyGlyphHasUnicode(const FONT& font) {
  for (int32_t i = 0; i < font.glyphs->count; ++i) {
    if (font.glyphs->data[i] != nullptr && font.glyphs->data[i]->GetUnicodeCount() > 0) return true;
  }
  return false;
}

}  // namespace

std::span<const uint8_t> OTF_READER::TableBytes(uint32_t tag) const {
  const OTF_TABLE* table = FindTable(tag);
  return table != nullptr ? table->SourceBytes() : std::span<const uint8_t>();
}

int32_t OTF_READER::ReadFont(std::span<const uint8_t> file, FONT* font, CFF_READER::Progress progress, uint32_t flags) {
  SetSource(file);
  try {
    ReadDirectory();
  } catch (const OT_EXCEPTION& e) {
    return -(e.code + 1);
  }
  CFF_READER cff;
  cff.mostGlyphs = mostGlyphs;
  cff.decodeWorkers = decodeWorkers;
  const OTF_TABLE* fvar = FindTable(bytes::Tag("fvar"));
  if (fvar != nullptr && cff.ReadFvar(fvar->SourceBytes(), font) != 0) return -1;
  const OTF_TABLE* cffTable = FindTable(bytes::Tag("CFF "));
  if (cffTable == nullptr) {
    if (FindTable(bytes::Tag("head")) == nullptr) return 1;
    TrueTypeReader trueType(file, start);
    if (fvar != nullptr) trueType.UseVariations(font, fvar->SourceBytes(), TableBytes(bytes::Tag("gvar")));
    FONT* target = font;
    if (int32_t result = trueType.ReadFont(&target, progress, flags); result != 0) return result;
    damagedGlyphs = trueType.DamagedGlyphs();
  } else {
    if (const int32_t read = cff.ReadFont(cffTable->SourceBytes(), font, progress); read != 0) {
      return read == kCffTooManyGlyphs ? kOtfGlyphsRefused : -1;
    }
    if (const OTF_TABLE* mmfx = FindTable(bytes::Tag("MMFX"))) {
      if (cff.ReadMmfx(mmfx->SourceBytes(), font) != 0) return -1;
    }
    if (auto* head = dynamic_cast<const TABLE_HEAD*>(FindTable(bytes::Tag("head"))); head != nullptr && head->fields.unitsPerEm != 0) {
      font->info.unitsPerEm = head->fields.unitsPerEm;
    }
    // The TrueType pass: names, metrics, style values, the 'head' revision, the raw tables
    // asked for, Unicode values from 'cmap' and 'kern' pairs; the glyphs, their names and the
    // encoding stay those of the CFF. A failing pass does not stop the read.
    TrueTypeReader trueType(file, start);
    FONT* target = font;
    trueType.ReadFont(&target, nullptr, (flags & kCffTrueTypePassFlags) | kTTBesideCff);
    // Codes from the glyph names, and the TrueType stems' pixel sizes brought into line.
    font->BuildEncodingSlots();
    font->ttInfo.HarmonizeStemPpms();
    // Glyph names give Unicode values only to a font whose 'cmap' gave none.
    if (!AnyGlyphHasUnicode(*font)) font->AssignUnicodesFromNames(0, nullptr);
    if (FindTable(bytes::Tag("vhea")) != nullptr) ReadVerticalMetrics(font);
  }
  return layout_ != nullptr ? ReadLayout(font, fvar != nullptr) : 0;
}

void OTF_READER::ReadVerticalMetrics(FONT* font) {
  OT_BUFFER vhea;
  vhea.Init(TableBytes(bytes::Tag("vhea")));
  const uint32_t longMetrics = vhea.ReadUShort(kVheaLongMetricsOffset);
  const OTF_TABLE* vmtxTable = FindTable(bytes::Tag("vmtx"));
  if (vmtxTable == nullptr) return;
  OT_BUFFER vmtx;
  vmtx.Init(vmtxTable->SourceBytes());
  const uint32_t vmtxLength = vmtxTable->length;
  uint16_t advance = 0;
  uint32_t values = 0;
  for (int32_t i = 0; i < font->glyphs->count && 2 * uint64_t{values} < vmtxLength; ++i) {
    if (static_cast<uint32_t>(i) < longMetrics) {
      advance = vmtx.ReadUShort();
      ++values;
    }
    const int16_t topSideBearing = vmtx.ReadShort();
    ++values;
    GLYPH* glyph = font->glyphs->data[i];
    if (glyph == nullptr || (glyph->nodeCount == 0 && !glyph->HasParts(kPartComponents))) continue;
    BOX box;
    glyph->GetBounds(&box, 0);
    if (advance != 0) {
      const int32_t top = topSideBearing + box.max.y;
      glyph->advances[0].y = static_cast<int16_t>(top);
      glyph->bottoms[0] = static_cast<int16_t>(top - advance);
    } else {
      glyph->advances[0].y = 0;
      glyph->bottoms[0] = 0;
    }
  }
}

}  // namespace fontlib
