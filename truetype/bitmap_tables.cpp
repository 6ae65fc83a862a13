#include "truetype/bitmap_tables.h"

#include <algorithm>

#include "bytes/writer.h"

namespace truetype {
namespace {

constexpr uint32_t kBitmapTablesVersion = 0x00020000;
constexpr uint32_t kBitmapSizeRecordSize = 48;
constexpr uint16_t kImageFormatSmallByteAligned = 1;
constexpr uint32_t kShortOffsetsLimit = 0x10000;
constexpr int8_t kHorizontalFlag = 1;

// One index subtable: a run of glyphs with images and where each image starts.
struct Subtable {
  uint16_t first = 0, last = 0;
  uint16_t indexFormat = 3;
  uint32_t imageDataOffset = 0;
  std::vector<uint32_t> offsets;  // count + 1, from imageDataOffset
};

struct SizeRecord {
  const SbitStrike* strike = nullptr;
  uint16_t start = 0, end = 0;
  std::vector<Subtable> subtables;
};

// The glyph's image: small metrics, then its rows byte-aligned.
void WriteImage(bytes::Writer& data, const SbitGlyph& g, uint8_t depth) {
  const bool empty = g.width <= 0 || g.height <= 0 || g.rows.empty();
  data.U8(empty ? 0 : g.height);
  data.U8(empty ? 0 : g.width);
  data.I8(empty ? 0 : g.bearingX);
  data.I8(empty ? 0 : g.bearingY);
  data.U8(empty ? 0 : g.advance);
  if (empty) return;
  const uint32_t bytes = ByteAlignedRowBytes(uint32_t(g.width), depth);
  for (int32_t r = 0; r < g.height; ++r) {
    for (uint32_t b = 0; b < bytes; ++b) {
      const size_t at = size_t(r) * size_t(g.rowBytes) + b;
      data.U8(b < uint32_t(g.rowBytes) && at < g.rows.size() ? g.rows[at] : 0);
    }
  }
}

bool BuildSize(const SbitStrike& strike, uint32_t glyphCount, bytes::Writer& data, SizeRecord* size, std::string* reason) {
  std::vector<const SbitGlyph*> at(glyphCount, nullptr);
  for (const SbitGlyph& g : strike.glyphs) {
    if (g.glyph >= glyphCount) return *reason = "a bitmap of a glyph outside the font", false;
    if (at[g.glyph] != nullptr) return *reason = "two bitmaps of one glyph in one strike", false;
    at[g.glyph] = &g;
  }
  size->strike = &strike;
  size->start = strike.glyphs.front().glyph;
  size->end = size->start;
  for (const SbitGlyph& g : strike.glyphs) {
    size->start = std::min(size->start, g.glyph);
    size->end = std::max(size->end, g.glyph);
  }
  for (uint32_t glyph = size->start; glyph <= size->end;) {
    if (at[glyph] == nullptr) {
      ++glyph;
      continue;
    }
    Subtable sub;
    sub.first = uint16_t(glyph);
    sub.imageDataOffset = uint32_t(data.size()) + 4;  // the data table's version comes first
    const size_t run_start = data.size();
    for (; glyph <= size->end && at[glyph] != nullptr; ++glyph) {
      sub.offsets.push_back(uint32_t(data.size() - run_start));
      WriteImage(data, *at[glyph], strike.bitDepth);
    }
    sub.offsets.push_back(uint32_t(data.size() - run_start));
    sub.last = uint16_t(glyph - 1);
    sub.indexFormat = sub.offsets.back() < kShortOffsetsLimit ? 3 : 1;
    size->subtables.push_back(std::move(sub));
  }
  return true;
}

void WriteIndex(bytes::Writer& w, const std::vector<SizeRecord>& sizes) {
  w.U32(kBitmapTablesVersion);
  w.U32(sizes.size());
  uint32_t offset = 8 + kBitmapSizeRecordSize * uint32_t(sizes.size());
  for (const SizeRecord& s : sizes) {
    uint32_t tables = 0;
    for (const Subtable& sub : s.subtables) tables += IndexSubtableSize(sub.indexFormat, sub.last - sub.first + 1u) + 8;
    w.U32(offset);
    w.U32(tables);
    w.U32(s.subtables.size());
    w.U32(0);  // colour reference
    w.I8(s.strike->ascender), w.I8(s.strike->descender);
    w.Zeros(10 + 12);  // the other horizontal and all vertical line metrics
    w.U16(s.start), w.U16(s.end);
    w.U8(s.strike->ppem), w.U8(s.strike->ppem), w.U8(s.strike->bitDepth);
    w.I8(kHorizontalFlag);
    offset += tables;
  }
  for (const SizeRecord& s : sizes) {
    uint32_t sub_offset = 8 * uint32_t(s.subtables.size());
    for (const Subtable& sub : s.subtables) {
      w.U16(sub.first), w.U16(sub.last), w.U32(sub_offset);
      sub_offset += IndexSubtableSize(sub.indexFormat, sub.last - sub.first + 1u);
    }
    for (const Subtable& sub : s.subtables) {
      w.U16(sub.indexFormat), w.U16(kImageFormatSmallByteAligned), w.U32(sub.imageDataOffset);
      for (uint32_t o : sub.offsets) sub.indexFormat == 3 ? w.U16(o) : w.U32(o);
      if (sub.indexFormat == 3 && sub.offsets.size() % 2 == 1) w.U16(0);  // an even glyph count pads
    }
  }
}

}  // namespace

uint32_t IndexSubtableSize(uint16_t indexFormat, uint32_t count) {
  switch (indexFormat) {
    case 1: return 12 + 4 * count;
    case 2: return 20;
    case 3: return 10 + 2 * count + (count % 2 == 0 ? 2 : 0);
    case 4: return 16 + 4 * count;
    case 5: return 24 + 2 * count + (count % 2 == 1 ? 2 : 0);
    default: return 8;
  }
}

static uint32_t DepthShift(uint8_t depth) { return depth == 2 ? 1 : depth == 4 ? 2 : depth == 8 ? 3 : 0; }

uint32_t PaddedRowBytes(uint32_t width, uint8_t depth) { return ((width << DepthShift(depth)) + 15) / 16 * 2; }
uint32_t ByteAlignedRowBytes(uint32_t width, uint8_t depth) { return ((width << DepthShift(depth)) + 7) / 8; }

bool BuildEmbeddedBitmapTables(const std::vector<SbitStrike>& strikes, uint32_t glyphCount, EmbeddedBitmapTables* out,
                               std::string* reason) {
  *out = {};
  std::vector<const SbitStrike*> order;
  for (const SbitStrike& s : strikes) {
    if (!s.glyphs.empty()) order.push_back(&s);
  }
  std::stable_sort(order.begin(), order.end(), [](const SbitStrike* a, const SbitStrike* b) {
    return a->ppem != b->ppem ? a->ppem < b->ppem : a->bitDepth < b->bitDepth;
  });
  if (order.empty()) return true;
  bytes::Writer data;
  std::vector<SizeRecord> sizes(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    if (!BuildSize(*order[i], glyphCount, data, &sizes[i], reason)) return false;
  }
  bytes::Writer ebdt;
  ebdt.U32(kBitmapTablesVersion);
  ebdt.Bytes(data.view());
  bytes::Writer eblc;
  WriteIndex(eblc, sizes);
  if (!data.ok() || !ebdt.ok() || !eblc.ok()) return *reason = "a bitmap too large for its fields", false;
  out->ebdt = ebdt.Take();
  out->eblc = eblc.Take();
  return true;
}

}  // namespace truetype
