// The small records of the layout model that lookup subtables hold: value records, lookup
// records, context rules, pair records, entry/exit and mark records.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/layout/glyph_ref.h"

namespace fontlib::layout {

class OT_DATA;

// A value record: twelve signed 16-bit values, each filled when its ValueFormat bit is set.
// Device fields hold the raw offsets as read; device tables are not followed. A plain record
// without text or note: every pair record holds two, and a font holds thousands of those.
struct OT_VALUE {
  uint32_t tag = 0;
  enum Field { XPlacement, YPlacement, XAdvance, YAdvance, XPlaDevice, YPlaDevice, XAdvDevice, YAdvDevice,
               XIdPlacement, YIdPlacement, XIdAdvance, YIdAdvance, kFieldCount };
  int16_t values[kFieldCount] = {};

  void Clear();
  // True when the four placement and advance values are 0 (device and identifier fields are
  // ignored).
  bool IsEmpty() const {
    return values[XPlacement] == 0 && values[YPlacement] == 0 && values[XAdvance] == 0 && values[YAdvance] == 0;
  }
  void CopyFrom(const OT_VALUE& other);
  // Clears, then reads one 16-bit field per set format bit, lowest bit first, from position.
  void Read(OT_BUFFER* buffer, uint32_t position, uint16_t valueFormat);
  // The same from bytes the caller has checked: they hold the whole record the format sets.
  void Decode(const uint8_t* bytes, uint16_t valueFormat);
};

struct OT_LOOKUPRECORD {
  uint16_t sequenceIndex = 0;
  uint16_t lookupIndex = 0;  // into the lookup list of the same table, before the lookup base
};

// One context rule: backtrack entry 0 matches the glyph right before the input sequence,
// lookahead entry 0 the glyph right after it.
struct OT_CONTEXT : OT_OBJECT {
  std::vector<std::unique_ptr<OT_COVERAGE>> backtrack;
  std::vector<std::unique_ptr<OT_COVERAGE>> lookahead;
  std::vector<std::unique_ptr<OT_COVERAGE>> input;
  std::vector<OT_LOOKUPRECORD> records;

  int32_t FindRecord(uint16_t sequenceIndex) const;
  // Applying (see lookup_apply.cpp).
  bool Matches(const OT_COVERAGE& run, int32_t p) const;
  int32_t FindLookupForInput(int32_t a, const OT_DATA* data) const;
  int32_t Apply(const OT_COVERAGE& run, OT_COVERAGE* out, OT_DATA* data, int32_t* p) const;
  // The rule as one VOLT context block (volt_project.cpp).
  void WriteVoltText(std::string& out, const OT_DATA* data, FONT* font) const;
};

// A glyph pair as a pair subtable keeps it: the two glyph ids and the two value records. A font
// holds thousands of them, so they are plain values in one array, without glyph references;
// the references are those of the font's glyphs by id.
struct OT_GLYPHPAIR {
  uint16_t first = 0;
  uint16_t second = 0;
  OT_VALUE value1;
  OT_VALUE value2;

  // The order glyph pairs are kept in and searched by: first glyph, then second.
  std::pair<uint16_t, uint16_t> Key() const { return {first, second}; }
};

// A pair record: a glyph pair when both coverages hold one glyph, else a class pair.
struct OT_PAIRRECORD {
  OT_COVERAGE first;
  OT_COVERAGE second;
  OT_VALUE value1;
  OT_VALUE value2;

  OT_PAIRRECORD() = default;
  // A glyph pair, made in place.
  OT_PAIRRECORD(const OT_GLYPHREF& a, const OT_GLYPHREF& b, const OT_VALUE& v1, const OT_VALUE& v2)
      : first(a), second(b), value1(v1), value2(v2) {}
  bool IsGlyphPair() const { return first.Count() == 1 && second.Count() == 1; }
};

// Anchor presence is kept in the x coordinate's contour point: -2 when the table gives no
// anchor, -1 when the anchor has no contour point.
inline constexpr int16_t kAnchorAbsent = -2;

struct OT_ENTRYEXIT {
  OT_LIST_RECORD entry;
  OT_LIST_RECORD exit;
};

struct OT_MARKRECORD {
  uint16_t markClass = 0;
  OT_LIST_RECORD anchor;
};

// A glyph of a positioned run: its id and the four adjustments the positioning lookups add.
struct OT_POSITIONED {
  uint32_t glyphId = 0;
  int32_t xPlacement = 0;
  int32_t yPlacement = 0;
  int32_t xAdvance = 0;
  int32_t yAdvance = 0;
};

}  // namespace fontlib::layout
