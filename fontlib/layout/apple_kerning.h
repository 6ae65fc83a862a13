// The reader of 'kern' tables in the Microsoft layout (16-bit version 0) and the Apple layout
// (32-bit version 1.0). Horizontal subtables of formats 0, 2 and 3 are kept to answer kerning
// queries for a pair of glyphs; every class-based subtable (formats 2 and 3) also becomes a GPOS
// pair-adjustment lookup of the layout model, attached to a "kern" feature.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fontlib/layout/ot_buffer.h"

namespace fontlib {
class FONT;
}

namespace fontlib::layout {

class OT_DATA;

class CAATKerningTable {
 public:
  uint16_t tupleIndex = 0;
  virtual ~CAATKerningTable() = default;
  // The value in the file's units; 0 when the subtable has none for the pair.
  virtual int16_t GetKerning(uint16_t first, uint16_t second) const = 0;
};

class CAATKerningTableFmt0 : public CAATKerningTable {
 public:
  struct Pair {
    uint16_t left;
    uint16_t right;
    int16_t value;
  };
  uint16_t pairCount = 0, searchRange = 0, entrySelector = 0, rangeShift = 0;
  std::vector<Pair> pairs;  // file order: sorted by left, then right glyph
  int16_t GetKerning(uint16_t first, uint16_t second) const override;
};

class CAATKerningTableFmt2 : public CAATKerningTable {
 public:
  std::vector<uint8_t> raw;  // the whole subtable, header included, in file byte order
  uint16_t rowWidth = 0, leftOffset = 0, rightOffset = 0, arrayOffset = 0;
  uint16_t leftFirst = 0, leftCount = 0, rightFirst = 0, rightCount = 0;
  // Offsets of the class values in raw (one big-endian u16 per glyph).
  uint32_t leftValues = 0, rightValues = 0;
  int16_t GetKerning(uint16_t first, uint16_t second) const override;

 private:
  // The big-endian u16 at raw offset; none when it is not inside the copy.
  bool At(uint64_t offset, uint16_t* out) const;
};

class CAATKerningTableFmt3 : public CAATKerningTable {
 public:
  uint16_t glyphCount = 0;
  uint8_t kernValueCount = 0, leftClassCount = 0, rightClassCount = 0;
  std::vector<int16_t> kernValues;
  std::vector<uint8_t> leftClasses, rightClasses, kernIndex;
  int16_t GetKerning(uint16_t first, uint16_t second) const override;
};

class AATKerningReader : public OT_BUFFER {
 public:
  std::vector<std::unique_ptr<CAATKerningTable>> subtables;

  // Walks every subtable of the attached table; returns how many were walked. *converted is
  // 1 when at least one subtable became a lookup. Scales values by the font's units per em over
  // the layout's source units per em. Reads past the table throw OT_EXCEPTION -100; what was
  // added to the layout before stays.
  int32_t ReadKernTable(FONT* font, OT_DATA* layout, int32_t variation, int32_t* converted);
  // The value of the first kept subtable with that tuple index; 0 when none has it.
  int32_t GetKerning(uint16_t first, uint16_t second, int32_t tuple) const;

 private:
  void ReadFormat2(FONT* font, OT_DATA* layout, uint32_t start, uint32_t length, uint32_t header, uint16_t tuple,
                   double scale, int32_t* converted);
  void ReadFormat3(FONT* font, OT_DATA* layout, uint32_t start, uint32_t header, uint16_t tuple, double scale,
                   int32_t* converted);
};

// The layout's own attached bytes read as a 'kern' table (either layout) for its class-based
// subtables only: each becomes a pair lookup of the "kern" feature. Returns 1 when one did.
int32_t ConvertAATKern(FONT* font, OT_DATA* layout);

}  // namespace fontlib::layout
