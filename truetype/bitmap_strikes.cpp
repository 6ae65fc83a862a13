#include "truetype/bitmap_strikes.h"

#include <algorithm>

#include "bytes/reader.h"

namespace truetype {

namespace {

constexpr uint32_t kHeaderSize = 8;
constexpr uint32_t kSizeRecordSize = 48;
constexpr uint32_t kSubtableRecordSize = 8;

struct Metrics {
  int32_t height = 0, width = 0, bearingX = 0, bearingY = 0, advance = 0;
};

Metrics SmallMetrics(bytes::Reader& r) {
  Metrics m;
  m.height = r.U8();
  m.width = r.U8();
  m.bearingX = r.I8();
  m.bearingY = r.I8();
  m.advance = r.U8();
  return m;
}

Metrics BigMetrics(bytes::Reader& r) {
  Metrics m = SmallMetrics(r);
  r.Skip(3);  // the vertical metrics
  return m;
}

// Where each glyph's image lies in the data table, from one index subtable.
struct Location {
  uint16_t glyph;
  uint64_t offset, length;
};

class StrikeReader {
 public:
  StrikeReader(std::span<const uint8_t> eblc, std::span<const uint8_t> ebdt)
      : eblc_(eblc), ebdt_(ebdt), budget_(16 * (int64_t(eblc.size()) + int64_t(ebdt.size())) + (int64_t{1} << 20)) {}

  std::vector<SbitStrike> Read() {
    std::vector<SbitStrike> strikes;
    bytes::Reader r(eblc_);
    r.U32();  // version
    const uint32_t count = r.U32();
    if (!r.ok() || !r.CanRead(count, kSizeRecordSize)) return strikes;
    for (uint32_t s = 0; s < count && budget_ > 0; ++s) {
      bytes::Reader size(eblc_);
      size.Seek(kHeaderSize + uint64_t{s} * kSizeRecordSize);
      const uint32_t arrayOffset = size.U32();
      size.U32();
      const uint32_t subtables = size.U32();
      size.Skip(4);  // colour reference
      SbitStrike strike;
      strike.ascender = size.I8();
      strike.descender = size.I8();
      size.Skip(10 + 12 + 4);  // the rest of the line metrics, the glyph range
      strike.ppem = size.U8();
      size.U8();
      strike.bitDepth = size.U8();
      if (!size.ok()) break;
      if (strike.bitDepth == 1) ReadSubtables(arrayOffset, subtables, &strike);
      strikes.push_back(std::move(strike));
    }
    return strikes;
  }

 private:
  void ReadSubtables(uint32_t arrayOffset, uint32_t count, SbitStrike* strike) {
    bytes::Reader array(eblc_);
    if (!array.Seek(arrayOffset) || !array.CanRead(count, kSubtableRecordSize)) return;
    for (uint32_t k = 0; k < count && budget_ > 0; ++k) {
      const uint16_t first = array.U16(), last = array.U16();
      const uint32_t offset = array.U32();
      if (!array.ok()) return;
      if (last < first) continue;
      ReadSubtable(uint64_t{arrayOffset} + offset, first, last, strike);
    }
  }

  void ReadSubtable(uint64_t at, uint16_t first, uint16_t last, SbitStrike* strike) {
    bytes::Reader r(eblc_);
    if (!r.Seek(at)) return;
    const uint16_t indexFormat = r.U16();
    const uint16_t imageFormat = r.U16();
    const uint64_t imageData = r.U32();
    const uint32_t glyphs = uint32_t{last} - first + 1;
    Metrics shared;
    std::vector<Location> places;
    auto offsetList = [&](unsigned width) {
      if (!r.CanRead(uint64_t{glyphs} + 1, width)) return;
      uint64_t from = r.UBig(width);
      for (uint32_t g = 0; g < glyphs; ++g) {
        const uint64_t to = r.UBig(width);
        if (to > from) places.push_back({static_cast<uint16_t>(first + g), imageData + from, to - from});
        from = to;
      }
    };
    switch (indexFormat) {
      case 1: offsetList(4); break;
      case 3: offsetList(2); break;
      case 2: case 5: {
        const uint32_t imageSize = r.U32();
        shared = BigMetrics(r);
        uint32_t n = glyphs;
        if (indexFormat == 5) {
          n = r.U32();
          if (!r.CanRead(n, 2)) return;
        }
        // Fixed-size images lie one after the other: only as many as the data holds.
        if (imageSize == 0 || !r.ok()) return;
        n = static_cast<uint32_t>(std::min<uint64_t>(n, ebdt_.size() / imageSize));
        for (uint32_t g = 0; g < n; ++g) {
          const uint16_t glyph = indexFormat == 5 ? r.U16() : static_cast<uint16_t>(first + g);
          places.push_back({glyph, imageData + uint64_t{g} * imageSize, imageSize});
        }
        break;
      }
      case 4: {
        const uint32_t n = r.U32();
        if (!r.CanRead(uint64_t{n} + 1, 4)) return;
        uint16_t glyph = r.U16();
        uint64_t from = r.U16();
        for (uint32_t g = 0; g < n; ++g) {
          const uint16_t nextGlyph = r.U16();
          const uint64_t to = r.U16();
          if (to > from) places.push_back({glyph, imageData + from, to - from});
          glyph = nextGlyph;
          from = to;
        }
        break;
      }
      default:
        return;
    }
    if (!r.ok()) return;
    for (const Location& place : places) {
      if (budget_ <= 0) return;
      budget_ -= static_cast<int64_t>(place.length) + 16;
      ReadImage(place, imageFormat, shared, strike);
    }
  }

  void ReadImage(const Location& place, uint16_t format, const Metrics& shared, SbitStrike* strike) {
    bytes::Reader r(ebdt_);
    if (!r.Contains(place.offset, place.length)) return;
    bytes::Reader image(ebdt_.subspan(static_cast<size_t>(place.offset), static_cast<size_t>(place.length)));
    Metrics m = shared;
    bool bitAligned = true;
    switch (format) {
      case 1: m = SmallMetrics(image); bitAligned = false; break;
      case 2: m = SmallMetrics(image); break;
      case 5: break;
      case 6: m = BigMetrics(image); bitAligned = false; break;
      case 7: m = BigMetrics(image); break;
      default: return;  // composites and colour images
    }
    if (!image.ok() || m.width == 0 || m.height == 0) return;
    SbitGlyph glyph;
    glyph.glyph = place.glyph;
    glyph.width = m.width;
    glyph.height = m.height;
    glyph.bearingX = m.bearingX;
    glyph.bearingY = m.bearingY;
    glyph.advance = m.advance;
    glyph.rowBytes = (m.width + 7) / 8;
    const uint64_t bits = uint64_t(m.width) * uint64_t(m.height);
    const uint64_t need = bitAligned ? (bits + 7) / 8 : uint64_t(glyph.rowBytes) * uint64_t(m.height);
    if (!image.CanRead(need, 1)) return;
    const uint8_t* data = image.Here();
    glyph.rows.assign(size_t(glyph.rowBytes) * size_t(m.height), 0);
    if (!bitAligned) {
      std::copy(data, data + need, glyph.rows.begin());
    } else {
      // Rows follow each other without padding: bit n of the image is pixel n.
      for (uint64_t n = 0; n < bits; ++n) {
        if (!(data[n / 8] & (0x80u >> (n % 8)))) continue;
        const uint64_t row = n / uint64_t(m.width), column = n % uint64_t(m.width);
        glyph.rows[size_t(row) * size_t(glyph.rowBytes) + size_t(column / 8)] |= uint8_t(0x80u >> (column % 8));
      }
    }
    strike->glyphs.push_back(std::move(glyph));
  }

  std::span<const uint8_t> eblc_, ebdt_;
  int64_t budget_;
};

}  // namespace

std::vector<SbitStrike> ReadBitmapStrikes(std::span<const uint8_t> eblc, std::span<const uint8_t> ebdt) {
  return StrikeReader(eblc, ebdt).Read();
}

}  // namespace truetype
