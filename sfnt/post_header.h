// The 32-byte header of the 'post' table, described once as a walk over its fields
// (table_fields.h). The glyph-name data of versions 2.0 and 2.5 follows it and is each
// library's own business.
#pragma once

#include <cstdint>

#include "sfnt/table_fields.h"

namespace sfnt {

inline constexpr std::uint32_t kPostHeaderSize = 32;

struct PostHeaderFields {
  std::uint32_t version = 0x00030000;
  std::int32_t italicAngle = 0;  // 16.16
  std::int16_t underlinePosition = 0;
  std::int16_t underlineThickness = 0;
  std::uint32_t isFixedPitch = 0;
  std::uint32_t minMemType42 = 0, maxMemType42 = 0, minMemType1 = 0, maxMemType1 = 0;
};

template <class Fields, class Visit>
void VisitPostHeaderFields(Fields& f, Visit&& visit) {
  visit(f.version);
  visit(f.italicAngle);
  visit(f.underlinePosition);
  visit(f.underlineThickness);
  visit(f.isFixedPitch);
  visit(f.minMemType42);
  visit(f.maxMemType42);
  visit(f.minMemType1);
  visit(f.maxMemType1);
}

}  // namespace sfnt
