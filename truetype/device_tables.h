#pragma once
// The tables that describe rendering at device sizes: linear thresholds (LTSH), vertical
// device metrics (VDMX), device widths (hdmx), grid-fitting ranges (gasp) and the printer
// values (PCLT). The linear thresholds live in the glyphs; the others keep their records.

#include <cstdint>
#include <vector>

#include "truetype/tt_object.h"

namespace truetype {

class TTGLYPH;

class ltshTABLE : public TTF_TABLE {
 public:
  ltshTABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_ltshTABLE"; }
  TTObject* Clone() const override;
  void Assign(const TTObject& other) override;
  int32_t Load() override;
  int32_t Save() override;
  void Reset() override;

  uint16_t version = 0;
};

struct VdmxRatio {
  uint8_t bCharSet = 0, xRatio = 0, yStartRatio = 0, yEndRatio = 0;
  uint16_t offset = 0;
  int16_t groupIndex = -1;
};
struct VdmxEntry {
  uint16_t yPelHeight = 0;
  int16_t yMax = 0, yMin = 0;
};
struct VdmxGroup {
  uint8_t startsz = 0, endsz = 0;
  std::vector<VdmxEntry> entries;
  uint16_t offset = 0;
  // Bytes the group takes in the table: its count and sizes, then 6 bytes per entry.
  uint64_t Size() const { return 4 + 6 * uint64_t(entries.size()); }
};

class vdmxTABLE : public TTF_TABLE {
 public:
  vdmxTABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_vdmxTABLE"; }
  TTObject* Clone() const override;
  void Assign(const TTObject& other) override;
  int32_t Load() override;
  int32_t Save() override;
  void Reset() override;

  uint16_t version = 0;
  std::vector<VdmxRatio> ratios;
  std::vector<VdmxGroup> groups;
};

struct HdmxRecord {
  uint32_t failed = 0;
  uint8_t pixelSize = 0;
  uint8_t maxWidth = 0;
  std::vector<uint8_t> widths;  // one per glyph
};

class hdmxTABLE : public TTF_TABLE {
 public:
  hdmxTABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_hdmxTABLE"; }
  TTObject* Clone() const override;
  void Assign(const TTObject& other) override;
  int32_t Load() override;
  int32_t Save() override;
  void Reset() override;

  // Extends every record by the width of a glyph appended to the font (255 without a glyph).
  void AddGlyphWidths(const TTGLYPH* glyph);
  // Removes the widths of glyphs first … end − 1.
  void RemoveGlyphs(int32_t first, int32_t end);

  uint16_t version = 0;
  uint32_t sizeDeviceRecord = 0;
  std::vector<HdmxRecord> records;
};

struct GaspRange {
  uint16_t rangeMaxPPEM = 0, rangeGaspBehavior = 0;
};

class gaspTABLE : public TTF_TABLE {
 public:
  gaspTABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_gaspTABLE"; }
  TTObject* Clone() const override;
  void Assign(const TTObject& other) override;
  int32_t Load() override;
  int32_t Save() override;
  void Reset() override;

  uint16_t version = 0;
  std::vector<GaspRange> ranges;
};

struct PcltValues {
  uint32_t version = 0x00010000;
  uint32_t fontNumber = 0;
  uint16_t pitch = 0, xHeight = 0, style = 0, typeFamily = 0, capHeight = 0, symbolSet = 926;
  uint8_t typeface[16] = {};
  uint8_t characterComplement[8] = {};
  uint8_t fileName[6] = {};
  int8_t strokeWeight = 0, widthType = 0;
  uint8_t serifStyle = 0, reserved = 0;
};

class pcltTABLE : public TTF_TABLE, public PcltValues {
 public:
  pcltTABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_pcltTABLE"; }
  TTObject* Clone() const override;
  void Assign(const TTObject& other) override;
  int32_t Load() override;
  int32_t Save() override;
  // Reads the head table's units per em and the hhea table's ascender.
  void Reset() override;
};

}  // namespace truetype
