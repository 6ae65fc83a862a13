#pragma once
// The fixed-layout header tables and the two metric tables. Their glyph-derived values
// (maxima, extents, counts of long metrics, font box, loca format) come from the glyphs of
// the glyf table; the per-glyph advances and side bearings live in the glyphs themselves.

#include <cstdint>

#include "sfnt/hhea_table.h"
#include "sfnt/maxp_table.h"
#include "truetype/mac_date.h"
#include "truetype/tt_object.h"

namespace truetype {

class headTABLE : public TTF_TABLE {
 public:
  headTABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_headTABLE"; }
  TTObject* Clone() const override;
  void Assign(const TTObject& other) override;
  int32_t Load() override;
  int32_t Save() override;
  void Reset() override;

  void UpdateFromGlyphs();
  // Patches checkSumAdjustment into the finished file written to `stream`.
  void FixChecksumAdjustment(TTF_FILE* stream);
  static const char* GetDirectionHintText(int32_t hint);

  uint32_t version = 0x00010000;
  uint32_t fontRevision = 0;
  uint32_t checkSumAdjustment = 0;
  uint32_t magicNumber = 0x5F0F3CF5;
  uint16_t flags = 0;
  uint16_t unitsPerEm = 2048;
  MacDate created;
  MacDate modified;
  int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  uint16_t macStyle = 0;
  uint16_t lowestRecPPEM = 9;
  int16_t fontDirectionHint = 2;
  int16_t indexToLocFormat = 1;
  int16_t glyphDataFormat = 0;

 protected:
  // A table of the head layout under another tag.
  headTABLE(uint32_t tag, TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset);
  // The font box from the corners given, widened by the container's margin, in 16 bits.
  void SetWidenedBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
};

// The header of a font that holds only bitmaps ('bhed'): the head layout, read the same way.
// A fresh one recommends no smallest size and no direction; writing it first brings its dates
// and its box over every glyph up to date (see Save). The container patches its
// checkSumAdjustment as it does the head table's when the font has no head.
class bhedTABLE : public headTABLE {
 public:
  bhedTABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_bhedTABLE"; }
  TTObject* Clone() const override;
  void Reset() override;
  // Marks itself changed, sets the modified date to now (and the created date with it when
  // that is 0) and the box to the union of every glyph's box, empty glyphs included, with
  // the maxima starting at 0 and widened by the container's margin; then writes as head does.
  // Without any glyph the box is left all zero.
  int32_t Save() override;
};

// hhea and vhea share one layout.
class MetricsHeaderTable : public TTF_TABLE {
 public:
  using TTF_TABLE::TTF_TABLE;
  void Assign(const TTObject& other) override;
  int32_t Load() override;
  int32_t Save() override;

  uint32_t version = 0x00010000;
  int16_t ascender = 0, descender = 0, lineGap = 0;
  uint16_t advanceMax = 0;
  int16_t minLeadingBearing = 0, minTrailingBearing = 0, maxExtent = 0;
  int16_t caretSlopeRise = 1, caretSlopeRun = 0, caretOffset = 0;
  int16_t reserved[4] = {0, 0, 0, 0};
  int16_t metricDataFormat = 0;
  uint16_t numberOfLongMetrics = 0;

 public:
  // Recomputes the glyph-derived fields.
  virtual void UpdateFromGlyphs() = 0;

 protected:
  void CopyHeaderFields(const MetricsHeaderTable& other);
  // The members bound to the shared field list.
  sfnt::HheaBinding Fields();
};

class hheaTABLE : public MetricsHeaderTable {
 public:
  hheaTABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_hheaTABLE"; }
  TTObject* Clone() const override;
  void Reset() override;
  void UpdateFromGlyphs() override;
};

class vheaTABLE : public MetricsHeaderTable {
 public:
  vheaTABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_vheaTABLE"; }
  TTObject* Clone() const override;
  void Reset() override;
  void UpdateFromGlyphs() override;
};

// The stored fields are the shared 'maxp' field list; the glyph count written is the glyf
// table's when the font has one.
class maxpTABLE : public TTF_TABLE, public sfnt::MaxpFields {
 public:
  maxpTABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_maxpTABLE"; }
  TTObject* Clone() const override;
  void Assign(const TTObject& other) override;
  int32_t Load() override;
  int32_t Save() override;
  void Reset() override;
  void UpdateFromGlyphs();
};

// hmtx and vmtx: pairs {advance, side bearing} for the long metrics, then side bearings.
// In a font without glyf table (PostScript outlines) the glyphs are not modelled, and the
// table keeps and writes its bytes as read.
class MetricsTable : public TTF_TABLE {
 public:
  MetricsTable(uint32_t tag, int32_t headerId, TTObject* parent, uint32_t length,
               uint32_t checksum, uint32_t offset);
  int32_t Load() override;
  int32_t Save() override;

 private:
  bool GlyphsModelled(MetricsHeaderTable** header) const;
  int32_t headerId_;
};

class hmtxTABLE : public MetricsTable {
 public:
  hmtxTABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_hmtxTABLE"; }
  TTObject* Clone() const override;
};

class vmtxTABLE : public MetricsTable {
 public:
  vmtxTABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_vmtxTABLE"; }
  TTObject* Clone() const override;
};

}  // namespace truetype
