// The fixed layout of the 'hhea' table (36 bytes; 'vhea' shares it), described once as a walk
// over its fields (table_fields.h). A model whose members are named otherwise binds them by
// reference (see HheaBinding), so every library reads and writes the one list.
#pragma once

#include <cstdint>

#include "sfnt/table_fields.h"

namespace sfnt {

inline constexpr std::uint32_t kHheaSize = 36;

struct HheaFields {
  std::uint32_t version = 0x00010000;
  std::int16_t ascender = 0;
  std::int16_t descender = 0;
  std::int16_t lineGap = 0;
  std::uint16_t advanceWidthMax = 0;
  std::int16_t minLeftSideBearing = 0x7FFF;
  std::int16_t minRightSideBearing = 0x7FFF;
  std::int16_t xMaxExtent = 0;
  std::int16_t caretSlopeRise = 1;
  std::int16_t caretSlopeRun = 0;
  std::int16_t caretOffset = 0;
  Reserved reserved{8};  // written as zeros
  std::int16_t metricDataFormat = 0;
  std::uint16_t numberOfHMetrics = 0;
};

// The same fields as references into a model of its own names; `reserved` is kept as read.
struct HheaBinding {
  std::uint32_t& version;
  std::int16_t& ascender;
  std::int16_t& descender;
  std::int16_t& lineGap;
  std::uint16_t& advanceWidthMax;
  std::int16_t& minLeftSideBearing;
  std::int16_t& minRightSideBearing;
  std::int16_t& xMaxExtent;
  std::int16_t& caretSlopeRise;
  std::int16_t& caretSlopeRun;
  std::int16_t& caretOffset;
  std::int16_t (&reserved)[4];
  std::int16_t& metricDataFormat;
  std::uint16_t& numberOfHMetrics;
};

// The fields in file order.
template <class Fields, class Visit>
void VisitHheaFields(Fields& f, Visit&& visit) {
  visit(f.version);
  visit(f.ascender);
  visit(f.descender);
  visit(f.lineGap);
  visit(f.advanceWidthMax);
  visit(f.minLeftSideBearing);
  visit(f.minRightSideBearing);
  visit(f.xMaxExtent);
  visit(f.caretSlopeRise);
  visit(f.caretSlopeRun);
  visit(f.caretOffset);
  visit(f.reserved);
  visit(f.metricDataFormat);
  visit(f.numberOfHMetrics);
}

}  // namespace sfnt
