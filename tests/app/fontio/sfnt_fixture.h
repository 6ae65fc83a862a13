// Small TrueType files made in a test: tables given as bytes, laid out behind an offset table
// and a directory sorted by tag.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bytes/tag.h"
#include "bytes/writer.h"
#include "sfnt/table_directory.h"

namespace fontio::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes SfntFile(const std::map<std::string, Bytes>& tables) {
  bytes::Writer out;
  sfnt::WriteOffsetTable(out, 0x00010000, static_cast<uint16_t>(tables.size()));
  uint32_t at = uint32_t(sfnt::kOffsetTableSize + sfnt::kDirectoryEntrySize * tables.size());
  for (const auto& [tag, data] : tables) {
    sfnt::WriteDirectoryEntry(out, {bytes::Tag(tag.c_str()), 0, at, uint32_t(data.size())});
    at += uint32_t((data.size() + 3) & ~size_t(3));
  }
  for (const auto& [tag, data] : tables) {
    out.Bytes(data);
    out.PadTo(4);
  }
  return out.Take();
}

// Big-endian 16-bit values.
inline Bytes Words(std::initializer_list<int32_t> values) {
  bytes::Writer out;
  for (int32_t v : values) out.U16(uint16_t(v));
  return out.Take();
}

inline Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

inline Bytes Maxp(uint16_t numGlyphs) { return Words({1, 0, numGlyphs}); }

// A cmap with one subtable per (platform, encoding, subtable bytes).
struct CmapSubtable {
  uint16_t platform, encoding;
  Bytes data;
};
inline Bytes Cmap(const std::vector<CmapSubtable>& subtables) {
  bytes::Writer out;
  out.U16(0);
  out.U16(subtables.size());
  uint32_t at = uint32_t(4 + 8 * subtables.size());
  for (const auto& s : subtables) {
    out.U16(s.platform);
    out.U16(s.encoding);
    out.U32(at);
    at += uint32_t(s.data.size());
  }
  for (const auto& s : subtables) out.Bytes(s.data);
  return out.Take();
}

// A format 4 subtable of segments {start, end, idDelta} (idRangeOffset 0), closed by 0xFFFF.
struct Segment {
  uint16_t start, end;
  int32_t delta;  // taken modulo 65536
};
inline Bytes Format4(std::vector<Segment> segments) {
  segments.push_back({0xFFFF, 0xFFFF, 1});
  const size_t n = segments.size();
  bytes::Writer out;
  out.U16(4);
  out.U16(16 + 8 * n);
  out.U16(0);
  out.U16(2 * n);
  out.Zeros(6);
  for (const auto& s : segments) out.U16(s.end);
  out.U16(0);
  for (const auto& s : segments) out.U16(s.start);
  for (const auto& s : segments) out.U16(uint16_t(s.delta));
  for (size_t i = 0; i < n; ++i) out.U16(0);
  return out.Take();
}

// A 'post' table of version 2.0 for the names given (standard names by number).
inline Bytes Post2(const std::vector<std::string>& custom, const std::vector<uint16_t>& indices) {
  bytes::Writer out;
  out.U32(0x00020000);
  out.Zeros(28);
  out.U16(indices.size());
  for (uint16_t i : indices) out.U16(i);
  for (const auto& name : custom) {
    out.U8(name.size());
    out.Text(name);
  }
  return out.Take();
}

}  // namespace fontio::testing
