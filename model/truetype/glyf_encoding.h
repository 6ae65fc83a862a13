// The 'glyf' byte forms of the document's glyphs: the point flags and coordinate deltas of a
// simple glyph (with flag repeats), the simple-glyph record around them, and the component
// records of a composite glyph with their 2.14 transforms.
//
// Readers take a bytes::Reader positioned at the glyph and never trust a count: a point count
// is checked against the bytes that could encode it before anything is allocated, a flag
// repeat never runs past the last point, and end points must not decrease. A reader that
// refuses the bytes answers false (the Reader is then failed).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "runtime/numeric/transform_record.h"

// One glyph point as the glyph objects keep it: flags (bit 0 on-curve, upper bits the marks
// of the instruction generator), coordinates in font units.
struct GlyphPointRecord {
  uint16_t flags = 0;
  int16_t x = 0;
  int16_t y = 0;
  friend bool operator==(const GlyphPointRecord&, const GlyphPointRecord&) = default;
};

// The 10-byte glyph header: contour count (-1 composite, 0 empty) and bounding box.
struct GlyphInfo {
  int16_t contours = 0;
  int16_t x_min = 0;
  int16_t y_min = 0;
  int16_t x_max = 0;
  int16_t y_max = 0;
  friend bool operator==(const GlyphInfo&, const GlyphInfo&) = default;
};

// 'glyf' point flags.
inline constexpr uint8_t kGlyfOnCurve = 0x01;
inline constexpr uint8_t kGlyfShortX = 0x02;
inline constexpr uint8_t kGlyfShortY = 0x04;
inline constexpr uint8_t kGlyfRepeat = 0x08;
inline constexpr uint8_t kGlyfSameOrPositiveX = 0x10;
inline constexpr uint8_t kGlyfSameOrPositiveY = 0x20;

// Component flags.
inline constexpr uint16_t kCompArgsAreWords = 0x0001;
inline constexpr uint16_t kCompArgsAreXY = 0x0002;
inline constexpr uint16_t kCompRoundToGrid = 0x0004;
inline constexpr uint16_t kCompHaveScale = 0x0008;
inline constexpr uint16_t kCompMoreComponents = 0x0020;
inline constexpr uint16_t kCompHaveXYScale = 0x0040;
inline constexpr uint16_t kCompHaveTwoByTwo = 0x0080;
inline constexpr uint16_t kCompHaveInstructions = 0x0100;
// While a composite is being written, the glyph field holds a character number.
inline constexpr uint16_t kCompUnresolved = 0x8000;

// Writes the flag bytes (with repeats) and the x and y deltas of the points, and replaces
// each point's flags by the encoding flags written for it (the marks do not survive).
void WriteGlyphPoints(bytes::Writer& out, std::span<GlyphPointRecord> points);
// Reads n points; every flag bit read is kept (0x08 included).
bool ReadGlyphPoints(bytes::Reader& in, int32_t n, std::vector<GlyphPointRecord>& points);

struct SimpleGlyphRecord {
  GlyphInfo info;
  std::vector<uint16_t> end_points;
  std::vector<uint8_t> instructions;
  std::vector<GlyphPointRecord> points;
};

// Nothing is written when the contour count is 0 or less.
void WriteSimpleGlyph(bytes::Writer& out, SimpleGlyphRecord& glyph);
// Reads the header (already known to be a simple glyph's) and the rest; the instructions are
// skipped unless `keep_instructions`. A contour count of 0 or less reads the header only.
bool ReadSimpleGlyph(bytes::Reader& in, SimpleGlyphRecord& glyph, bool keep_instructions = false);

// One component: flags, glyph index (or character number while kCompUnresolved is set),
// the two arguments (offset, or point numbers when kCompArgsAreXY is clear) and the 2x2
// part of the placement in 16.16 (identity when the file gives none).
struct ComponentRecord {
  uint16_t flags = 0;
  uint16_t glyph = 0;
  int16_t dx = 0;
  int16_t dy = 0;
  XformRecord transform{};
};

// Writes one component; `last` leaves out the more-components flag. The coefficients lose
// their two lowest bits and are written in 2.14, saturated at its limits.
void WriteComponent(bytes::Writer& out, ComponentRecord& element, bool last);
void WriteCompositeGlyph(bytes::Writer& out, const GlyphInfo& info,
                         std::span<ComponentRecord> elements);
// Reads the header and the components up to the one without the more-components flag.
bool ReadCompositeGlyph(bytes::Reader& in, GlyphInfo& info, std::vector<ComponentRecord>& elements);

bool ReadGlyphInfo(bytes::Reader& in, GlyphInfo& info);
void WriteGlyphInfo(bytes::Writer& out, const GlyphInfo& info);
