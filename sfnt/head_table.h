// The fixed layout of the 'head' table (54 bytes), described once as a walk over its fields
// (table_fields.h), read and written by every library that opens sfnt files.
#pragma once

#include <cstdint>
#include <span>

#include "bytes/writer.h"

namespace sfnt {

inline constexpr std::uint32_t kHeadSize = 54;
inline constexpr std::uint32_t kHeadMagicNumber = 0x5F0F3CF5;

struct HeadFields {
  std::uint32_t version = 0x00010000;
  std::uint32_t fontRevision = 0x00010000;
  std::uint32_t checkSumAdjustment = 0;
  std::uint32_t magicNumber = kHeadMagicNumber;
  std::uint16_t flags = 0;
  std::uint16_t unitsPerEm = 0;
  std::uint64_t created = 0;  // seconds since 1904-01-01
  std::uint64_t modified = 0;
  std::int16_t xMin = 0x7FFF;
  std::int16_t yMin = 0x7FFF;
  std::int16_t xMax = -32768;
  std::int16_t yMax = -32768;
  std::uint16_t macStyle = 0;
  std::uint16_t lowestRecPPEM = 3;
  std::int16_t fontDirectionHint = 2;
  std::int16_t indexToLocFormat = 1;
  std::int16_t glyphDataFormat = 0;
};

// The fields in file order.
template <class Fields, class Visit>
void VisitHeadFields(Fields& f, Visit&& visit) {
  visit(f.version);
  visit(f.fontRevision);
  visit(f.checkSumAdjustment);
  visit(f.magicNumber);
  visit(f.flags);
  visit(f.unitsPerEm);
  visit(f.created);
  visit(f.modified);
  visit(f.xMin);
  visit(f.yMin);
  visit(f.xMax);
  visit(f.yMax);
  visit(f.macStyle);
  visit(f.lowestRecPPEM);
  visit(f.fontDirectionHint);
  visit(f.indexToLocFormat);
  visit(f.glyphDataFormat);
}

// Reads the fields the bytes hold; fields past a short table keep their values. False when
// the table is shorter than the layout.
bool ReadHead(std::span<const std::uint8_t> table, HeadFields& f);
void WriteHead(bytes::Writer& w, const HeadFields& f);

}  // namespace sfnt
