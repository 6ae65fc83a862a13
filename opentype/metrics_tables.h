// The horizontal header, maximum profile, horizontal metrics and PostScript tables.
#pragma once

#include <cstdint>
#include <vector>

#include "opentype/font_table.h"
#include "sfnt/hhea_table.h"

namespace otf {

using sfnt::HheaFields;

class HHEATable : public FontTable {
 public:
  using FontTable::FontTable;
  bool Read(IOStream& stream) override;
  bool Write(IOStream& stream) override;

  void SetAscender(std::int16_t v) { f_.ascender = v; }
  std::int16_t GetAscender() const { return f_.ascender; }
  void SetDescender(std::int16_t v) { f_.descender = v; }
  std::int16_t GetDescender() const { return f_.descender; }
  void SetLineGap(std::int16_t v) { f_.lineGap = v; }
  std::int16_t GetLineGap() const { return f_.lineGap; }
  void SetNumberOfHMetrics(std::uint16_t v) { f_.numberOfHMetrics = v; }
  std::uint16_t GetNumberOfHMetrics() const { return f_.numberOfHMetrics; }
  const HheaFields& Fields() const { return f_; }

 private:
  HheaFields f_;
};

// 'maxp' in the 6-byte form of fonts with PostScript outlines.
class MAXPTable : public FontTable {
 public:
  using FontTable::FontTable;
  bool Read(IOStream& stream) override;
  bool Write(IOStream& stream) override;

  void SetNumGlyphs(std::uint16_t v) { numGlyphs_ = v; }
  std::uint16_t GetNumGlyphs() const { return numGlyphs_; }
  std::uint32_t GetVersion() const { return version_; }

 private:
  std::uint32_t version_ = 0x00005000;
  std::uint16_t numGlyphs_ = 0;
};

struct LongHorMetric {
  std::uint16_t advanceWidth = 0;
  std::int16_t lsb = 0;
};

// 'hmtx': numberOfHMetrics long metrics, then one side bearing for each further glyph. Its
// sizes come from 'hhea' and 'maxp' of the same font, which are read before it.
class HMTXTable : public FontTable {
 public:
  using FontTable::FontTable;
  bool Read(IOStream& stream) override;
  bool Write(IOStream& stream) override;

  // Sets a long metric; an index at or past the long metrics changes nothing.
  void SetMetric(std::uint16_t glyph, std::uint16_t advanceWidth, std::int16_t lsb);
  // The long metric's values; 0 at or past the long metrics.
  std::uint16_t GetAdvanceWidth(std::uint16_t glyph) const;
  std::int16_t GetLeftSideBearing(std::uint16_t glyph) const;
  void SetNumberOfHMetrics(std::uint16_t count) { metrics_.resize(count); }
  const std::vector<std::int16_t>& FurtherSideBearings() const { return bearings_; }

 private:
  std::vector<LongHorMetric> metrics_;
  std::vector<std::int16_t> bearings_;
};

struct PostFields {
  std::uint32_t version = 0x00030000;
  std::int32_t italicAngle = 0;  // 16.16
  std::int16_t underlinePosition = 0;
  std::int16_t underlineThickness = 0;
  std::uint32_t isFixedPitch = 0;
};

// 'post', written in the 32-byte form without glyph names.
class POSTTable : public FontTable {
 public:
  using FontTable::FontTable;
  bool Read(IOStream& stream) override;
  bool Write(IOStream& stream) override;

  void SetItalicAngle(std::int32_t v) { f_.italicAngle = v; }
  std::int32_t GetItalicAngle() const { return f_.italicAngle; }
  void SetUnderlinePosition(std::int16_t v) { f_.underlinePosition = v; }
  std::int16_t GetUnderlinePosition() const { return f_.underlinePosition; }
  void SetUnderlineThickness(std::int16_t v) { f_.underlineThickness = v; }
  std::int16_t GetUnderlineThickness() const { return f_.underlineThickness; }
  void SetIsFixedPitch(std::uint32_t v) { f_.isFixedPitch = v; }
  std::uint32_t GetIsFixedPitch() const { return f_.isFixedPitch; }
  std::uint32_t GetVersion() const { return f_.version; }

 private:
  PostFields f_;
  std::size_t glyphNameIndexCount_ = 0;
};

}  // namespace otf
