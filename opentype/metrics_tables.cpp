#include "opentype/metrics_tables.h"

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "opentype/table_factory.h"
#include "sfnt/table_fields.h"

namespace otf {

using sfnt::FieldReader;
using sfnt::FieldWriter;
using sfnt::Take;

bool HHEATable::Read(IOStream& stream) {
  std::vector<std::uint8_t> table;
  if (!LoadTable(stream, table)) return false;
  bytes::Reader r(table);
  sfnt::VisitHheaFields(f_, FieldReader{r});
  return true;
}

bool HHEATable::Write(IOStream& stream) {
  bytes::Writer w;
  sfnt::VisitHheaFields(f_, FieldWriter{w});
  return WriteTable(stream, w);
}

bool MAXPTable::Read(IOStream& stream) {
  std::vector<std::uint8_t> table;
  if (!LoadTable(stream, table)) return false;
  bytes::Reader r(table);
  sfnt::VisitMaxpFields(f_, FieldReader{r});
  return true;
}

bool MAXPTable::Write(IOStream& stream) {
  bytes::Writer w;
  sfnt::VisitMaxpFields(f_, FieldWriter{w});
  return WriteTable(stream, w);
}

bool HMTXTable::Read(IOStream& stream) {
  const FontInfo& info = FontInfo::Instance();
  std::uint16_t longCount = info.GetNumberOfHMetrics();
  std::uint16_t glyphs = info.GetNumGlyphs();
  metrics_.assign(longCount, LongHorMetric{});
  bearings_.assign(glyphs > longCount ? glyphs - longCount : 0, 0);
  std::vector<std::uint8_t> table;
  if (!LoadTable(stream, table)) return false;
  bytes::Reader r(table);
  for (LongHorMetric& m : metrics_) {
    Take(r, m.advanceWidth);
    Take(r, m.lsb);
  }
  for (std::int16_t& lsb : bearings_) Take(r, lsb);
  return true;
}

bool HMTXTable::Write(IOStream& stream) {
  std::size_t glyphs = FontInfo::Instance().GetNumGlyphs();
  bytes::Writer w;
  for (const LongHorMetric& m : metrics_) {
    w.U16(m.advanceWidth);
    w.I16(m.lsb);
  }
  std::size_t written = metrics_.size();
  for (std::size_t i = 0; i < bearings_.size() && written < glyphs; ++i, ++written) {
    w.I16(bearings_[i]);
  }
  for (; written < glyphs; ++written) w.I16(0);
  return WriteTable(stream, w);
}

void HMTXTable::SetMetric(std::uint16_t glyph, std::uint16_t advanceWidth, std::int16_t lsb) {
  if (glyph < metrics_.size()) metrics_[glyph] = {advanceWidth, lsb};
}

std::uint16_t HMTXTable::GetAdvanceWidth(std::uint16_t glyph) const {
  return glyph < metrics_.size() ? metrics_[glyph].advanceWidth : 0;
}

std::int16_t HMTXTable::GetLeftSideBearing(std::uint16_t glyph) const {
  return glyph < metrics_.size() ? metrics_[glyph].lsb : 0;
}

bool POSTTable::Read(IOStream& stream) {
  std::vector<std::uint8_t> table;
  if (!LoadTable(stream, table)) return false;
  bytes::Reader r(table);
  sfnt::VisitPostHeaderFields(f_, FieldReader{r});
  if (r.ok() && f_.version == 0x00020000) {
    std::uint16_t glyphs = r.U16();
    if (!r.ok() || glyphs != FontInfo::Instance().GetNumGlyphs()) return false;
    // The glyph name indexes are passed over; only their count is kept.
    if (!r.CanRead(glyphs, 2)) return false;
    glyphNameIndexCount_ = glyphs;
  }
  return true;
}

bool POSTTable::Write(IOStream& stream) {
  // The table keeps no glyph names, so a version that needs them is written as 3.0.
  sfnt::PostHeaderFields fields = f_;
  if (fields.version == 0x00020000 || fields.version == 0x00025000) fields.version = 0x00030000;
  bytes::Writer w;
  sfnt::VisitPostHeaderFields(fields, FieldWriter{w});
  return WriteTable(stream, w);
}

}  // namespace otf
