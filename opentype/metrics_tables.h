// The horizontal header, maximum profile, horizontal metrics and PostScript tables.
#pragma once

#include <cstdint>
#include <vector>

#include "opentype/font_table.h"
#include "sfnt/hhea_table.h"
#include "sfnt/maxp_table.h"
#include "sfnt/post_header.h"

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
  // The widest advance, the smallest side bearings and the largest right edge of the glyphs.
  void SetExtremes(std::uint16_t advanceWidthMax, std::int16_t minLeft, std::int16_t minRight, std::int16_t xMaxExtent) {
    f_.advanceWidthMax = advanceWidthMax, f_.minLeftSideBearing = minLeft, f_.minRightSideBearing = minRight;
    f_.xMaxExtent = xMaxExtent;
  }
  const HheaFields& Fields() const { return f_; }

 private:
  HheaFields f_;
};

// 'maxp': the 6-byte form of fonts with PostScript outlines, or the full form of TrueType
// outlines kept as read.
class MAXPTable : public FontTable {
 public:
  using FontTable::FontTable;
  bool Read(IOStream& stream) override;
  bool Write(IOStream& stream) override;

  void SetNumGlyphs(std::uint16_t v) { f_.numGlyphs = v; }
  std::uint16_t GetNumGlyphs() const { return f_.numGlyphs; }
  std::uint32_t GetVersion() const { return f_.version; }

 private:
  sfnt::MaxpFields f_;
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

// 'post', written in the 32-byte form without glyph names (the memory fields kept as read).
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
  sfnt::PostHeaderFields f_;
  std::size_t glyphNameIndexCount_ = 0;
};

}  // namespace otf
