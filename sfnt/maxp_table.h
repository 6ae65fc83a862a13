// The 'maxp' table, described once as a walk over its fields (table_fields.h). Version 0.5
// (fonts with PostScript outlines) holds only the glyph count (6 bytes); version 1.0 adds the
// TrueType limits (32 bytes). Any model whose members carry these names can be walked.
#pragma once

#include <cstdint>

#include "sfnt/table_fields.h"

namespace sfnt {

inline constexpr std::uint32_t kMaxpShortVersion = 0x00005000;
inline constexpr std::uint32_t kMaxpShortSize = 6;
inline constexpr std::uint32_t kMaxpFullSize = 32;

struct MaxpFields {
  std::uint32_t version = kMaxpShortVersion;
  std::uint16_t numGlyphs = 0;
  std::uint16_t maxPoints = 0, maxContours = 0, maxCompositePoints = 0, maxCompositeContours = 0;
  std::uint16_t maxZones = 1, maxTwilightPoints = 0, maxStorage = 0, maxFunctionDefs = 0;
  std::uint16_t maxInstructionDefs = 0, maxStackElements = 0, maxSizeOfInstructions = 0;
  std::uint16_t maxComponentElements = 0, maxComponentDepth = 0;
};

inline bool MaxpIsShort(std::uint32_t version) { return version == kMaxpShortVersion; }

// The fields of the table's version in file order. The version is visited first, so a reader
// decides the layout from the version it has just read.
template <class Fields, class Visit>
void VisitMaxpFields(Fields& f, Visit&& visit) {
  visit(f.version);
  visit(f.numGlyphs);
  if (MaxpIsShort(f.version)) return;
  visit(f.maxPoints);
  visit(f.maxContours);
  visit(f.maxCompositePoints);
  visit(f.maxCompositeContours);
  visit(f.maxZones);
  visit(f.maxTwilightPoints);
  visit(f.maxStorage);
  visit(f.maxFunctionDefs);
  visit(f.maxInstructionDefs);
  visit(f.maxStackElements);
  visit(f.maxSizeOfInstructions);
  visit(f.maxComponentElements);
  visit(f.maxComponentDepth);
}

}  // namespace sfnt
